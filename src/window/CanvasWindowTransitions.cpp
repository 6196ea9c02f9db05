/*
 * Swaps the live panel of the overlay window for a still picture while it fades in or out, then
 * puts the live views back. A show or hide first settles a running animation, then paints shadow
 * and panel into a pixmap, hands it to the transition view, hides the real views and lets one
 * animation drive the picture from 0 to 1. The completion restores the real views and, after a
 * hide, orders the window out. The panel frame and the flight's two rectangles are kept between
 * steps, so the picture has to be taken before the steps that scale it.
 */
#include "window/CanvasWindowTransitions.h"

#include "canvasview/CanvasView.h"
#include "canvasview/TimingCurve.h"
#include "platform/UserDefaults.h"
#include "system/ScreenGeometry.h"
#include "tools/Tool.h"
#include "tools/Toolbox.h"
#include "window/CanvasBottomView.h"
#include "window/CanvasWindow.h"
#include "window/CanvasWindowChrome.h"
#include "window/CanvasWindowController.h"
#include "window/CanvasWindowRootView.h"
#include "window/CanvasWindowTransitionView.h"
#include "window/ContentView.h"
#include "window/OverlayPanelGeometry.h"
#include "window/PendingResizeEvents.h"
#include "window/ScrollView.h"
#include "window/ShadowView.h"

#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QVariantAnimation>

#include <cmath>

namespace tarvel {

namespace {

QRectF interpolated(const QRectF& from, const QRectF& to, double progress)
{
    // Linear in each coordinate: from x 100 to x 300, progress 0.25 gives 150. Progress is not
    // clamped, so a value outside 0 to 1 would run past either end.
    const auto mix = [progress](double a, double b) { return a + (b - a) * progress; };
    return QRectF(mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()),
        mix(from.height(), to.height()));
}

// The panel's frame in the root's widget coordinates (y down).
QRectF widgetFrame(const QWidget* view, const QWidget* root)
{
    if (!view || !root)
        return QRectF();
    const auto* layerView = qobject_cast<const LayerView*>(view);
    if (!layerView)
        return QRectF(view->geometry());
    const QPointF origin = layerView->convertToWidget(QPointF(0, 0));
    return QRectF(QPointF(view->mapTo(root, QPoint(0, 0))) + origin, layerView->bounds().size());
}

} // namespace

CanvasWindowTransitions::CanvasWindowTransitions(CanvasWindowController& controller)
    : QObject(&controller)
    , m_controller(controller)
{
}

CanvasWindowTransitions::~CanvasWindowTransitions()
{
    cancelAnimation();
}

void CanvasWindowTransitions::setCapturedImage(const QImage& image, const QRectF& globalRect)
{
    // Kept until a show finishes. A show that is cancelled and started over therefore still has
    // its image to fly in.
    m_capturedImage = image;
    m_capturedRect = globalRect;
}

void CanvasWindowTransitions::forgetCapturedImage()
{
    m_capturedImage = QImage();
    m_capturedRect = QRectF();
}

CanvasWindowTransitionView* CanvasWindowTransitions::transitionView() const
{
    return m_transitionView.data();
}

bool CanvasWindowTransitions::hasZoomImage() const
{
    return m_transitionView && m_transitionView->hasZoomImage();
}

bool CanvasWindowTransitions::isAnimating() const
{
    return m_animation != nullptr;
}

void CanvasWindowTransitions::perform(Step step, QScreen* screen)
{
    switch (step) {
    case Step::PlaceOverlay:
        return _placeOverlay(screen);
    case Step::Show:
        return _show();
    case Step::ZoomImage:
        return _zoomImage();
    case Step::ShowAnimation:
        // Performed as a single step, the animation jumps to its last frame; the running animation
        // calls the same method with its own progress.
        return _showAnimation(1);
    case Step::ShowFinished:
        return _showFinished();
    case Step::ScaleIn:
        return _scaleIn();
    case Step::Hide:
        return _hide();
    case Step::HideFade:
        return _hideFade(1);
    case Step::HideFinished:
        return _hideFinished();
    }
}

void CanvasWindowTransitions::_placeOverlay(QScreen* screen)
{
    CanvasWindow* window = m_controller.canvasWindow();
    if (!m_controller.windowIsOverlay() || !window || !screen)
        return;
    const QRect screenFrame = screen->geometry();
    const std::optional<QSizeF> remembered = OverlayPanelGeometry::rememberedSize(*m_controller.m_defaults,
        ScreenGeometry::CGDirectDisplayID(screen));
    const QRectF panel = OverlayPanelGeometry::panelFrame(QRectF(screenFrame), QRectF(screen->availableGeometry()), remembered);

    window->setFrame(screenFrame);
    // The window may still be hidden, when Qt resizes its views only once it
    // shows; the root is set to the screen's size now so that the panel's
    // frame, measured from the root's bottom, is right already.
    if (CanvasWindowRootView* root = m_controller.chrome()->rootView())
        root->setFrame(QRectF(QPointF(), QSizeF(screenFrame.size())));
    m_controller.chrome()->setPanelFrame(panel);
}

CanvasWindowTransitionView* CanvasWindowTransitions::_ensureTransitionView()
{
    CanvasWindowRootView* root = m_controller.chrome()->rootView();
    if (!root)
        return nullptr;
    // The view belongs to one root. When the root has changed, or took the view with it, a new
    // view is made; deleting a null pointer does nothing.
    if (!m_transitionView || m_transitionView->parentWidget() != root) {
        delete m_transitionView.data();
        m_transitionView = new CanvasWindowTransitionView(root);
        // The fade multiplies this alpha: a shroud alpha of 0.5 darkens the screen by 0.25, and 1
        // gives the full half-black.
        m_transitionView->setShroudColor(QColor::fromRgbF(0, 0, 0, 0.5f));
    }
    m_transitionView->setGeometry(root->rect());
    // Raised at each use, because views added to the root since the last transition would
    // otherwise lie above it.
    m_transitionView->raise();
    return m_transitionView;
}

void CanvasWindowTransitions::_setPanelViewsVisible(bool visible)
{
    // These are the views the picture stands in for, so they are hidden while it shows. The casts
    // give the list one element type, and views the chrome does not have are skipped.
    for (QWidget* view : { static_cast<QWidget*>(m_controller.chrome()->shroudView()), static_cast<QWidget*>(m_controller.chrome()->shadowView()),
             static_cast<QWidget*>(m_controller.chrome()->contentView()) }) {
        if (view)
            view->setVisible(visible);
    }
}

void CanvasWindowTransitions::_takePanelPicture()
{
    CanvasWindowRootView* root = m_controller.chrome()->rootView();
    ShadowView* shadow = m_controller.chrome()->shadowView();
    ContentView* content = m_controller.chrome()->contentView();
    if (!root || !shadow || !content || !m_transitionView)
        return;
    // Layout is settled before anything is measured or painted; otherwise the picture could show
    // the panel at an earlier size.
    PendingResizeEvents::send(m_controller.canvasWindow());
    root->layoutIfNeeded();
    if (CanvasView* canvasView = m_controller.canvasView())
        canvasView->layoutNow();

    const QRectF panelFrame = widgetFrame(content, root);
    const QRect shadowRect(shadow->mapTo(root, QPoint(0, 0)), shadow->size());
    const QRect contentRect(content->mapTo(root, QPoint(0, 0)), content->size());
    // The shadow reaches beyond the panel, so the picture covers both rectangles.
    const QRect pictureRect = shadowRect.united(contentRect);
    const double ratio = root->devicePixelRatioF();
    // Rounded up to whole device pixels so that the last column and row are not cut: 301 points at
    // a ratio of 1.5 are 451.5 pixels, which become 452.
    QPixmap picture(QSize(int(std::ceil(pictureRect.width() * ratio)), int(std::ceil(pictureRect.height() * ratio))));
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        // The shadow goes first, with the panel over it. Each is offset by its distance from the
        // picture's corner: with the shadow at (80, 80) and the panel at (100, 90), the panel is
        // painted at (20, 10). DrawChildren alone leaves out the window background, which would
        // fill the transparent surroundings.
        shadow->render(&painter, shadowRect.topLeft() - pictureRect.topLeft(), QRegion(), QWidget::DrawChildren);
        content->render(&painter, contentRect.topLeft() - pictureRect.topLeft(), QRegion(), QWidget::DrawChildren);
    }
    m_panelFrame = panelFrame;
    m_transitionView->setPanelPicture(picture, QRectF(pictureRect), panelFrame);
}

void CanvasWindowTransitions::_show()
{
    // A show during a hide keeps the window up; during a show it starts over.
    cancelAnimation();
    ScrollView* scrollView = m_controller.chrome()->canvasScrollView();
    // A cancelled show may have left the scroll view hidden by _zoomImage(), and cancelling does
    // not bring it back.
    if (scrollView)
        scrollView->show();
    if (CanvasBottomView* bottom = m_controller.chrome()->bottomView())
        bottom->show();
    // An image left from an interrupted flight would make hasZoomImage() true below and keep the
    // panel from growing in.
    if (m_transitionView)
        m_transitionView->setZoomImage(QImage());
    m_scalingIn = false;

    CanvasWindow* window = m_controller.canvasWindow();
    if (!window)
        return;
    // Painting is held back while views are shown, measured and hidden again, so that none of
    // these states reaches the screen.
    window->setUpdatesEnabled(false);
    if (!m_controller.windowIsOverlay()) {
        window->setUpdatesEnabled(true);
        return;
    }

    CanvasWindowTransitionView* transition = _ensureTransitionView();
    _setPanelViewsVisible(true);
    // Runs before the picture is taken: it hides the scroll view, which leaves the canvas out of
    // the picture while the flying image stands for it.
    _zoomImage();
    _takePanelPicture();
    _setPanelViewsVisible(false);
    if (transition) {
        transition->setShroudAlpha(0);
        transition->setPanelAlpha(0);
        transition->show();
    }
    window->setUpdatesEnabled(true);

    // Either the image flies or the panel grows, not both. _scaleIn() reads the panel frame that
    // _takePanelPicture() has just stored.
    if (!hasZoomImage())
        _scaleIn();
    _runAnimation([this](double progress) { _showAnimation(progress); }, [this] { _showFinished(); });
}

void CanvasWindowTransitions::_zoomImage()
{
    // Without a capture nothing is hidden or changed, and _show() then lets the panel grow
    // instead.
    if (m_capturedImage.isNull() || !m_transitionView)
        return;
    CanvasWindowRootView* root = m_controller.chrome()->rootView();
    ScrollView* scrollView = m_controller.chrome()->canvasScrollView();
    if (!root)
        return;
    if (scrollView) {
        scrollView->tile();
        scrollView->hide();
    }
    // From global coordinates to the root's: the root covers the window,
    // whose top-left corner is where Qt placed it on the virtual desktop.
    const QRectF virtualDesktopRect = ScreenGeometry::convertRectToVirtualDesktop(m_capturedRect);
    // The root's own top-left corner on the virtual desktop. With the root at (1440, 0), a capture
    // at (1540, 200) starts at (100, 200) in the root.
    const QPointF rootOrigin = m_controller.canvasWindow()
        ? QPointF(m_controller.canvasWindow()->geometry().topLeft()) + QPointF(root->mapTo(m_controller.canvasWindow(), QPoint(0, 0)))
        : QPointF();
    m_zoomImageStartRect = virtualDesktopRect.translated(-rootOrigin);
    m_transitionView->setZoomImage(m_capturedImage);
    m_transitionView->setZoomImageFrame(m_zoomImageStartRect);
    CanvasView* canvasView = m_controller.canvasView();
    // The whole canvas view, including parts scrolled out of sight. Without a canvas the target
    // equals the start, so the image stays where it is.
    m_zoomTargetRect = canvasView ? QRectF(QPointF(canvasView->mapTo(root, QPoint(0, 0))), QSizeF(canvasView->size()))
                                  : m_zoomImageStartRect;
}

void CanvasWindowTransitions::_showAnimation(double progress)
{
    if (!m_transitionView)
        return;
    // The flight shares this curve with the fades, so the image arrives just as the panel reaches
    // full opacity. Growing uses its own ease-out curve on the same linear progress.
    const double fade = DefaultTimingCurve().valueForProgress(progress);
    m_transitionView->setShroudAlpha(fade);
    m_transitionView->setPanelAlpha(fade);
    if (m_transitionView->hasZoomImage())
        m_transitionView->setZoomImageFrame(interpolated(m_zoomImageStartRect, m_zoomTargetRect, fade));
    if (m_scalingIn) {
        const double scale = EaseOutTimingCurve().valueForProgress(progress);
        m_transitionView->setCurrentPanelFrame(interpolated(OverlayPanelGeometry::halfSizeFrame(m_panelFrame), m_panelFrame, scale));
    }
}

void CanvasWindowTransitions::_showFinished()
{
    CanvasWindow* window = m_controller.canvasWindow();
    // Updates are off while the real views replace the picture, so the exchange appears in one
    // repaint.
    if (window)
        window->setUpdatesEnabled(false);
    _setPanelViewsVisible(true);
    if (ScrollView* scrollView = m_controller.chrome()->canvasScrollView())
        scrollView->show();
    if (m_transitionView) {
        m_transitionView->hide();
        m_transitionView->setZoomImage(QImage());
        m_transitionView->setPanelPicture(QPixmap(), QRectF(), QRectF());
    }
    m_scalingIn = false;
    // The capture flies in once; a later show without a new one scales the panel in.
    forgetCapturedImage();
    if (window)
        window->setUpdatesEnabled(true);
    // Told last, when the real views are back and the window paints again.
    for (Tool* tool : m_controller.toolbox()->allTools())
        tool->canvasWindowDidAppear();
}

void CanvasWindowTransitions::_scaleIn()
{
    // The flag makes each following frame scale the picture. The half-size frame is set here as
    // well, so that the first paint does not show the panel at full size.
    m_scalingIn = true;
    if (m_transitionView)
        m_transitionView->setCurrentPanelFrame(OverlayPanelGeometry::halfSizeFrame(m_panelFrame));
}

void CanvasWindowTransitions::_hide()
{
    CanvasWindow* window = m_controller.canvasWindow();
    if (!window)
        return;
    // Finishing a show runs _showFinished(), which restores the real views for the picture taken
    // below. Finishing an earlier hide orders the window out, and the check that follows covers
    // that case.
    if (isAnimating())
        finishAnimation();
    if (!m_controller.windowIsOverlay() || !window->isVisible()) {
        _hideFinished();
        return;
    }
    CanvasWindowTransitionView* transition = _ensureTransitionView();
    if (!transition) {
        _hideFinished();
        return;
    }
    _takePanelPicture();
    // The picture starts at full strength and is shown before the real views go, so the change to
    // it is not seen.
    transition->setShroudAlpha(1);
    transition->setPanelAlpha(1);
    transition->show();
    _setPanelViewsVisible(false);
    _runAnimation([this](double progress) { _hideFade(progress); }, [this] { _hideFinished(); });
}

void CanvasWindowTransitions::_hideFade(double progress)
{
    if (!m_transitionView)
        return;
    // Runs opposite to the show: a curve value of 0.4 leaves both alphas at 0.6.
    const double fade = 1 - DefaultTimingCurve().valueForProgress(progress);
    m_transitionView->setShroudAlpha(fade);
    m_transitionView->setPanelAlpha(fade);
    const double scale = EaseInTimingCurve().valueForProgress(progress);
    m_transitionView->setCurrentPanelFrame(interpolated(m_panelFrame, OverlayPanelGeometry::halfSizeFrame(m_panelFrame), scale));
}

void CanvasWindowTransitions::_hideFinished()
{
    // The window goes first; restoring the panel views before that would flash them at full
    // opacity after the fade. They are made visible again for the next show.
    if (CanvasWindow* window = m_controller.canvasWindow())
        window->orderOut();
    if (m_transitionView) {
        m_transitionView->hide();
        m_transitionView->setZoomImage(QImage());
        m_transitionView->setPanelPicture(QPixmap(), QRectF(), QRectF());
    }
    _setPanelViewsVisible(true);
}

// Expects no animation to be running, since it replaces the stored completion and animation:
// _show() cancels and _hide() finishes beforehand. Progress is linear, and the timing curves are
// applied in the bodies.
void CanvasWindowTransitions::_runAnimation(std::function<void(double)> body, std::function<void()> completion)
{
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(durationMilliseconds);
    connect(animation, &QVariantAnimation::valueChanged, this,
        [body = std::move(body)](const QVariant& value) { body(value.toDouble()); });
    m_completion = std::move(completion);
    connect(animation, &QVariantAnimation::finished, this, [this, animation] {
        // An animation that was finished early, cancelled or replaced is no longer the current one
        // and must not run the completion that is stored now.
        if (m_animation != animation)
            return;
        m_animation = nullptr;
        animation->deleteLater();
        // Taken out of the member before it is called, so it runs once and may itself start an
        // animation with a new completion.
        if (auto done = std::exchange(m_completion, nullptr))
            done();
    });
    m_animation = animation;
    animation->start();
}

// Skips the remaining frames, including the last one. That is enough because both completions set
// the final state of the views themselves.
void CanvasWindowTransitions::finishAnimation()
{
    QVariantAnimation* animation = m_animation;
    if (!animation)
        return;
    m_animation = nullptr;
    animation->stop();
    animation->deleteLater();
    if (auto done = std::exchange(m_completion, nullptr))
        done();
}

void CanvasWindowTransitions::cancelAnimation()
{
    QVariantAnimation* animation = m_animation;
    // Dropped even when nothing is running, so no old completion remains for a later animation.
    m_completion = nullptr;
    if (!animation)
        return;
    m_animation = nullptr;
    animation->stop();
    animation->deleteLater();
    if (m_transitionView)
        m_transitionView->hide();
    // The real views were hidden for the animation and no completion will bring them back.
    _setPanelViewsVisible(true);
}

void CanvasWindowTransitions::windowWillBeReplaced()
{
    // Cancelled before the view is deleted, so no further frames are drawn for it. The next
    // overlay transition makes a new view in the root of that time.
    cancelAnimation();
    delete m_transitionView.data();
    m_transitionView = nullptr;
}

} // namespace tarvel
