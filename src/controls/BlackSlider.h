#pragma once

#include <QAbstractSlider>
#include <QRectF>

namespace tarvel {

// The dark slider (the canvas window's magnification slider). It behaves as
// the platform's slider does, over whole-number values: dragging the knob,
// pressing the bar to move the knob there and drag on, the arrow, page, Home
// and End keys while it has the keyboard focus, and the mouse wheel. It
// draws no tick marks ever: the bar is the "SliderWell" artwork stretched
// over the bar grown by one point (its 5-point ends kept unscaled), and the
// knob is "SliderKnobHighlighted" while pressed, else "SliderKnobNormal", at
// its own size.
class BlackSlider final : public QAbstractSlider {
    Q_OBJECT

public:
    explicit BlackSlider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
    ~BlackSlider() override;

    // The track, 3 points thick, across the middle of the control.
    QRectF barRect() const;
    // Where the knob image is drawn for the current position.
    QRectF knobRect() const;
    // The knob rectangle the value would have.
    QRectF knobRectForValue(int value) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSizeF _knobSize() const;
    double _travel() const;
    bool _upsideDown() const;
    int _valueForKnobOrigin(double origin) const;
    void _drawBar(QPainter& painter);

    // Where in the knob the mouse holds it during a drag, along the bar.
    double m_grabOffset = 0;
    bool m_dragging = false;
    // The focus ring shows only when the keyboard brought the focus.
    bool m_showsFocusRing = false;
};

} // namespace tarvel
