/*
 * Paints a ruler strip and passes left-button gestures that start on it to a delegate. A paint
 * runs back to front: the background, then lines and numbers at the positions RulerMarks works out
 * from the offset, magnification and length, then edge lines and a shadow at the start. Numbers
 * are rendered once with a blurred shadow and kept as images, so scrolling mostly redraws cached
 * pictures. The setters for offset and magnification only store the value and schedule a repaint.
 * A mouse gesture is held together by m_tracking, which a press sets, drags require and the
 * release clears.
 */
#include "canvasview/RulerView.h"

#include "style/DarkStyle.h"
#include "style/DevicePixels.h"
#include "canvasview/RulerTicks.h"
#include "style/UserFont.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvel {

namespace {

constexpr double numberFontSize = 10;
constexpr double longTickLength = 6;
constexpr double shortTickLength = 3;
// Numbers start this far past their line and end this far below the top
// edge of a horizontal ruler.
constexpr double numberIndent = 3;
constexpr double numberBaseline = 12;
constexpr double numberShadowBlur = 1;
constexpr double startEdgeShadowBlur = 1;
// Room around a rendered number for its shadow.
constexpr double numberImageMargin = 2;
// The limit is tested before the lookup and with a greater-than, so the cache can reach 513
// images; the next request then empties it completely.
constexpr int numberImageCacheLimit = 512;

// A Gaussian blur whose standard deviation is half the blur radius, as the
// platform's shadows are drawn, applied to an alpha channel in place.
void blurAlpha(std::vector<float>& alpha, int width, int height, double sigma)
{
    // A sigma of zero would divide by zero in the kernel's exponent.
    if (sigma <= 0 || width <= 0 || height <= 0)
        return;
    // Three standard deviations hold nearly all of a Gaussian's weight. A sigma of 1 gives radius
    // 3 and 7 weights; a sigma of 0.5 gives radius 2 and 5 weights.
    const int radius = int(std::ceil(sigma * 3));
    std::vector<float> kernel(2 * radius + 1);
    float sum = 0;
    for (int k = -radius; k <= radius; ++k) {
        kernel[k + radius] = float(std::exp(-(k * k) / (2 * sigma * sigma)));
        sum += kernel[k + radius];
    }
    // Weights that sum to 1 leave the inside of a large opaque area at its full alpha.
    for (float& weight : kernel)
        weight /= sum;

    // A Gaussian can be split into a horizontal and a vertical pass, which costs two short sums
    // per pixel instead of a square of them. The first pass needs its own buffer, because later
    // pixels in the row still read the unblurred values.
    std::vector<float> pass(alpha.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float value = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int source = x + k;
                // Samples outside the image count as transparent and the weights are not rescaled,
                // so alpha fades towards the borders. The caller leaves a margin for this.
                if (source >= 0 && source < width)
                    value += kernel[k + radius] * alpha[y * width + source];
            }
            pass[y * width + x] = value;
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float value = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int source = y + k;
                if (source >= 0 && source < height)
                    value += kernel[k + radius] * pass[source * width + x];
            }
            alpha[y * width + x] = value;
        }
    }
}

// The shadow of an opaque half-plane with a blurred edge: its alpha at a
// distance from the edge.
double halfPlaneShadowAlpha(double distance, double blur, double alpha)
{
    // On the edge itself erfc(0) is 1, so the result is half of alpha: 0.25 for an alpha of 0.5.
    // It falls towards 0 as the distance grows.
    const double sigma = blur / 2;
    return alpha * 0.5 * std::erfc(distance / (sigma * std::sqrt(2.0)));
}

} // namespace

RulerView::RulerView(QWidget* parent)
    : QWidget(parent)
{
    // Gives a horizontal ruler its cursor even if setVertical is never called.
    _updateCursor();
}

RulerView::~RulerView() = default;

void RulerView::setVertical(bool vertical)
{
    m_vertical = vertical;
    _updateCursor();
}

void RulerView::setOffset(double offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    update();
}

void RulerView::setMagnification(double magnification)
{
    if (magnification == m_magnification)
        return;
    // The cached number images stay valid, since they depend on the text and the device pixel
    // ratio but not on the magnification.
    m_magnification = magnification;
    update();
}

void RulerView::setDelegate(RulerViewDelegate* delegate)
{
    // Null is allowed: the link then reads null and the mouse handlers skip their calls.
    m_delegate = WeakLink<RulerViewDelegate>(delegate);
}

double RulerView::backingScaleFactor() const
{
    return devicePixelRatioF();
}

void RulerView::_updateCursor()
{
    // The cursor shows the direction a guide dragged out of the ruler moves.
    setCursor(m_vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
}

// Creates the font on first use and keeps it for the life of the view. The image cache relies on
// that, because its key does not include the font.
const QFont& RulerView::_numberFont() const
{
    if (!m_numberFont)
        m_numberFont = UserFontOfSize(numberFontSize);
    return *m_numberFont;
}

void RulerView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    drawRect(painter, QRectF(event->rect()));
}

void RulerView::drawRect(QPainter& painter, const QRectF& dirtyRect)
{
    // Qt's painting is already y down with the origin at the top left, which
    // is the space the ruler draws in; only the clip remains to be set.
    painter.setClipRect(dirtyRect, Qt::IntersectClip);
    // The order matters: the background fill would cover anything drawn earlier, and the overlay
    // has to lie on top of the marks.
    _drawBackgroundInContext(painter);
    _drawTickMarksInContext(painter);
    _drawOverlayInContext(painter);
}

void RulerView::_drawBackgroundInContext(QPainter& painter)
{
    const QRectF bounds = rect();
    painter.fillRect(bounds, DarkBackgroundColor());
    // From the outer edge to the inner one.
    QLinearGradient gradient = m_vertical ? QLinearGradient(bounds.topRight(), bounds.topLeft())
                                          : QLinearGradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, WhiteColor(0.12, 1));
    gradient.setColorAt(1, WhiteColor(0.1, 1));
    painter.fillRect(bounds, gradient);
}

void RulerView::_drawTickMarksInContext(QPainter& painter)
{
    const double magnification = m_magnification;
    const double scale = backingScaleFactor();
    const double ratio = DevicePixelRatio(painter);
    const double lineWidth = HairlineWidth(painter);
    const double width = this->width();
    const double height = this->height();
    const double length = m_vertical ? height : width;

    // On a screen of fractional scale the ruler and the canvas may each
    // start between two device pixels. The canvas draws its pixels from the
    // device pixel boundary nearest its start (DevicePixelAlignmentOffset);
    // the marks are drawn from the one nearest the ruler's start, and placed
    // from where the canvas's pixels really are.
    const auto along = [this](QPointF point) { return m_vertical ? point.y() : point.x(); };
    const QPointF canvasOrigin = m_vertical ? QPointF(0, m_offset) : QPointF(m_offset, 0);
    const double rulerShift = along(DevicePixelAlignmentOffset(painter, QPointF(0, 0)));
    const double canvasShift = along(DevicePixelAlignmentOffset(painter, canvasOrigin));
    // The translation below adds rulerShift to everything drawn, so it is subtracted here. With
    // m_offset 10, canvasShift -0.1 and rulerShift 0.2, offset is 9.7 and coordinate 0 lands at
    // 9.9, which is m_offset plus canvasShift.
    const double offset = m_offset + canvasShift - rulerShift;
    painter.save();
    painter.translate(m_vertical ? QPointF(0, rulerShift) : QPointF(rulerShift, 0));

    const auto marks = RulerMarks(offset, magnification, scale, length);
    // Mark positions are not rounded, so each rectangle is snapped to device pixels as it is
    // filled; without antialiasing the hairlines stay sharp. The restore after the loop undoes
    // both this hint and the translation before the overlay is drawn.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const RulerMark& mark : marks) {
        const double p = mark.position;
        if (mark.kind == RulerMarkKind::Number) {
            _drawNumber(painter, RulerNumberText(mark.pixel), p);
            // A number's line crosses the full thickness of the ruler, and is filled after the
            // text so that it lies above any shadow reaching it.
            const QRectF line = m_vertical ? QRectF(0, p, width, lineWidth) : QRectF(p, 0, lineWidth, height);
            painter.fillRect(AlignedToDevicePixels(line, ratio), WhiteColor(1, 0.6));
            continue;
        }
        const bool isLong = mark.kind == RulerMarkKind::LongTick;
        const double tickLength = isLong ? longTickLength : shortTickLength;
        // Ticks grow outward from the inner edge: on a ruler 18 points thick, a long tick covers
        // 12 to 18.
        const QRectF tick = m_vertical ? QRectF(width - tickLength, p, tickLength, lineWidth)
                                       : QRectF(p, height - tickLength, lineWidth, tickLength);
        painter.fillRect(AlignedToDevicePixels(tick, ratio), WhiteColor(1, isLong ? 0.5 : 0.4));
    }
    painter.restore();
}

// Returns a reference into the cache, which the next call may invalidate by inserting or clearing.
// Use the image before asking for another.
const QImage& RulerView::_numberImage(const QString& text, double ratio)
{
    // All cached images share one ratio, so a new ratio discards them all. The stored ratio starts
    // at 0, so the first call also passes through here and records the real one.
    if (ratio != m_numberImagesRatio || m_numberImages.size() > numberImageCacheLimit) {
        m_numberImages.clear();
        m_numberImagesRatio = ratio;
    }
    const auto cached = m_numberImages.constFind(text);
    if (cached != m_numberImages.constEnd())
        return *cached;

    const QFont& font = _numberFont();
    const QFontMetricsF metrics(font);
    const double margin = numberImageMargin;
    // Sizes are in device pixels, rounded up so that no part of the text is cut off: an advance of
    // 12.3 points at ratio 2 gives (12.3 + 4) × 2 = 32.6, so 33 pixels.
    const QSize size(int(std::ceil((metrics.horizontalAdvance(text) + 2 * margin) * ratio)),
        int(std::ceil((metrics.height() + 2 * margin) * ratio)));

    QImage glyphs(size, QImage::Format_ARGB32_Premultiplied);
    glyphs.setDevicePixelRatio(ratio);
    glyphs.fill(Qt::transparent);
    {
        // The inner block ends this painter before the pixels are read back below.
        QPainter painter(&glyphs);
        painter.setFont(font);
        painter.setPen(WhiteColor(0.5, 1));
        painter.drawText(QPointF(margin, margin + metrics.ascent()), text);
    }

    std::vector<float> alpha(size_t(size.width()) * size_t(size.height()));
    for (int y = 0; y < size.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(glyphs.constScanLine(y));
        for (int x = 0; x < size.width(); ++x)
            alpha[size_t(y) * size.width() + x] = float(qAlpha(row[x])) / 255.0f;
    }
    // The blur works on device pixels, so sigma grows with the ratio. At ratio 2 it is 1, which
    // spreads 3 pixels and fits in the margin of 4.
    blurAlpha(alpha, size.width(), size.height(), numberShadowBlur / 2 * ratio);

    // Needs no initial fill, since the loop writes every pixel. Black has zero colour channels and
    // is therefore valid premultiplied data at any alpha.
    QImage composed(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(composed.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgba(0, 0, 0, int(std::lround(std::clamp(alpha[size_t(y) * size.width() + x], 0.0f, 1.0f) * 255)));
    }
    {
        QPainter painter(&composed);
        // Both images must have ratio 1 here so that the glyphs land pixel for pixel on their
        // shadow; at ratio 2 they would be drawn at half size. The composed image gets its real
        // ratio only afterwards.
        glyphs.setDevicePixelRatio(1);
        painter.drawImage(QPoint(0, 0), glyphs);
    }
    composed.setDevicePixelRatio(ratio);
    return *m_numberImages.insert(text, composed);
}

void RulerView::_drawNumber(QPainter& painter, const QString& text, double position)
{
    const double ratio = DevicePixelRatio(painter);
    const QImage& image = _numberImage(text, ratio);
    const double textHeight = QFontMetricsF(_numberFont()).height();
    const double margin = numberImageMargin;
    painter.save();
    if (m_vertical) {
        // A quarter turn clockwise: the text reads downward and the bottom of
        // its letters lies along the outer (left) edge.
        painter.translate(0, AlignedToDevicePixels(position + numberIndent, ratio));
        painter.rotate(90);
        // After the turn, local x runs down the ruler and local y runs to the left, so a negative
        // y lies inside the ruler. The text covers 0 to textHeight from the left edge, and the
        // margin beyond it is clipped.
        painter.drawImage(QPointF(-margin, AlignedToDevicePixels(-textHeight - margin, ratio)), image);
    } else {
        // Subtracting the margin places the text, not the image's border, at the indent: for
        // position 50 the image starts at 51 and the text at 53.
        const QPointF corner(AlignedToDevicePixels(position + numberIndent - margin, ratio),
            AlignedToDevicePixels(numberBaseline - textHeight - margin, ratio));
        painter.drawImage(corner, image);
    }
    painter.restore();
}

void RulerView::_drawOverlayInContext(QPainter& painter)
{
    const double ratio = DevicePixelRatio(painter);
    const double lineWidth = HairlineWidth(painter);
    const QRectF bounds = rect();
    const QColor edgeColor = ColorWithRGB(0x000000, 0.5);
    if (m_vertical) {
        painter.fillRect(AlignedToDevicePixels(QRectF(0, 0, lineWidth, bounds.height()), ratio), edgeColor);
        painter.fillRect(AlignedToDevicePixels(QRectF(bounds.width() - lineWidth, 0, lineWidth, bounds.height()), ratio), edgeColor);
    } else {
        painter.fillRect(AlignedToDevicePixels(QRectF(0, 0, bounds.width(), lineWidth), ratio), edgeColor);
        painter.fillRect(AlignedToDevicePixels(QRectF(0, bounds.height() - lineWidth, bounds.width(), lineWidth), ratio), edgeColor);
    }

    // The soft shadow that a rectangle just outside the start edge casts into
    // the ruler, black at alpha 0.5 with a blur of one point.
    const double reach = startEdgeShadowBlur * 1.5;
    QLinearGradient shadow = m_vertical ? QLinearGradient(QPointF(0, 0), QPointF(0, reach))
                                        : QLinearGradient(QPointF(0, 0), QPointF(reach, 0));
    // A gradient is linear between its stops, so seven samples, 0.25 points apart, approximate the
    // curve of the shadow.
    constexpr int steps = 6;
    for (int step = 0; step <= steps; ++step) {
        const double fraction = double(step) / steps;
        // The last stop is set to exactly 0, so the small remainder of the curve at 1.5 points
        // leaves no visible end to the band.
        const double alpha = step == steps ? 0 : halfPlaneShadowAlpha(fraction * reach, startEdgeShadowBlur, 0.5);
        shadow.setColorAt(fraction, QColor::fromRgbF(0, 0, 0, float(alpha)));
    }
    const QRectF band = m_vertical ? QRectF(0, 0, bounds.width(), reach) : QRectF(0, 0, reach, bounds.height());
    painter.fillRect(band, shadow);
}

void RulerView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    m_tracking = true;
    if (RulerViewDelegate* delegate = m_delegate.get())
        delegate->rulerViewMouseDownWithEvent(this, event);
}

void RulerView::mouseMoveEvent(QMouseEvent* event)
{
    // Testing the button as well as m_tracking keeps moves without the left button from being
    // reported as drags, even if a release never arrived.
    if (!m_tracking || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (RulerViewDelegate* delegate = m_delegate.get())
        delegate->rulerViewMouseDraggedWithEvent(this, event);
}

void RulerView::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button during a drag goes to the base class and leaves the gesture
    // running.
    if (!m_tracking || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Tracking ends even when the delegate has gone away during the gesture, and it ends before
    // the delegate is told.
    m_tracking = false;
    if (RulerViewDelegate* delegate = m_delegate.get())
        delegate->rulerViewMouseUpWithEvent(this, event);
}

} // namespace tarvel
