#pragma once

#include "canvasview/CanvasObjectView.h"

#include <QImage>

namespace tarvel {

// A round handle at an edge or corner of the selected object; dragging it
// moves that side of the object's rect by whole canvas pixels. Edge numbers
// are in canvas coordinates (top is the smaller y):
// 0 none, 1 top-left, 2 top, 3 top-right, 4 left, 5 right, 6 bottom-left,
// 7 bottom, 8 bottom-right.
class ResizeKnobView final : public CanvasObjectView {
    Q_OBJECT

public:
    enum Edge : int {
        None = 0,
        TopLeft = 1,
        Top = 2,
        TopRight = 3,
        Left = 4,
        Right = 5,
        BottomLeft = 6,
        Bottom = 7,
        BottomRight = 8,
    };

    explicit ResizeKnobView(QObject* parent = nullptr);
    ~ResizeKnobView() override;

    // The view of the selected object; held weakly.
    CanvasObjectView* owningObjectView() const { return m_owningObjectView.data(); }
    void setOwningObjectView(CanvasObjectView* view);
    int edge() const { return m_edge; }
    void setEdge(int edge);
    // The knob of the window's selected edge; drawn in blue.
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    // The object's rect when the drag began.
    QRectF rectForResize() const { return m_rectForResize; }

    // Where the knob of an edge sits on a rect.
    static QPointF knobPosition(const QRectF& rect, int edge);
    // The rect with the edge's sides moved by delta, the mouse movement in
    // whole canvas pixels (not yet standardized).
    static QRectF resizedRect(const QRectF& rect, int edge, QPointF delta);
    // The knob as drawn: 26 × 26 points (the knob and room for its shadow)
    // at the given number of device pixels per point.
    static QImage knobImage(bool highlighted, double devicePixelRatio);

    void startTrackingWithEvent(QMouseEvent* event, QPointF point) override;
    void continueTrackingWithEvent(QMouseEvent* event, QPointF point) override;

    int canvasOrder() const override { return 900; }
    std::optional<QCursor> cursor() const override;
    QRectF rectForCanvasLayout() const override;
    EdgeInsets paddingForCanvasLayout() const override { return EdgeInsets { 5, 5, 5, 5 }; }
    EdgeInsets drawingOutsets() const override { return EdgeInsets { 8, 8, 8, 8 }; }

    void paint(QPainter& painter, const QRectF& dirtyRect) override;

private:
    QPointer<CanvasObjectView> m_owningObjectView;
    int m_edge = None;
    bool m_highlighted = false;
    QRectF m_rectForResize;
    QPointF m_downMousePoint;
};

} // namespace tarvel
