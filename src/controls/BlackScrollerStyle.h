#pragma once

#include <QProxyStyle>

namespace tarvel {

// The geometry of the dark scroll bars, which the platform's scroll-bar
// behaviour (dragging, paging, the wheel) works with: bars 15 points thick,
// no arrow buttons, the slot over the whole bar and a knob whose length
// shows the visible share of the content (at least 24 points). Drawing is
// the scroll bar's own (BlackScroller).
class BlackScrollerStyle final : public QProxyStyle {
    Q_OBJECT

public:
    static constexpr int scrollerThickness = 15;
    static constexpr int minimumKnobLength = 24;

    // One style shared by every dark scroll bar; it lives as long as the
    // application object.
    static BlackScrollerStyle* sharedInstance();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
        QStyleHintReturn* returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
        const QWidget* widget = nullptr) const override;

private:
    BlackScrollerStyle();
};

} // namespace tarvel
