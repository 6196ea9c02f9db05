#pragma once

#include "canvasview/AnimatedColor.h"
#include "canvasview/CanvasObjectView.h"

namespace tarvel {

class Line;

// A line or grapple: a one-point line through the middle of its pixel row or
// column, with end caps marking its first and last pixel once a pixel is
// wide enough to show them.
class LineObjectView final : public CanvasObjectView {
    Q_OBJECT

public:
    explicit LineObjectView(QObject* parent = nullptr);
    ~LineObjectView() override;

    std::shared_ptr<Line> line() const;
    // Also refreshes the colour.
    void setLine(std::shared_ptr<Line> line);

    // True during a gesture on the line.
    bool isTrackingLine() const { return m_trackingLine; }
    // The line and its end caps in the view's bounds.
    QRectF lineLayerFrame() const { return m_lineLayerFrame; }
    QRectF startAnchorLayerFrame() const { return m_startAnchorLayerFrame; }
    QRectF endAnchorLayerFrame() const { return m_endAnchorLayerFrame; }
    bool areAnchorsShown() const { return m_anchorsShown; }
    const AnimatedColor& color() const { return m_color; }

    void preferencesDidChange() override;
    void startTrackingWithEvent(QMouseEvent* event, QPointF point) override;
    void endTrackingWithEvent(QMouseEvent* event, QPointF point) override;

    int canvasOrder() const override;
    MeasurementLabelStyle measurementLabelStyle() const override;
    bool isMeasurementLabelHidden() const override;
    std::optional<QCursor> cursor() const override;
    std::vector<int> resizeKnobEdges() const override;
    QRectF rectForCanvasLayout() const override;
    EdgeInsets paddingForCanvasLayout() const override;

    void paint(QPainter& painter, const QRectF& dirtyRect) override;

protected:
    void layoutSubviews() override;
    void newbornDidChange() override;

private:
    bool _isVertical() const;
    bool _isPreview() const;
    void _updateLayersAnimated(bool animated);

    AnimatedColor m_color;
    QRectF m_lineLayerFrame;
    QRectF m_startAnchorLayerFrame;
    QRectF m_endAnchorLayerFrame;
    bool m_anchorsShown = false;
    bool m_trackingLine = false;
};

} // namespace tarvel
