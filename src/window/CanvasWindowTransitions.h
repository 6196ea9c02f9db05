#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>

class QScreen;
class QVariantAnimation;

namespace tarvel {

class CanvasWindowController;
class CanvasWindowTransitionView;

// The steps that show, hide and place the canvas window (the one routine
// through which the controller performs them), with the state of a capture
// flying into the canvas. In overlay mode showing fades in the shroud and
// the panel over 0.25 seconds while either the captured image flies from
// where it was on the screen into the canvas or the panel grows from half
// its size; hiding fades them out while the panel shrinks to half its size.
// In windowed mode both take effect at once.
class CanvasWindowTransitions final : public QObject {
    Q_OBJECT

public:
    enum class Step {
        PlaceOverlay,
        Show,
        ZoomImage,
        ShowAnimation,
        ShowFinished,
        ScaleIn,
        Hide,
        HideFade,
        HideFinished,
    };

    static constexpr int durationMilliseconds = 250;

    explicit CanvasWindowTransitions(CanvasWindowController& controller);
    ~CanvasWindowTransitions() override;

    void perform(Step step, QScreen* screen = nullptr);

    // The capture to fly in at the next show, and where it was on the
    // screen (global coordinates).
    QImage capturedImage() const { return m_capturedImage; }
    QRectF capturedRect() const { return m_capturedRect; }
    void setCapturedImage(const QImage& image, const QRectF& globalRect);
    void forgetCapturedImage();

    // Where the flying image ends: the canvas view's bounds in the root
    // view's coordinates (y down).
    QRectF zoomTargetRect() const { return m_zoomTargetRect; }
    bool hasZoomImage() const;
    bool isAnimating() const;
    bool isScalingIn() const { return m_scalingIn; }
    CanvasWindowTransitionView* transitionView() const;

    // Ends a running animation at once, as its completion would.
    void finishAnimation();
    // Drops a running animation without its completion (a show that
    // interrupts a hide keeps the window up).
    void cancelAnimation();
    // Forgets the views of a window that is being replaced.
    void windowWillBeReplaced();

private:
    void _placeOverlay(QScreen* screen);
    void _show();
    void _zoomImage();
    void _showAnimation(double progress);
    void _showFinished();
    void _scaleIn();
    void _hide();
    void _hideFade(double progress);
    void _hideFinished();

    CanvasWindowTransitionView* _ensureTransitionView();
    void _takePanelPicture();
    void _setPanelViewsVisible(bool visible);
    void _runAnimation(std::function<void(double)> body, std::function<void()> completion);

    CanvasWindowController& m_controller;
    QImage m_capturedImage;
    QRectF m_capturedRect;
    QRectF m_zoomImageStartRect;
    QRectF m_zoomTargetRect;
    QRectF m_panelFrame;
    bool m_scalingIn = false;
    QPointer<CanvasWindowTransitionView> m_transitionView;
    QPointer<QVariantAnimation> m_animation;
    std::function<void()> m_completion;
};

} // namespace tarvel
