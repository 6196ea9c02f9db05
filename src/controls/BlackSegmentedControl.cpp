/*
 * Lays out, draws and handles a row of image segments of which at most one is selected, with -1
 * standing for none. Placing, drawing and hit testing all go through _segmentWidths, which is
 * worked out afresh on each call and so follows the widget's current width. A mouse press only
 * marks a segment; a release on it, or an arrow key, reaches _activate, which changes the
 * selection and then emits segmentActivated. The tinted pictures and their glows are kept in
 * m_glyphs, so a change to a segment's image or gradient has to drop its entries there.
 */
#include "controls/BlackSegmentedControl.h"

#include "style/DarkStyle.h"
#include "style/DevicePixels.h"
#include "controls/DarkControlDrawing.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tarvel {

namespace {

constexpr double selectionCornerRadius = 6;
constexpr double selectedGlowBlur = 4;
constexpr double unselectedGlowBlur = 2;
// Room on both sides of an image in a segment that fits its image.
constexpr double imagePadding = 9;
constexpr double emptySegmentWidth = 32;
constexpr int controlHeight = 25;

} // namespace

BlackSegmentedControl::BlackSegmentedControl(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

BlackSegmentedControl::~BlackSegmentedControl() = default;

Gradient BlackSegmentedControl::defaultSelectedGradient()
{
    return { ColorWithRGB(0xFFFFF0), ColorWithRGB(0xFFFFFF) };
}

Gradient BlackSegmentedControl::unselectedGradient()
{
    return { ColorWithRGB(0xB0B0B0), ColorWithRGB(0x989898) };
}

void BlackSegmentedControl::setSegmentCount(int count)
{
    count = std::max(0, count);
    if (count == segmentCount())
        return;
    m_segments.resize(size_t(count));
    // The entries are keyed by segment number; one left behind would show an old image when a
    // segment with that number is added again.
    m_glyphs.clear();
    // Going from 4 segments to 2 with segment 3 selected ends with no selection and says so; with
    // segment 1 selected nothing is emitted.
    if (m_selectedSegment >= count) {
        m_selectedSegment = -1;
        emit selectedSegmentChanged(-1);
    }
    // A press on a segment that is gone is forgotten, and its release then activates nothing.
    if (m_pressedSegment >= count)
        m_pressedSegment = -1;
    updateGeometry();
    update();
}

double BlackSegmentedControl::widthForSegment(int segment) const
{
    return _isValidSegment(segment) ? m_segments[size_t(segment)].width : 0;
}

void BlackSegmentedControl::setWidth(double width, int segment)
{
    if (!_isValidSegment(segment))
        return;
    // Zero means that the segment fits its image. Negative, infinite and NaN widths become zero
    // too; a NaN would otherwise spread through the sums and spoil the place of each later
    // segment.
    m_segments[size_t(segment)].width = std::isfinite(width) ? std::max(0.0, width) : 0;
    updateGeometry();
    update();
}

void BlackSegmentedControl::setSelectedSegment(int segment)
{
    if (!_isValidSegment(segment))
        segment = -1;
    // Setting the current selection again emits nothing, so two controls that follow each other's
    // signal do not call each other forever.
    if (segment == m_selectedSegment)
        return;
    m_selectedSegment = segment;
    update();
    emit selectedSegmentChanged(segment);
}

VectorImage BlackSegmentedControl::templateImageForSegment(int segment) const
{
    return _isValidSegment(segment) ? m_segments[size_t(segment)].image : VectorImage();
}

void BlackSegmentedControl::setTemplateImage(const VectorImage& image, int segment)
{
    if (!_isValidSegment(segment))
        return;
    m_segments[size_t(segment)].image = image;
    _forgetGlyphs(segment);
    updateGeometry();
    update();
}

std::optional<Gradient> BlackSegmentedControl::selectedGradientForSegment(int segment) const
{
    return _isValidSegment(segment) ? m_segments[size_t(segment)].selectedGradient : std::nullopt;
}

void BlackSegmentedControl::setSelectedGradient(const std::optional<Gradient>& gradient, int segment)
{
    if (!_isValidSegment(segment))
        return;
    m_segments[size_t(segment)].selectedGradient = gradient;
    _forgetGlyphs(segment);
    update();
}

QString BlackSegmentedControl::toolTipForSegment(int segment) const
{
    return _isValidSegment(segment) ? m_segments[size_t(segment)].toolTip : QString();
}

void BlackSegmentedControl::setToolTip(const QString& toolTip, int segment)
{
    if (_isValidSegment(segment))
        m_segments[size_t(segment)].toolTip = toolTip;
}

// The index is not checked here; callers pass a valid one. A fixed width wins, and otherwise an
// image 17.5 points wide gives 18 + 2 * 9 = 36.
double BlackSegmentedControl::_naturalWidth(int segment) const
{
    const Segment& entry = m_segments[size_t(segment)];
    if (entry.width > 0)
        return entry.width;
    if (entry.image.isNull())
        return emptySegmentWidth;
    return std::ceil(entry.image.size().width()) + 2 * imagePadding;
}

std::vector<double> BlackSegmentedControl::_segmentWidths() const
{
    std::vector<double> widths;
    widths.reserve(m_segments.size());
    for (int segment = 0; segment < segmentCount(); ++segment)
        widths.push_back(_naturalWidth(segment));
    // Room to spare goes to the segments that fit their images, in equal
    // whole-point shares.
    const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
    const int fitting = int(std::count_if(m_segments.begin(), m_segments.end(), [](const Segment& s) { return s.width <= 0; }));
    const double spare = width() - total;
    // With no fitting segment, or less than a point to spare, the widths stay as they are, and the
    // row may end before or beyond the widget's right edge.
    if (fitting > 0 && spare >= 1) {
        double remaining = std::floor(spare);
        int left = fitting;
        for (int segment = 0; segment < segmentCount(); ++segment) {
            if (m_segments[size_t(segment)].width > 0)
                continue;
            // Dividing what remains by the segments still waiting leaves the rounding to the later
            // ones: 10.6 points over three segments become 3, 3 and 4. The 0.6 stays free at the
            // right end. The divisor is at least 1 here, because the loop passes over the same
            // segments that the count left out.
            const double share = std::floor(remaining / left);
            widths[size_t(segment)] += share;
            remaining -= share;
            --left;
        }
    }
    return widths;
}

QRectF BlackSegmentedControl::frameForSegment(int segment) const
{
    if (!_isValidSegment(segment))
        return QRectF();
    const std::vector<double> widths = _segmentWidths();
    const double x = std::accumulate(widths.begin(), widths.begin() + segment, 0.0);
    return QRectF(x, 0, widths[size_t(segment)], height());
}

int BlackSegmentedControl::segmentAtPoint(const QPointF& point) const
{
    if (point.y() < 0 || point.y() >= height())
        return -1;
    const std::vector<double> widths = _segmentWidths();
    double x = 0;
    for (int segment = 0; segment < segmentCount(); ++segment) {
        // The right edge belongs to the next segment: with two segments of 32 points, x = 32 is in
        // the second. A point in free room after the last one gives -1.
        if (point.x() >= x && point.x() < x + widths[size_t(segment)])
            return segment;
        x += widths[size_t(segment)];
    }
    return -1;
}

QRectF BlackSegmentedControl::imageRectForSegment(int segment) const
{
    const VectorImage image = templateImageForSegment(segment);
    if (image.isNull())
        return QRectF();
    const QRectF frame = frameForSegment(segment);
    const QSizeF size = image.size();
    const double x = frame.x() + std::round((frame.width() - size.width()) / 2);
    // The bottom point is left out of the centring, as it is from the highlight: a 16-point image
    // in a height of 25 starts at 4.
    const double y = std::round((height() - 1 - size.height()) / 2);
    return QRectF(QPointF(x, y), size);
}

QSize BlackSegmentedControl::sizeHint() const
{
    double total = 0;
    // Adds up the natural widths, not those of _segmentWidths, which already include spare room;
    // the hint would otherwise grow with the widget's current size.
    for (int segment = 0; segment < segmentCount(); ++segment)
        total += _naturalWidth(segment);
    return QSize(int(std::ceil(total)), controlHeight);
}

QSize BlackSegmentedControl::minimumSizeHint() const
{
    return sizeHint();
}

// While a press is held inside its segment, that segment is drawn as selected although
// m_selectedSegment has not changed. Sliding off shows the real selection again.
int BlackSegmentedControl::_shownSelection() const
{
    if (m_pressedSegment >= 0 && m_pressInside)
        return m_pressedSegment;
    return m_selectedSegment;
}

void BlackSegmentedControl::_forgetGlyphs(int segment)
{
    // The slash belongs to the prefix: "1" alone would also match the keys of segments 10 to 19.
    const QString prefix = QString::number(segment) + "/";
    for (auto glyph = m_glyphs.begin(); glyph != m_glyphs.end();) {
        if (glyph.key().startsWith(prefix))
            glyph = m_glyphs.erase(glyph);
        else
            ++glyph;
    }
}

// Makes the picture on first use and afterwards finds it by segment, selected state and ratio, so
// a window moved to a screen of another ratio gets pictures of its own. The reference points into
// m_glyphs; use it before the cache changes again.
const BlackSegmentedControl::Glyph& BlackSegmentedControl::_glyph(int segment, bool selected, double ratio)
{
    const QString key = QString("%1/%2/%3").arg(segment).arg(selected ? 1 : 0).arg(ratio);
    const auto cached = m_glyphs.constFind(key);
    if (cached != m_glyphs.constEnd())
        return *cached;

    const Segment& entry = m_segments[size_t(segment)];
    const QImage mask = entry.image.imageForRatio(ratio);
    const Gradient gradient = selected ? entry.selectedGradient.value_or(defaultSelectedGradient()) : unselectedGradient();

    // The image's shape filled with the gradient, running from the top of
    // the image rectangle to its bottom.
    QImage filled(mask.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the gradient is blended over them.
    filled.fill(Qt::transparent);
    {
        // The block ends the painter before the image is given its ratio and handed on for the
        // shadow.
        QPainter painter(&filled);
        FillWithGradient(painter, QRectF(QPointF(), QSizeF(mask.size())), gradient.first, gradient.second, 90);
        // Keeps the gradient in proportion to the alpha of the image drawn next: where that is
        // half transparent, half the gradient's coverage stays. The image's own colours play no
        // part.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QImage shape = mask;
        // Both images are handled in plain pixels here. With its ratio of 2 left on, a 32-pixel
        // shape would be drawn over just 16 pixels of the gradient.
        shape.setDevicePixelRatio(1);
        painter.drawImage(QPoint(0, 0), shape);
    }
    filled.setDevicePixelRatio(ratio);
    const CastShadow glow = ShadowForImage(filled, Qt::black, selected ? selectedGlowBlur : unselectedGlowBlur);
    return *m_glyphs.insert(key, Glyph { filled, glow.image, glow.origin });
}

void BlackSegmentedControl::_drawSegment(QPainter& painter, int segment, bool selected)
{
    const QRectF frame = frameForSegment(segment);
    if (selected) {
        QPainterPath highlight;
        highlight.addRoundedRect(QRectF(frame.x(), 0, frame.width(), height() - 1), selectionCornerRadius,
            selectionCornerRadius);
        FillWithGradient(painter, highlight, WhiteColor(1, 0.1), WhiteColor(1, 0.15), 90);
    }
    // A segment without an image still gets the highlight above when it is selected.
    if (m_segments[size_t(segment)].image.isNull())
        return;
    const double ratio = DevicePixelRatio(painter);
    const QRectF target = imageRectForSegment(segment);
    // Image and glow are both placed from this one aligned corner, so rounding cannot shift them
    // against each other.
    const QPointF origin(AlignedToDevicePixels(target.x(), ratio), AlignedToDevicePixels(target.y(), ratio));
    const Glyph& glyph = _glyph(segment, selected, ratio);
    // The glow lies under the image, so it is drawn first.
    painter.drawImage(origin + glyph.shadowOrigin, glyph.shadow);
    painter.drawImage(origin, glyph.image);
}

void BlackSegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const int shown = _shownSelection();
    for (int segment = 0; segment < segmentCount(); ++segment)
        _drawSegment(painter, segment, segment == shown);
    if (m_showsFocusRing) {
        painter.setPen(QPen(ColorWithRGB(0x7FB2FF, 0.9), 1.5));
        painter.setBrush(Qt::NoBrush);
        // An inset of 0.75 is half the pen's width and keeps the stroke inside the widget. The
        // bottom takes one point more, to follow the highlight, which ends a point early.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -1.75), selectionCornerRadius,
            selectionCornerRadius);
    }
}

bool BlackSegmentedControl::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipForSegment(segmentAtPoint(help->pos()));
        // Covers a point outside the segments too, since -1 gives an empty text.
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // The rectangle makes Qt hide the tip once the pointer leaves this segment, so that
            // the next one can show its own.
            QToolTip::showText(help->globalPos(), text, this, frameForSegment(segmentAtPoint(help->pos())).toAlignedRect());
        }
        return true;
    }
    return QWidget::event(event);
}

void BlackSegmentedControl::mousePressEvent(QMouseEvent* event)
{
    const int segment = segmentAtPoint(event->position());
    // An ignored press goes on to the parent widget. Another button pressed while the left one is
    // held ends here as well and leaves the running press alone.
    if (event->button() != Qt::LeftButton || segment < 0) {
        event->ignore();
        return;
    }
    event->accept();
    m_pressedSegment = segment;
    m_pressInside = true;
    update();
}

void BlackSegmentedControl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedSegment < 0) {
        event->ignore();
        return;
    }
    const bool inside = segmentAtPoint(event->position()) == m_pressedSegment;
    // Repaints when the pointer crosses the segment's edge, not on each move.
    if (inside != m_pressInside) {
        m_pressInside = inside;
        update();
    }
}

void BlackSegmentedControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressedSegment < 0 || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int segment = m_pressedSegment;
    const bool inside = segmentAtPoint(event->position()) == segment;
    // The press is cleared before _activate, because slots run inside that call and should find
    // the control at rest.
    m_pressedSegment = -1;
    m_pressInside = false;
    update();
    if (inside)
        _activate(segment);
}

void BlackSegmentedControl::keyPressEvent(QKeyEvent* event)
{
    // Without segments the clamp below would get an upper bound of -1, under its lower one. The
    // keypad modifier is let through because Qt also sets it for arrow keys on macOS; with other
    // modifiers the key is left to the base class.
    if (segmentCount() == 0 || event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    int step = 0;
    if (event->key() == Qt::Key_Left)
        step = -1;
    else if (event->key() == Qt::Key_Right)
        step = 1;
    if (step == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Without a selection the step starts just outside the row: of three segments, Right goes from
    // -1 to 0 and Left from 3 to 2.
    const int from = m_selectedSegment < 0 ? (step > 0 ? -1 : segmentCount()) : m_selectedSegment;
    const int to = std::clamp(from + step, 0, segmentCount() - 1);
    // There is no wrapping: Right on the last segment is clamped back to it and activates nothing,
    // but the key still counts as handled.
    if (to != m_selectedSegment)
        _activate(to);
    event->accept();
}

// Clicking the selected segment again emits segmentActivated alone, as the selection does not
// change. Otherwise selectedSegmentChanged comes first, so slots of segmentActivated already find
// the new selection.
void BlackSegmentedControl::_activate(int segment)
{
    setSelectedSegment(segment);
    emit segmentActivated(segment);
}

void BlackSegmentedControl::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Set from the reason on each arrival, so focus that comes with a window's activation shows no
    // ring.
    m_showsFocusRing = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QWidget::focusInEvent(event);
    update();
}

void BlackSegmentedControl::focusOutEvent(QFocusEvent* event)
{
    m_showsFocusRing = false;
    QWidget::focusOutEvent(event);
    update();
}

} // namespace tarvel
