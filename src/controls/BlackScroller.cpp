/*
 * Paints a QScrollBar by hand on geometry asked from its style. The groove and slider rectangles
 * come from the same kind of style option that the base class uses for the mouse, so the drawn
 * knob and the one that can be dragged stay together. Each paint draws the slot and then the knob
 * from the current range and value, and keeps nothing for the next one.
 */
#include "controls/BlackScroller.h"

#include "style/DarkStyle.h"
#include "style/DevicePixels.h"
#include "controls/BlackScrollerStyle.h"
#include "controls/DarkControlDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

#include <cmath>

namespace tarvel {

namespace {

constexpr double knobInsetAcross = 5;
constexpr double knobInsetAlong = 2;
constexpr double startEdgeShadowBlur = 2;

} // namespace

BlackScroller::BlackScroller(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
    // QWidget does not take ownership of a style, so one instance can serve many bars.
    setStyle(BlackScrollerStyle::sharedInstance());
    // Qt no longer clears the background before a paint, so _drawKnobSlot has to cover the whole
    // bar; a pixel it left out would keep its old contents.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::NoContextMenu);
}

BlackScroller::~BlackScroller() = default;

QRectF BlackScroller::knobSlotRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return QRectF(style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this));
}

QRectF BlackScroller::knobRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return QRectF(style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this));
}

// A vertical knob of 15 by 24 points gives a pill of 5 by 20. Dragging still works with the larger
// knobRect, so the margin around the pill belongs to the knob as well.
QRectF BlackScroller::drawnKnobRect() const
{
    const QRectF knob = knobRect();
    if (orientation() == Qt::Vertical)
        return knob.adjusted(knobInsetAcross, knobInsetAlong, -knobInsetAcross, -knobInsetAlong);
    return knob.adjusted(knobInsetAlong, knobInsetAcross, -knobInsetAlong, -knobInsetAcross);
}

void BlackScroller::_drawKnobSlot(QPainter& painter, const QRectF& slot)
{
    const QRectF bounds(rect());
    const bool vertical = orientation() == Qt::Vertical;
    const double ratio = DevicePixelRatio(painter);
    const double hairline = HairlineWidth(painter);

    painter.fillRect(slot, DarkBackgroundColor());
    // The gradient runs across the bar, not along it, hence the angle that changes with the
    // orientation.
    FillWithGradient(painter, bounds, WhiteColor(0.12), DarkBackgroundColor(), vertical ? 0 : 90);

    const QColor edge = ColorWithRGB(0x000000, 0.5);
    if (vertical) {
        painter.fillRect(QRectF(bounds.left(), bounds.top(), hairline, bounds.height()), edge);
        painter.fillRect(QRectF(bounds.right() - hairline, bounds.top(), hairline, bounds.height()), edge);
    } else {
        painter.fillRect(QRectF(bounds.left(), bounds.top(), bounds.width(), hairline), edge);
        painter.fillRect(QRectF(bounds.left(), bounds.bottom() - hairline, bounds.width(), hairline), edge);
    }

    // The soft shadow that an opaque block just outside the start edge casts
    // into the bar, one device pixel row (or column) at a time.
    const int reach = int(std::ceil(startEdgeShadowBlur * 1.5 * ratio));
    const double pixel = 1 / ratio;
    for (int step = 0; step < reach; ++step) {
        // Half a step puts the sample in the middle of its row. At ratio 2 the reach is 6 rows of
        // half a point, sampled at 0.25, 0.75 and so on to 2.75 points; at ratio 1 it is 3 rows,
        // at 0.5, 1.5 and 2.5.
        const double distance = (step + 0.5) * pixel;
        const double coverage = HalfPlaneShadowCoverage(distance, startEdgeShadowBlur);
        const QColor shade = ColorWithRGB(0x000000, coverage);
        if (vertical)
            painter.fillRect(QRectF(bounds.left(), bounds.top() + step * pixel, bounds.width(), pixel), shade);
        else
            painter.fillRect(QRectF(bounds.left() + step * pixel, bounds.top(), pixel, bounds.height()), shade);
    }
}

void BlackScroller::_drawKnob(QPainter& painter)
{
    if (maximum() <= minimum())
        return;
    const QRectF knob = drawnKnobRect();
    // The insets take 10 points across and 4 along, so a bar squeezed to 10 points or less leaves
    // no pill to draw.
    if (knob.width() <= 0 || knob.height() <= 0)
        return;
    const double radius = std::min(knob.width(), knob.height()) / 2;
    QPainterPath pill;
    pill.addRoundedRect(knob, radius, radius);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(pill, WhiteColor(1, 0.5));
}

void BlackScroller::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The slot goes first: its fill would cover the knob.
    _drawKnobSlot(painter, knobSlotRect());
    _drawKnob(painter);
}

} // namespace tarvel
