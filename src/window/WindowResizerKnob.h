#pragma once

#include "canvasview/WeakLink.h"
#include "window/WindowResizerKnobDelegate.h"

#include <QPointF>
#include <QWidget>

namespace tarvel {

// The grip at the bottom-right corner of the overlay panel: the
// "WindowResizer" artwork at its own size in the view's bottom-right
// corner, with the north-west/south-east resize cursor over it. A left drag
// reports to the delegate the start, every movement (as totals since the
// press) and the release, which is reported as a last movement before the
// end.
class WindowResizerKnob final : public QWidget {
    Q_OBJECT

public:
    explicit WindowResizerKnob(QWidget* parent = nullptr);
    ~WindowResizerKnob() override;

    WindowResizerKnobDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(WindowResizerKnobDelegate* delegate) { m_delegate = delegate; }

    bool isDragging() const { return m_dragging; }

    // Where the artwork is drawn.
    QRectF imageRect() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _report(const QMouseEvent* event);
    void _updateCursor();

    WeakLink<WindowResizerKnobDelegate> m_delegate;
    QPointF m_pressPoint;
    bool m_dragging = false;
};

} // namespace tarvel
