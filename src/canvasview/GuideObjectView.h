#pragma once

#include "canvasview/AnimatedColor.h"
#include "canvasview/CanvasObjectView.h"

namespace tarvel {

class Guide;

// A guide: a one-point line across the whole canvas, dragged to a new
// offset; it jumps to the pixel boundary nearest the mouse.
class GuideObjectView final : public CanvasObjectView {
    Q_OBJECT

public:
    explicit GuideObjectView(QObject* parent = nullptr);
    ~GuideObjectView() override;

    std::shared_ptr<Guide> guide() const;
    void setGuide(std::shared_ptr<Guide> guide);

    // True during a drag.
    bool isTrackingGuide() const { return m_trackingGuide; }
    // The drawn line in the view's bounds, and its colour.
    QRectF sublayerFrame() const { return m_sublayerFrame; }
    const AnimatedColor& color() const { return m_color; }

    void preferencesDidChange() override;
    void startTrackingWithEvent(QMouseEvent* event, QPointF point) override;
    void continueTrackingWithEvent(QMouseEvent* event, QPointF point) override;
    void endTrackingWithEvent(QMouseEvent* event, QPointF point) override;

    int canvasOrder() const override { return 1001; }
    std::optional<QCursor> cursor() const override;
    QRectF rectForCanvasLayout() const override;
    EdgeInsets paddingForCanvasLayout() const override;

    void paint(QPainter& painter, const QRectF& dirtyRect) override;

protected:
    void layoutSubviews() override;

private:
    bool _isVertical() const;
    void _updateColorAnimated(bool animated);

    AnimatedColor m_color;
    QRectF m_sublayerFrame;
    bool m_trackingGuide = false;
};

} // namespace tarvel
