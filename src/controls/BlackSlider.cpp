/*
 * Turns values into knob positions for painting and pointer positions into values for the mouse,
 * over the range and position kept by QAbstractSlider. Both directions share one mapping, the
 * knob's origin along the bar from 0 to the whole-number travel, with the same upside-down flag,
 * so the knob stays under the pointer. A press records where the knob is held and starts a drag,
 * moves convert the pointer less that offset into a position, and the release ends the drag.
 * Painting lays the stretched well first, then the knob, then the focus ring.
 */
#include "controls/BlackSlider.h"

#include "style/DarkStyle.h"
#include "style/DevicePixels.h"
#include "controls/ControlImages.h"

#include <QMouseEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace tarvel {

namespace {

constexpr double barThickness = 3;
constexpr double barEndInset = 2;
// The ends of the well artwork that keep their size when it stretches.
constexpr double wellCapLength = 5;
constexpr int controlThickness = 21;

} // namespace

BlackSlider::BlackSlider(Qt::Orientation orientation, QWidget* parent)
    : QAbstractSlider(parent)
{
    setOrientation(orientation);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    // Set after the orientation and chosen from the constructor's argument: the slider stretches
    // along its bar and keeps its thickness across it.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (orientation == Qt::Vertical)
        policy.transpose();
    setSizePolicy(policy);
}

BlackSlider::~BlackSlider() = default;

// Measured on the normal artwork even while the pressed one is shown, so the geometry does not
// shift during a drag.
QSizeF BlackSlider::_knobSize() const
{
    return ControlImages::imageNamed("SliderKnobNormal").size();
}

// How far the knob's origin can move: the control's length less the knob's. It is 0, not negative,
// when the control is shorter than the knob.
double BlackSlider::_travel() const
{
    const QSizeF knob = _knobSize();
    const double length = orientation() == Qt::Horizontal ? width() - knob.width() : height() - knob.height();
    return std::max(0.0, length);
}

// True means the maximum sits at position 0, which is the top of a vertical slider or the left end
// of a horizontal one.
bool BlackSlider::_upsideDown() const
{
    // Vertical sliders grow upward, as the platform's do.
    return orientation() == Qt::Horizontal ? invertedAppearance() : !invertedAppearance();
}

QRectF BlackSlider::barRect() const
{
    if (orientation() == Qt::Horizontal) {
        // Rounding keeps the bar on whole points: a height of 21 gives y = 9, and 22 gives 9.5,
        // which becomes 10.
        const double y = std::round((height() - barThickness) / 2);
        return QRectF(barEndInset, y, std::max(0.0, width() - 2 * barEndInset), barThickness);
    }
    const double x = std::round((width() - barThickness) / 2);
    return QRectF(x, barEndInset, barThickness, std::max(0.0, height() - 2 * barEndInset));
}

QRectF BlackSlider::knobRectForValue(int value) const
{
    const QSizeF knob = _knobSize();
    const int travel = int(std::floor(_travel()));
    // With a range of 0 to 100 and a travel of 50, value 40 lands at 20, or at 30 when upside
    // down. A value outside the range is shown at the nearer end.
    const int position = QStyle::sliderPositionFromValue(minimum(), maximum(), std::clamp(value, minimum(), maximum()),
        travel, _upsideDown());
    if (orientation() == Qt::Horizontal)
        return QRectF(QPointF(position, std::round((height() - knob.height()) / 2)), knob);
    return QRectF(QPointF(std::round((width() - knob.width()) / 2), position), knob);
}

QRectF BlackSlider::knobRect() const
{
    // Uses the slider position, not the value, because with tracking off the value stays behind
    // until the button is released.
    return knobRectForValue(sliderPosition());
}

int BlackSlider::_valueForKnobOrigin(double origin) const
{
    // Must be floored as in knobRectForValue, or the two conversions would disagree about where
    // the ends are.
    const int travel = int(std::floor(_travel()));
    // A pointer dragged past either end holds the knob at that end.
    const int position = int(std::lround(std::clamp(origin, 0.0, double(travel))));
    return QStyle::sliderValueFromPosition(minimum(), maximum(), position, travel, _upsideDown());
}

QSize BlackSlider::sizeHint() const
{
    if (orientation() == Qt::Horizontal)
        return QSize(120, controlThickness);
    return QSize(controlThickness, 120);
}

QSize BlackSlider::minimumSizeHint() const
{
    const QSizeF knob = _knobSize();
    if (orientation() == Qt::Horizontal)
        return QSize(int(std::ceil(knob.width())) * 2, controlThickness);
    return QSize(controlThickness, int(std::ceil(knob.height())) * 2);
}

void BlackSlider::_drawBar(QPainter& painter)
{
    const VectorImage well = ControlImages::imageNamed("SliderWell");
    if (well.isNull())
        return;
    const double ratio = DevicePixelRatio(painter);
    QRectF target = AlignedToDevicePixels(barRect().adjusted(-1, -1, 1, 1), ratio);
    if (target.isEmpty())
        return;

    painter.save();
    if (orientation() == Qt::Vertical) {
        // The artwork runs across; a vertical bar draws it turned a quarter.
        painter.translate(target.right(), target.top());
        painter.rotate(90);
        // From the top-right corner x now runs down and y runs left, so swapping the sizes covers
        // the same area: a bar 5 wide and 100 high is drawn as 100 by 5.
        target = QRectF(0, 0, target.height(), target.width());
    }
    const QImage image = well.imageForRatio(ratio);
    const double pixelsPerPoint = image.devicePixelRatio();
    // On a very short bar the two ends share the length instead of overlapping: a target 8 long
    // gets ends of 4.
    const double cap = std::min(wellCapLength, target.width() / 2);
    // Source rectangles are in image pixels while targets are in points, so at 2 pixels per point
    // a 5-point end reads 10 pixels.
    const double sourceCap = cap * pixelsPerPoint;
    const double sourceWidth = image.width();
    const double sourceHeight = image.height();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRectF(target.left(), target.top(), cap, target.height()), image,
        QRectF(0, 0, sourceCap, sourceHeight));
    painter.drawImage(QRectF(target.right() - cap, target.top(), cap, target.height()), image,
        QRectF(sourceWidth - sourceCap, 0, sourceCap, sourceHeight));
    const double middle = target.width() - 2 * cap;
    // Just the part between the ends stretches. The source keeps at least one pixel of width, so
    // there is something to stretch even if the ends use up the whole artwork.
    if (middle > 0) {
        painter.drawImage(QRectF(target.left() + cap, target.top(), middle, target.height()), image,
            QRectF(sourceCap, 0, std::max(1.0, sourceWidth - 2 * sourceCap), sourceHeight));
    }
    painter.restore();
}

void BlackSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so it dims bar and knob alike.
    if (!isEnabled())
        painter.setOpacity(0.5);
    _drawBar(painter);

    const VectorImage knob = ControlImages::imageNamed(isSliderDown() ? "SliderKnobHighlighted" : "SliderKnobNormal");
    if (knob.isNull())
        return;
    const double ratio = DevicePixelRatio(painter);
    const QRectF target = knobRect();
    painter.drawImage(QPointF(AlignedToDevicePixels(target.x(), ratio), AlignedToDevicePixels(target.y(), ratio)),
        knob.imageForRatio(ratio));
    if (m_showsFocusRing) {
        painter.setPen(QPen(ColorWithRGB(0x7FB2FF, 0.9), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(target.adjusted(-1, -1, 1, 1));
    }
}

void BlackSlider::mousePressEvent(QMouseEvent* event)
{
    // With an empty range there is nothing to drag. An ignored press is passed on to the parent
    // widget.
    if (event->button() != Qt::LeftButton || maximum() == minimum()) {
        event->ignore();
        return;
    }
    event->accept();
    const QPointF point = event->position();
    const QRectF knob = knobRect();
    const bool horizontal = orientation() == Qt::Horizontal;
    const double along = horizontal ? point.x() : point.y();
    if (knob.contains(point)) {
        // Keeping this distance stops the knob from jumping when it is grabbed: with its origin at
        // 40 and a press at 46 the offset is 6, and moving to 60 puts the origin at 54.
        m_grabOffset = along - (horizontal ? knob.x() : knob.y());
    } else {
        // A press on the bar moves the knob's middle there, and the drag
        // goes on from it.
        m_grabOffset = (horizontal ? knob.width() : knob.height()) / 2;
        // Must come before the position changes, since QAbstractSlider emits sliderMoved() only
        // while the slider is down. The call below then has no further effect for a press on the
        // bar.
        setSliderDown(true);
        setSliderPosition(_valueForKnobOrigin(along - m_grabOffset));
    }
    setSliderDown(true);
    m_dragging = true;
    update();
}

void BlackSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    event->accept();
    const double along = orientation() == Qt::Horizontal ? event->position().x() : event->position().y();
    setSliderPosition(_valueForKnobOrigin(along - m_grabOffset));
}

void BlackSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button in the middle of a drag does not end it.
    if (!m_dragging || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    m_dragging = false;
    // Emits sliderReleased() and, with tracking off, takes over the dragged position as the value.
    setSliderDown(false);
    update();
}

void BlackSlider::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Focus set by the program or by window activation shows no ring.
    m_showsFocusRing = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QAbstractSlider::focusInEvent(event);
    update();
}

void BlackSlider::focusOutEvent(QFocusEvent* event)
{
    m_showsFocusRing = false;
    QAbstractSlider::focusOutEvent(event);
    update();
}

} // namespace tarvel
