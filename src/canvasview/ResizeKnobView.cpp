/*
 * Draws the round resize knobs of an object view and turns a drag on one into a new rect for the
 * owner's canvas object. A knob stores only its owner and edge; its place is derived from the
 * owner's layout rect, so changing either asks the canvas view for a layout. A press records the
 * mouse point and the object's rect, and each move computes the result from those two. The knob's
 * picture, with its blurred shadow, is rendered in software and cached by look and scale.
 */
#include "canvasview/ResizeKnobView.h"

#include "canvasview/CanvasView.h"
#include "style/DevicePixels.h"
#include "model/CanvasObject.h"
#include "system/Cursors.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvel {

namespace {

constexpr double knobSize = 10;
// Space on each side of the knob for its shadow. The image is 10 + 2 × 8 = 26 points square, or 52
// pixels at ratio 2.
constexpr double shadowRoom = 8;
constexpr double imageSize = knobSize + 2 * shadowRoom;

// Each corner passes one horizontal and one vertical test, while a side passes just one of the
// four. knobPosition() and resizedRect() rely on this to treat the axes separately.
bool isLeftEdge(int edge)
{
    return edge == ResizeKnobView::TopLeft || edge == ResizeKnobView::Left || edge == ResizeKnobView::BottomLeft;
}

bool isRightEdge(int edge)
{
    return edge == ResizeKnobView::TopRight || edge == ResizeKnobView::Right || edge == ResizeKnobView::BottomRight;
}

bool isTopEdge(int edge)
{
    return edge == ResizeKnobView::TopLeft || edge == ResizeKnobView::Top || edge == ResizeKnobView::TopRight;
}

bool isBottomEdge(int edge)
{
    return edge == ResizeKnobView::BottomLeft || edge == ResizeKnobView::Bottom || edge == ResizeKnobView::BottomRight;
}

// The alpha of an image blurred the way a shadow of that blur radius (in
// device pixels) softens: a Gaussian of half the radius as its deviation.
void blurAlpha(QImage& image, double blurRadius)
{
    // A radius of zero or less leaves the image as it is.
    const double sigma = blurRadius / 2;
    if (sigma <= 0)
        return;
    // Three deviations hold nearly all of a Gaussian's weight. A blur radius of 2 gives sigma 1,
    // reach 3 and 7 weights.
    const int reach = int(std::ceil(sigma * 3));
    std::vector<double> weights(size_t(2 * reach + 1));
    double total = 0;
    for (int i = -reach; i <= reach; ++i) {
        weights[size_t(i + reach)] = std::exp(-(i * i) / (2 * sigma * sigma));
        total += weights[size_t(i + reach)];
    }
    // The weights are scaled to add up to 1, so the blur spreads the alpha without making the
    // inside of the shape lighter or darker.
    for (double& weight : weights)
        weight /= total;

    const int width = image.width();
    const int height = image.height();
    // The alpha is copied out first, so the image can be overwritten later without feeding blurred
    // values back in. Rows are read as QRgb, so the image must have a 32-bit ARGB format.
    std::vector<double> alpha(size_t(width * height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[size_t(y * width + x)] = qAlpha(line[x]);
    }
    // A Gaussian splits into a horizontal pass and a vertical one. With 7 weights that is 14
    // products per pixel instead of 49.
    std::vector<double> pass(alpha.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int i = -reach; i <= reach; ++i) {
                const int sx = x + i;
                // Pixels beyond the border count as transparent, so alpha that spreads past the
                // edge is lost. The shadow room around the knob keeps this small.
                if (sx >= 0 && sx < width)
                    sum += alpha[size_t(y * width + sx)] * weights[size_t(i + reach)];
            }
            pass[size_t(y * width + x)] = sum;
        }
    }
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int i = -reach; i <= reach; ++i) {
                const int sy = y + i;
                if (sy >= 0 && sy < height)
                    sum += pass[size_t(sy * width + x)] * weights[size_t(i + reach)];
            }
            // Rounding happens once, after both passes, so the error of the first isn't carried
            // into the second.
            const int value = std::clamp(int(std::lround(sum)), 0, 255);
            // Black with any alpha is also a valid premultiplied pixel, so the format of the
            // shadow image is respected.
            line[x] = qRgba(0, 0, 0, value);
        }
    }
}

// The shadow of an ellipse: its shape offset, blurred and tinted.
QImage ellipseShadow(const QRectF& ellipse, QPointF offset, double blur, const QColor& color, double ratio)
{
    // The same pixel size as the knob image, so the shadow can be drawn at (0, 0) without scaling.
    const int pixels = int(std::ceil(imageSize * ratio));
    QImage shadow(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        // The inner block ends this painter before blurAlpha() reads and writes the pixels
        // directly.
        QPainter painter(&shadow);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(ellipse.translated(offset));
    }
    // The blur is given in points and the filter works in device pixels.
    blurAlpha(shadow, blur * ratio);
    QPainter tint(&shadow);
    // SourceIn replaces the colour but multiplies by the alpha already there: a tint of alpha 128
    // leaves 128 where the shape is solid and fades with the blur.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(shadow.rect(), color);
    return shadow;
}

QImage renderKnob(bool highlighted, double ratio)
{
    const int pixels = int(std::ceil(imageSize * ratio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF knob(shadowRoom, shadowRoom, knobSize, knobSize);
    const QColor blue(0, 0, 255);

    QPainter painter(&image);
    // The shadows are drawn before the painter is scaled because they are already in device
    // pixels; after scaling they would be enlarged a second time.
    if (highlighted) {
        painter.drawImage(0, 0, ellipseShadow(knob, QPointF(0, 0), 8, blue, ratio));
        painter.drawImage(0, 0, ellipseShadow(knob, QPointF(0, 0), 4, blue, ratio));
    } else {
        // The shadow falls one point below the knob.
        painter.drawImage(0, 0, ellipseShadow(knob, QPointF(0, 1), 2, QColor(0, 0, 0, 128), ratio));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(ratio, ratio);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
    painter.setBrush(highlighted ? blue : QColor(Qt::black));
    // The inner disc is 6 points across within the white one of 10, which leaves a white ring 2
    // points wide.
    painter.drawEllipse(knob.adjusted(2, 2, -2, -2));
    painter.end();
    // Set after painting has ended. A painter opened on an image that already had this ratio would
    // apply it on top of the scale() above.
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

ResizeKnobView::ResizeKnobView(QObject* parent)
    : CanvasObjectView(parent)
{
}

ResizeKnobView::~ResizeKnobView() = default;

void ResizeKnobView::setOwningObjectView(CanvasObjectView* view)
{
    m_owningObjectView = view;
    if (CanvasView* canvasView = this->canvasView())
        canvasView->setNeedsLayout();
}

void ResizeKnobView::setEdge(int edge)
{
    m_edge = edge;
    if (CanvasView* canvasView = this->canvasView())
        canvasView->setNeedsLayout();
}

void ResizeKnobView::setHighlighted(bool highlighted)
{
    // Highlighting changes the picture but not the place, so it asks for drawing and no layout.
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

QPointF ResizeKnobView::knobPosition(const QRectF& rect, int edge)
{
    // An edge that is neither left nor right falls in the middle, and likewise vertically. For a
    // rect at (10, 20) sized 100 × 50, Top gives (60, 20) and BottomRight gives (110, 70).
    const double x = isLeftEdge(edge) ? rect.left() : isRightEdge(edge) ? rect.right() : rect.center().x();
    const double y = isTopEdge(edge) ? rect.top() : isBottomEdge(edge) ? rect.bottom() : rect.center().y();
    return QPointF(x, y);
}

// Moves the sides named by edge and keeps the opposite ones still; delta.x() is positive leftward
// and delta.y() downward. For (10, 20, 100 × 50), TopLeft and delta (5, 3), the result is (5, 23,
// 105 × 47), with the bottom-right corner still at (110, 70). Nothing is clamped: a side dragged
// past its opposite gives a negative size.
QRectF ResizeKnobView::resizedRect(const QRectF& rect, int edge, QPointF delta)
{
    double x = rect.x();
    double y = rect.y();
    double width = rect.width();
    double height = rect.height();
    if (isLeftEdge(edge)) {
        x -= delta.x();
        width += delta.x();
    }
    if (isRightEdge(edge))
        width -= delta.x();
    if (isTopEdge(edge)) {
        y += delta.y();
        height -= delta.y();
    }
    if (isBottomEdge(edge))
        height += delta.y();
    return QRectF(x, y, width, height);
}

QImage ResizeKnobView::knobImage(bool highlighted, double devicePixelRatio)
{
    // Drawn once per look and scale: the blurred shadows are costly.
    static QHash<QPair<bool, double>, QImage> images;
    const auto key = qMakePair(highlighted, devicePixelRatio);
    auto found = images.find(key);
    if (found == images.end())
        found = images.insert(key, renderKnob(highlighted, devicePixelRatio));
    return *found;
}

void ResizeKnobView::startTrackingWithEvent(QMouseEvent* event, QPointF)
{
    // The event's own position is kept, not the point passed in, because
    // continueTrackingWithEvent() compares it with later event positions. Without an owner or
    // object the rect is null, and the moves then return early if that is still so.
    m_downMousePoint = event->position();
    const CanvasObjectView* owner = owningObjectView();
    m_rectForResize = owner && owner->canvasObject() ? owner->canvasObject()->rect() : QRectF();
}

void ResizeKnobView::continueTrackingWithEvent(QMouseEvent* event, QPointF)
{
    const CanvasObjectView* owner = owningObjectView();
    const CanvasView* view = canvasView();
    if (!owner || !owner->canvasObject() || !view)
        return;
    // Leftward and downward mouse movement count positive, as the sides'
    // arithmetic expects.
    const QPointF movement(m_downMousePoint.x() - event->position().x(), event->position().y() - m_downMousePoint.y());
    // The whole movement since the press is converted and applied to the rect of that moment, so
    // rounding doesn't build up over a long drag.
    const QPointF delta = view->roundedCanvasPointForPoint(movement);
    owner->canvasObject()->setRect(resizedRect(m_rectForResize, m_edge, delta));
}

std::optional<QCursor> ResizeKnobView::cursor() const
{
    // Opposite corners and opposite sides share a cursor, since they move along the same axis. Any
    // other edge value gives no cursor.
    switch (m_edge) {
    case TopLeft:
    case BottomRight:
        return Cursors::resizeNorthWestSouthEastCursor();
    case TopRight:
    case BottomLeft:
        return Cursors::resizeNorthEastSouthWestCursor();
    case Top:
    case Bottom:
        return Cursors::resizeNorthSouthCursor();
    case Left:
    case Right:
        return Cursors::resizeEastWestCursor();
    default:
        return std::nullopt;
    }
}

QRectF ResizeKnobView::rectForCanvasLayout() const
{
    const CanvasObjectView* owner = owningObjectView();
    if (!owner)
        return QRectF();
    // A zero-size rect marks the point on the owner's outline. It uses the owner's layout rect, so
    // the knob moves when the owner is laid out elsewhere.
    return QRectF(knobPosition(owner->rectForCanvasLayout(), m_edge), QSizeF(0, 0));
}

void ResizeKnobView::paint(QPainter& painter, const QRectF&)
{
    const double scale = contentScaleFactor();
    const QImage image = knobImage(m_highlighted, scale);
    // The image starts 8 points above and left of the frame to make room for the shadow: with the
    // frame at x = 100 it is drawn at 92 and the white disc begins at 100. Aligning the origin
    // keeps image pixels on device pixels, so the knob isn't smeared.
    const QPointF origin(AlignedToDevicePixels(frame().x() - shadowRoom, scale),
        AlignedToDevicePixels(frame().y() - shadowRoom, scale));
    painter.drawImage(origin, image);
}

} // namespace tarvel
