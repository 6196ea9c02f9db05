#pragma once

#include "canvasview/CanvasObjectView.h"

#include <QColor>

namespace tarvel {

class Rectangle;

// A measured rectangle: filled and outlined, drawn from corner to corner
// while new (the space bar moves it meanwhile, shift squares it) and moved
// like any object afterwards.
class RectangleObjectView final : public CanvasObjectView {
    Q_OBJECT

public:
    explicit RectangleObjectView(QObject* parent = nullptr);
    ~RectangleObjectView() override;

    std::shared_ptr<Rectangle> rectangle() const;
    void setRectangle(std::shared_ptr<Rectangle> rectangle);

    // The fixed corner while a new rectangle is drawn (canvas pixels).
    QPointF downPoint() const { return m_downPoint; }
    QColor fillColor() const { return m_fillColor; }
    QColor borderColor() const { return m_borderColor; }
    // 0.5 points, and never thinner than one device pixel.
    double borderWidth() const;

    void preferencesDidChange() override;
    void startTrackingWithEvent(QMouseEvent* event, QPointF point) override;
    void continueTrackingWithEvent(QMouseEvent* event, QPointF point) override;
    void switchTrackingWithEvent(QInputEvent* event, QPointF point) override;
    void endTrackingWithEvent(QMouseEvent* event, QPointF point) override;

    MeasurementLabelStyle measurementLabelStyle() const override { return MeasurementLabelStyle::Size; }
    bool isMeasurementLabelHidden() const override { return isNewborn(); }
    std::optional<QCursor> cursor() const override;
    std::vector<int> resizeKnobEdges() const override;
    QRectF rectForCanvasLayout() const override;

    void paint(QPainter& painter, const QRectF& dirtyRect) override;

private:
    void _updateColors();

    QPointF m_downPoint;
    QColor m_fillColor;
    QColor m_borderColor;
};

} // namespace tarvel
