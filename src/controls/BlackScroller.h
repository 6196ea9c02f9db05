#pragma once

#include <QRectF>
#include <QScrollBar>

namespace tarvel {

// A dark scroll bar, 15 points thick. The knob is a translucent white pill
// (the knob's place inset by 5 points across the bar and 2 along it); the
// slot is dark with a faint gradient, one-device-pixel dark lines along
// both long edges and a soft shadow falling in from its start edge (the top
// of a vertical bar, the left of a horizontal one). With nothing to scroll
// the knob is not drawn. Behaviour is the platform's scroll bar's.
class BlackScroller final : public QScrollBar {
    Q_OBJECT

public:
    explicit BlackScroller(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);
    ~BlackScroller() override;

    // The class itself works with overlay scroll bars; subclasses (there are
    // none, it is final) would not.
    static bool isCompatibleWithOverlayScrollers() { return true; }

    // Taller than wide.
    bool isVertical() const { return height() > width(); }

    // Stored for the scroll view's owner; nothing reads them.
    bool forcesOverlayScrollers() const { return m_forcesOverlayScrollers; }
    void setForcesOverlayScrollers(bool forces) { m_forcesOverlayScrollers = forces; }
    bool forcesLegacyScrollers() const { return m_forcesLegacyScrollers; }
    void setForcesLegacyScrollers(bool forces) { m_forcesLegacyScrollers = forces; }

    // The knob's place (the platform's knob rectangle) and the pill drawn in
    // it, in the bar's coordinates.
    QRectF knobSlotRect() const;
    QRectF knobRect() const;
    QRectF drawnKnobRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _drawKnobSlot(QPainter& painter, const QRectF& slot);
    void _drawKnob(QPainter& painter);

    bool m_forcesOverlayScrollers = false;
    bool m_forcesLegacyScrollers = false;
};

} // namespace tarvel
