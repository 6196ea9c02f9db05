#pragma once

#include "canvasview/WeakLink.h"

#include <QCursor>

#include <optional>

class QEvent;
class QMouseEvent;

namespace tarvel {

class CanvasObjectView;
class CanvasView;

// The one owner of a canvas view (the canvas window controller), told of its
// mouse events and asked about the object views' gestures. The view holds
// its delegate through a WeakLink, so a delegate that goes away reads as
// null without unregistering. Mouse events carry positions in the canvas
// view's own coordinates.
class CanvasViewDelegate : public WeakLinkTarget {
public:
    virtual ~CanvasViewDelegate() = default;

    // The cursor over the view where no trackable object view has one of its
    // own (the selected tool's); none leaves the arrow.
    virtual std::optional<QCursor> cursorForCanvasView(CanvasView* canvasView) = 0;
    // The first drag of an option-press on an object view: the view of a new
    // copy, which is dragged instead, or null to keep moving the original.
    virtual CanvasObjectView* canvasViewDuplicateObjectView(CanvasView* canvasView, CanvasObjectView* objectView) = 0;
    virtual void canvasViewObjectViewDoubleClick(CanvasView* canvasView, CanvasObjectView* objectView) = 0;
    // A newborn view finished its creation gesture.
    virtual void canvasViewDidFinalizeNewbornWithView(CanvasView* canvasView, CanvasObjectView* objectView) = 0;
    // Asked for every press on an object view, every cursor update and every
    // hit test; false lets the press reach the canvas view and the tool.
    virtual bool canvasViewShouldTrackObjectView(CanvasView* canvasView, CanvasObjectView* objectView) = 0;
    virtual void canvasViewWillTrackObjectView(CanvasView* canvasView, CanvasObjectView* objectView) = 0;
    virtual void canvasViewDidTrackObjectView(CanvasView* canvasView, CanvasObjectView* objectView) = 0;
    // The mouse moved over the view with no button held.
    virtual void canvasViewMouseMovedWithEvent(CanvasView* canvasView, QMouseEvent* event) = 0;
    virtual void canvasViewMouseExitedWithEvent(CanvasView* canvasView, QEvent* event) = 0;
    // A left press on the empty canvas; true makes the view send the drags
    // and the release of that gesture.
    virtual bool canvasViewMouseDownWithEvent(CanvasView* canvasView, QMouseEvent* event) = 0;
    virtual void canvasViewMouseDraggedWithEvent(CanvasView* canvasView, QMouseEvent* event) = 0;
    virtual void canvasViewMouseUpWithEvent(CanvasView* canvasView, QMouseEvent* event) = 0;
};

} // namespace tarvel
