/*
 * Runs the mouse gesture of one object view and keeps its layout and repainting in step with the
 * canvas view. A press goes from mouseDown to _trackWithStartEvent, which has the canvas view
 * route later events to _handleTrackingEvent; that calls the virtual start, continue, switch and
 * end steps until it returns true. _finishGesture then cleans up and runs the stored completion,
 * which for a press is _pressGestureDidEnd. The steps share the tracking point, the last drag and
 * the move mode flag. An option-drag ends this view's gesture early and replays the press and drag
 * on a duplicate.
 */
#include "canvasview/CanvasObjectView.h"

#include "canvasview/CanvasView.h"
#include "model/Canvas.h"
#include "model/CanvasObject.h"
#include "platform/ModifierState.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

namespace tarvel {

namespace {

std::unique_ptr<QMouseEvent> copied(const QMouseEvent* event)
{
    // Qt's event lives only while it is being handled, so an event needed later in the gesture has
    // to be a copy.
    return std::unique_ptr<QMouseEvent>(static_cast<QMouseEvent*>(event->clone()));
}

} // namespace

CanvasObjectView::CanvasObjectView(QObject* parent)
    : QObject(parent)
{
}

CanvasObjectView::~CanvasObjectView() = default;

QRectF CanvasObjectView::measuredRect() const
{
    return m_canvasObject ? m_canvasObject->rect() : QRectF();
}

void CanvasObjectView::setCanvasObject(std::shared_ptr<CanvasObject> object)
{
    m_canvasObject = std::move(object);
    // A view not yet added has nothing to refresh; the canvas view lays it out when it is added.
    if (auto* view = canvasView())
        view->updateCanvasObjectView(this);
}

void CanvasObjectView::setNewborn(bool newborn)
{
    if (m_newborn == newborn)
        return;
    m_newborn = newborn;
    newbornDidChange();
    // The label's visibility follows the newborn state.
    if (auto* view = canvasView())
        view->setNeedsLayout();
}

CanvasView* CanvasObjectView::canvasView() const
{
    return m_canvasView.data();
}

void CanvasObjectView::_setCanvasView(CanvasView* canvasView)
{
    if (m_canvasView == canvasView)
        return;
    m_canvasView = canvasView;
    // Removal passes null and leaves the gesture's canvas view alone, so that the gesture can
    // still convert points and report its end.
    if (canvasView)
        m_gestureCanvasView = canvasView;
    canvasViewDidChange();
}

void CanvasObjectView::preferencesDidChange()
{
}

bool CanvasObjectView::mouseDown(QMouseEvent* event)
{
    CanvasView* view = canvasView();
    if (!view || event->button() != Qt::LeftButton)
        return false;
    // Comes before shouldTrackObjectView, so a double click is reported even when the delegate
    // would refuse a gesture, and it starts none.
    if (event->type() == QEvent::MouseButtonDblClick) {
        view->objectViewDoubleClick(this);
        return true;
    }
    if (!view->shouldTrackObjectView(this))
        return false;

    view->willTrackObjectView(this);
    // The kept press also marks the gesture as an option-drag: the first mouse move looks for it.
    if (isOptionKeyDown())
        m_duplicateMouseDownEvent = copied(event);
    const QPointer<CanvasObjectView> self(this);
    _trackWithStartEvent(event, {}, false, [self] {
        if (self)
            self->_pressGestureDidEnd();
    });
    return true;
}

void CanvasObjectView::_pressGestureDidEnd()
{
    CanvasView* view = m_gestureCanvasView.data();
    if (!view)
        return _forgetDuplicate();
    // Pairs with willTrackObjectView in mouseDown. It goes to the gesture's canvas view because
    // _finishGesture may just have removed this view together with an invalid object.
    view->didTrackObjectView(this);

    const QPointer<CanvasObjectView> duplicate = m_duplicateObjectView;
    if (!duplicate || !m_duplicateMouseDownEvent || !m_duplicateMouseDragEvent)
        return _forgetDuplicate();

    // The copy takes over the gesture from the press, as if it had been
    // dragged from the start.
    view->willTrackObjectView(duplicate);
    const QPointer<CanvasObjectView> self(this);
    const QPointer<CanvasView> guardedView(view);
    // The raw event pointers are used only during this call, while the members still own them.
    // _trackWithStartEvent sets no duplicate press on the copy, so the replayed drag moves it
    // instead of duplicating once more.
    duplicate->_trackWithStartEvent(m_duplicateMouseDownEvent.get(), { m_duplicateMouseDragEvent.get() }, false,
        [self, duplicate, guardedView] {
            if (guardedView && duplicate)
                guardedView->didTrackObjectView(duplicate);
            if (self)
                self->_forgetDuplicate();
        });
}

void CanvasObjectView::_forgetDuplicate()
{
    m_duplicateMouseDownEvent.reset();
    m_duplicateMouseDragEvent.reset();
    m_duplicateObjectView = nullptr;
}

// Enters the loop without mouseDown's willTrackObjectView and didTrackObjectView calls and without
// reading the option key.
void CanvasObjectView::trackWithEvent(QMouseEvent* event, bool newborn, std::function<void()> completion)
{
    _trackWithStartEvent(event, {}, newborn, std::move(completion));
}

void CanvasObjectView::_trackWithStartEvent(QMouseEvent* startEvent, const std::vector<QMouseEvent*>& otherEvents,
    bool newborn, std::function<void()> completion)
{
    CanvasView* view = canvasView();
    // Completion runs even when no gesture can start, so a caller's cleanup is never skipped.
    if (!view) {
        if (completion)
            completion();
        return;
    }
    m_gestureCanvasView = view;
    m_tracking = true;
    m_inMoveMode = false;
    m_lastDragEvent.reset();
    m_trackingCompletion = std::move(completion);

    setNewborn(newborn);
    m_trackingPoint = view->roundedCanvasPointForEvent(startEvent);
    startTrackingWithEvent(startEvent, m_trackingPoint);

    const QPointer<CanvasObjectView> self(this);
    // The replayed events come before any routed one. A step may delete this view, hence the check
    // of self after each.
    for (QMouseEvent* event : otherEvents) {
        if (_handleTrackingEvent(event)) {
            if (self)
                _finishGesture();
            return;
        }
        if (!self)
            return;
    }
    view->beginGestureTracking(
        [self](QInputEvent* event) { return !self || self->_handleTrackingEvent(event); }, true,
        [self] {
            if (self)
                self->_finishGesture();
        });
}

bool CanvasObjectView::_handleTrackingEvent(QInputEvent* event)
{
    CanvasView* view = m_gestureCanvasView.data();
    if (!view)
        return true;

    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // Holding the key sends repeated presses; only the real press and release count.
        if (keyEvent->key() == Qt::Key_Space && !keyEvent->isAutoRepeat()) {
            const bool wantsMoveMode = event->type() == QEvent::KeyPress;
            if (wantsMoveMode != m_inMoveMode) {
                m_inMoveMode = wantsMoveMode;
                // Recorded before the switch step so that it can read them. A key release that
                // leaves move mode overwrites both values too.
                m_canvasObjectRectWhenEnteredMoveMode = _objectRect();
                m_pointWhenEnteredMoveMode = m_trackingPoint;
                switchTrackingWithEvent(keyEvent, m_trackingPoint);
            }
        }
        // Pressing or releasing shift or the space bar acts at once,
        // without waiting for the mouse to move.
        if (m_lastDragEvent) {
            // A key event has no position, so the last drag is replayed. The base step reads the
            // current modifiers, not the event's, and so sees the new state of shift.
            m_trackingPoint = view->roundedCanvasPointForEvent(m_lastDragEvent.get());
            continueTrackingWithEvent(m_lastDragEvent.get(), m_trackingPoint);
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* dragEvent = static_cast<QMouseEvent*>(event);
        if (m_duplicateMouseDownEvent) {
            // Returning true ends this view's gesture before any move, so the original stays in
            // place. Without a duplicate the kept press is dropped, and this and later drags move
            // the original.
            if (CanvasObjectView* duplicate = view->duplicateObjectView(this)) {
                m_duplicateObjectView = duplicate;
                m_duplicateMouseDragEvent = copied(dragEvent);
                return true;
            }
            m_duplicateMouseDownEvent.reset();
        }
        m_trackingPoint = view->roundedCanvasPointForEvent(dragEvent);
        continueTrackingWithEvent(dragEvent, m_trackingPoint);
        m_lastDragEvent = copied(dragEvent);
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* releaseEvent = static_cast<QMouseEvent*>(event);
        m_trackingPoint = view->roundedCanvasPointForEvent(releaseEvent);
        // Move mode is left first, so the end step runs with the flag already off.
        if (m_inMoveMode) {
            m_inMoveMode = false;
            switchTrackingWithEvent(releaseEvent, m_trackingPoint);
        }
        endTrackingWithEvent(releaseEvent, m_trackingPoint);
        return true;
    }
    default:
        return false;
    }
}

void CanvasObjectView::_finishGesture()
{
    m_tracking = false;
    m_lastDragEvent.reset();
    if (!m_duplicateObjectView) {
        // An object that came out meaningless (a rectangle without area, a
        // guide dragged off the canvas) does not stay.
        const std::shared_ptr<CanvasObject> object = m_canvasObject;
        // The local shared pointer keeps the object alive while the canvas removes it.
        if (object && !object->isValid()) {
            if (const std::shared_ptr<Canvas> canvas = object->canvas())
                canvas->removeCanvasObject(object);
        }
        setNewborn(false);
        if (CanvasView* view = m_gestureCanvasView.data())
            view->invalidateCursors();
    }
    // Taken out of the member first, because the completion may start another gesture here, which
    // stores its own, or delete this view. Nothing touches the view afterwards.
    const std::function<void()> completion = std::move(m_trackingCompletion);
    m_trackingCompletion = nullptr;
    if (completion)
        completion();
}

QRectF CanvasObjectView::_objectRect() const
{
    return m_canvasObject ? m_canvasObject->rect() : QRectF();
}

void CanvasObjectView::startTrackingWithEvent(QMouseEvent* event, QPointF)
{
    m_moveTrackingOriginPoint = m_canvasObject ? m_canvasObject->rect().topLeft() : QPointF();
    m_moveTrackingMousePoint = event->position();
    m_moveConstraintState = 0;
}

void CanvasObjectView::continueTrackingWithEvent(QMouseEvent* event, QPointF)
{
    CanvasView* view = m_gestureCanvasView.data();
    if (!view)
        return;
    // Measured from the press, not from the previous drag, so rounding never adds up over a
    // gesture.
    QPointF delta = event->position() - m_moveTrackingMousePoint;
    if (currentModifiers() & Qt::ShiftModifier) {
        // 0 is undecided, 1 keeps the move vertical, 2 horizontal. A delta of (12, 5) chooses 2
        // and drops y; a later (12, 40) still moves only along x, until a drag or key replay
        // without shift resets the choice.
        if (m_moveConstraintState == 0)
            m_moveConstraintState = std::abs(delta.x()) >= std::abs(delta.y()) ? 2 : 1;
        if (m_moveConstraintState == 1)
            delta.setX(0);
        else
            delta.setY(0);
    } else {
        m_moveConstraintState = 0;
    }
    if (!m_canvasObject)
        return;
    // At magnification 4 and scale factor 1, a delta of 9 points is 2.25 canvas pixels and moves
    // the object by 2; 10 points is 2.5 and moves it by 3.
    const QPointF pixels = view->roundedCanvasPointForPoint(delta);
    m_canvasObject->setRect(QRectF(m_moveTrackingOriginPoint + pixels, m_canvasObject->rect().size()));
}

// The base gesture is already a move, so there is nothing to switch.
void CanvasObjectView::switchTrackingWithEvent(QInputEvent*, QPointF)
{
}

void CanvasObjectView::endTrackingWithEvent(QMouseEvent*, QPointF)
{
}

void CanvasObjectView::setFrame(const QRectF& frame)
{
    // The recorded scale starts at 0 and a real one is positive, so the first call always lays
    // out, even for an empty frame.
    const double scale = contentScaleFactor();
    if (frame == m_frame && scale == m_layoutScaleFactor)
        return;
    // Repaints the area being left; the call at the end repaints the new one.
    setNeedsDisplay();
    m_frame = frame;
    m_layoutScaleFactor = scale;
    layoutSubviews();
    setNeedsDisplay();
}

void CanvasObjectView::_scaleFactorMayHaveChanged()
{
    if (contentScaleFactor() == m_layoutScaleFactor)
        return;
    m_layoutScaleFactor = contentScaleFactor();
    layoutSubviews();
    setNeedsDisplay();
}

double CanvasObjectView::contentScaleFactor() const
{
    const CanvasView* view = canvasView();
    return view ? view->backingScaleFactor() : 1.0;
}

void CanvasObjectView::setNeedsDisplay()
{
    if (CanvasView* view = canvasView())
        view->_setNeedsDisplayForObjectView(this);
}

void CanvasObjectView::setNeedsDisplayInRect(const QRectF& boundsRect)
{
    // For a frame at (30, 40), a part at (2, 3) is repainted at (32, 43).
    if (CanvasView* view = canvasView())
        view->_setNeedsDisplayInRect(boundsRect.translated(m_frame.topLeft()));
}

void CanvasObjectView::paint(QPainter&, const QRectF&)
{
}

} // namespace tarvel
