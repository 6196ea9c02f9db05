/*
 * Gives Qt the measures and layout of the dark scroll bars and passes other questions on to the
 * Fusion style. subControlRect splits the bar along its length into the part before the knob, the
 * knob and the part after it, and QScrollBar uses these rectangles to tell paging from dragging.
 */
#include "controls/BlackScrollerStyle.h"

#include <QApplication>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>

namespace tarvel {

BlackScrollerStyle::BlackScrollerStyle()
    : QProxyStyle(QStyleFactory::create("Fusion"))
{
}

BlackScrollerStyle* BlackScrollerStyle::sharedInstance()
{
    // The QPointer turns null when the application object deletes its child, so a later
    // application object gets a new style and not a dangling pointer.
    static QPointer<BlackScrollerStyle> style;
    if (!style) {
        style = new BlackScrollerStyle;
        style->setParent(qApp);
    }
    return style;
}

int BlackScrollerStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return scrollerThickness;
    case PM_ScrollBarSliderMin:
        return minimumKnobLength;
    case PM_ScrollView_ScrollBarSpacing:
    case PM_ScrollView_ScrollBarOverlap:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int BlackScrollerStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
    QStyleHintReturn* returnData) const
{
    switch (hint) {
    // Bars that are not transient stay visible and take their own room beside the content.
    case SH_ScrollBar_Transient:
    case SH_ScrollView_FrameOnlyAroundContents:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

QRect BlackScrollerStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
    SubControl subControl, const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !slider)
        return QProxyStyle::subControlRect(control, option, subControl, widget);

    const QRect bar = slider->rect;
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const int length = horizontal ? bar.width() : bar.height();
    const int range = slider->maximum - slider->minimum;
    int knobLength = length;
    if (range > 0) {
        // A page of at least 1 keeps the divisor positive. A bar 200 long with range 300 and page
        // 100 gets a knob of 200 * 100 / 400 = 50; the product is made in 64 bits so that large
        // ranges do not overflow.
        const qint64 page = std::max(1, slider->pageStep);
        knobLength = int(qint64(length) * page / (qint64(range) + page));
        // std::clamp needs a lower bound no greater than the upper one, so the minimum gives way
        // on a short bar: 20 long gives a knob of 20.
        knobLength = std::clamp(knobLength, std::min(minimumKnobLength, length), length);
    }
    // The knob travels over the length it leaves free: with length 200 and knob 50, position 150
    // of 300 starts it at 75 and leaves 75 behind it.
    const int knobStart = range > 0 ? sliderPositionFromValue(slider->minimum, slider->maximum, slider->sliderPosition,
                                          length - knobLength, slider->upsideDown)
                                    : 0;
    const auto along = [&](int start, int extent) {
        if (horizontal)
            return QRect(bar.x() + start, bar.y(), extent, bar.height());
        return QRect(bar.x(), bar.y() + start, bar.width(), extent);
    };

    QRect answer;
    switch (subControl) {
    case SC_ScrollBarGroove:
        answer = bar;
        break;
    case SC_ScrollBarSlider:
        answer = along(knobStart, knobLength);
        break;
    case SC_ScrollBarSubPage:
        answer = along(0, knobStart);
        break;
    case SC_ScrollBarAddPage:
        answer = along(knobStart + knobLength, length - knobStart - knobLength);
        break;
    default:
        // No arrow buttons.
        return QRect();
    }
    // Mirrors a horizontal bar in right-to-left layouts. The parts of a vertical bar span its full
    // width and so stay in place.
    return visualRect(slider->direction, bar, answer);
}

} // namespace tarvel
