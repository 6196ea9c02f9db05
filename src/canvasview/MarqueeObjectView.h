#pragma once

#include "canvasview/CanvasObjectView.h"

#include <QImage>

#include <array>
#include <chrono>

class QTimer;

namespace tarvel {

class Marquee;

// The selection marquee: every gesture draws it anew from the press (the
// space bar moves it meanwhile, shift squares it), and its edges are one
// device pixel of marching ants.
class MarqueeObjectView final : public CanvasObjectView {
    Q_OBJECT

public:
    explicit MarqueeObjectView(QObject* parent = nullptr);
    ~MarqueeObjectView() override;

    std::shared_ptr<Marquee> marquee() const;
    void setMarquee(std::shared_ptr<Marquee> marquee);

    QPointF downPoint() const { return m_downPoint; }
    // The ants' step, 0 to 31: one step every 0.04 seconds.
    int phase() const { return m_phase; }
    static int phaseForElapsedSeconds(double seconds);
    // Whether the timer that moves the ants runs (while on a canvas view).
    bool isAnimating() const;
    // The top, left, bottom and right edges in the view's bounds.
    std::array<QRectF, 4> segmentFrames() const;
    // The "Marquee" pattern; null when it could not be read.
    const QImage& pattern() const { return m_pattern; }

    void startTrackingWithEvent(QMouseEvent* event, QPointF point) override;
    void continueTrackingWithEvent(QMouseEvent* event, QPointF point) override;
    void switchTrackingWithEvent(QInputEvent* event, QPointF point) override;
    void endTrackingWithEvent(QMouseEvent* event, QPointF point) override;

    int canvasOrder() const override { return 1000; }
    QRectF rectForCanvasLayout() const override;

    void paint(QPainter& painter, const QRectF& dirtyRect) override;

protected:
    void canvasViewDidChange() override;

private:
    void _updateWithPoint(QPointF point);
    void _tick();
    void _setNeedsDisplayOfSegments();

    QImage m_pattern;
    QPointF m_downPoint;
    QTimer* m_timer = nullptr;
    std::chrono::steady_clock::time_point m_start;
    int m_phase = 0;
};

} // namespace tarvel
