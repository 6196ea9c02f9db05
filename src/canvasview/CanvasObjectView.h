#pragma once

#include "canvasview/EdgeInsets.h"
#include "canvasview/MeasurementLabelOwner.h"

#include <QCursor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QInputEvent;
class QMouseEvent;
class QPainter;

namespace tarvel {

class CanvasObject;
class CanvasView;

// The view of one canvas object on the canvas view: it says where it goes
// (rectForCanvasLayout in canvas pixels, paddingForCanvasLayout in points),
// how it stacks (canvasOrder), which label, cursor and resize knobs it has,
// and it runs the mouse gesture on itself: a press selects the object
// through the canvas view's delegate, a drag moves it by whole canvas pixels
// (shift keeps the move to one axis), option-dragging drags a duplicate and
// the space bar switches a gesture into move mode.
//
// Object views are painted items of the canvas view, not widgets: the canvas
// view places them (frame, in its own coordinates), paints them in stacking
// order, hit-tests them and routes their gestures' events to them. Events
// and points reaching a view are in the canvas view's coordinates and canvas
// points; a view never computes the magnification itself. Its label (a
// child widget of the canvas view) holds it weakly as its owner.
class CanvasObjectView : public QObject, public MeasurementLabelOwner {
    Q_OBJECT

public:
    explicit CanvasObjectView(QObject* parent = nullptr);
    ~CanvasObjectView() override;

    // The object shown; null for a resize knob.
    const std::shared_ptr<CanvasObject>& canvasObject() const { return m_canvasObject; }

    // True while a tool creates the object; kinds react to changes.
    bool isNewborn() const { return m_newborn; }
    void setNewborn(bool newborn);
    // True while the space bar is held during a gesture.
    bool isInMoveMode() const { return m_inMoveMode; }
    QPointF pointWhenEnteredMoveMode() const { return m_pointWhenEnteredMoveMode; }
    QRectF canvasObjectRectWhenEnteredMoveMode() const { return m_canvasObjectRectWhenEnteredMoveMode; }

    // The canvas view this view was added to, or null.
    CanvasView* canvasView() const;

    // The preferences changed (colours); sent by the controller.
    virtual void preferencesDidChange();

    // A press on the view: a left press, or the second press of a double
    // click (QEvent::MouseButtonDblClick), in canvas view coordinates. False
    // when the view leaves the press to the canvas view (and so the tool).
    virtual bool mouseDown(QMouseEvent* event);

    // Starts a gesture on this view with the press: the gesture's drags,
    // keys, modifier changes and release then reach the view through the
    // canvas view until the release. Returns at once; completion runs when
    // the gesture is over.
    void trackWithEvent(QMouseEvent* event, bool newborn, std::function<void()> completion = {});
    // Between the start of a gesture and its end.
    bool isTracking() const { return m_tracking; }

    // The gesture's steps, with the rounded canvas point of the event; the
    // base moves the object. Tools that drive a gesture themselves (line,
    // grapple) call start and end directly.
    virtual void startTrackingWithEvent(QMouseEvent* event, QPointF point);
    virtual void continueTrackingWithEvent(QMouseEvent* event, QPointF point);
    // Move mode switched on or off (the space bar); event is the key event
    // or the release that ended move mode.
    virtual void switchTrackingWithEvent(QInputEvent* event, QPointF point);
    virtual void endTrackingWithEvent(QMouseEvent* event, QPointF point);

    // Higher values stack above lower ones.
    virtual int canvasOrder() const { return 0; }
    MeasurementLabelStyle measurementLabelStyle() const override { return MeasurementLabelStyle::None; }
    // The object's rect; the zero rectangle without an object.
    QRectF measuredRect() const override;
    virtual bool isMeasurementLabelHidden() const { return true; }
    // None: the selected tool's cursor is used.
    virtual std::optional<QCursor> cursor() const { return std::nullopt; }
    // The edge numbers of the knobs shown while the object is selected.
    virtual std::vector<int> resizeKnobEdges() const { return {}; }
    // In canvas pixels; infinite extents stand for a line across the canvas.
    virtual QRectF rectForCanvasLayout() const { return QRectF(); }
    virtual EdgeInsets paddingForCanvasLayout() const { return EdgeInsets::zero(); }

    // Where the canvas view's layout placed the view, in its coordinates.
    QRectF frame() const { return m_frame; }
    // (0, 0) and the frame's size.
    QRectF bounds() const { return QRectF(QPointF(), m_frame.size()); }
    void setFrame(const QRectF& frame);
    // How far beyond its frame the view paints (shadows). Presses there are
    // not the view's.
    virtual EdgeInsets drawingOutsets() const { return EdgeInsets::zero(); }
    // Device pixels per point of the canvas view (1 before it is added).
    double contentScaleFactor() const;
    // Asks the canvas view to repaint the view's area.
    void setNeedsDisplay();

    // Paints the view; the painter is in the canvas view's coordinates and
    // clipped to dirtyRect there.
    virtual void paint(QPainter& painter, const QRectF& dirtyRect);

protected:
    void setCanvasObject(std::shared_ptr<CanvasObject> object);

    // Places the view's parts inside bounds(); runs after every change of
    // the frame or of the scale factor.
    virtual void layoutSubviews() { }
    virtual void newbornDidChange() { }
    // The view was added to a canvas view or removed from it.
    virtual void canvasViewDidChange() { }
    // Repaints part of the view (bounds coordinates).
    void setNeedsDisplayInRect(const QRectF& boundsRect);
    // The gesture loop: starts with the press, feeds otherEvents, then the
    // events the canvas view routes, until the release; completion runs at
    // the end (also when the gesture stops for a duplicate).
    void _trackWithStartEvent(QMouseEvent* startEvent, const std::vector<QMouseEvent*>& otherEvents, bool newborn,
        std::function<void()> completion);

private:
    friend class CanvasView;

    void _setCanvasView(CanvasView* canvasView);
    void _scaleFactorMayHaveChanged();
    // One event of the gesture; true stops the gesture.
    bool _handleTrackingEvent(QInputEvent* event);
    void _finishGesture();
    void _pressGestureDidEnd();
    void _forgetDuplicate();
    QRectF _objectRect() const;

    std::shared_ptr<CanvasObject> m_canvasObject;
    QPointer<CanvasView> m_canvasView;
    // The canvas view of the running gesture; it stays when the view is
    // removed from it during the gesture.
    QPointer<CanvasView> m_gestureCanvasView;
    QRectF m_frame;
    double m_layoutScaleFactor = 0;

    bool m_newborn = false;
    bool m_inMoveMode = false;
    QPointF m_pointWhenEnteredMoveMode;
    QRectF m_canvasObjectRectWhenEnteredMoveMode;
    QPointF m_moveTrackingOriginPoint;
    QPointF m_moveTrackingMousePoint;
    int m_moveConstraintState = 0;

    bool m_tracking = false;
    QPointF m_trackingPoint;
    std::unique_ptr<QMouseEvent> m_lastDragEvent;
    std::function<void()> m_trackingCompletion;
    std::unique_ptr<QMouseEvent> m_duplicateMouseDownEvent;
    std::unique_ptr<QMouseEvent> m_duplicateMouseDragEvent;
    QPointer<CanvasObjectView> m_duplicateObjectView;
};

} // namespace tarvel
