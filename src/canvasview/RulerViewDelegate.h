#pragma once

#include "canvasview/WeakLink.h"

class QMouseEvent;

namespace tarvel {

class RulerView;

// Told of presses in a ruler; the canvas window controller, which drags a
// new guide out of it. The ruler holds its delegate weakly.
class RulerViewDelegate : public WeakLinkTarget {
public:
    // A left-button press; the ruler ignores the answer.
    virtual bool rulerViewMouseDownWithEvent(RulerView* rulerView, QMouseEvent* event) = 0;
    // The drags and the release of a gesture begun by such a press. They
    // reach the ruler, which holds the mouse while the button is down, and
    // are handed on so that the delegate can follow the gesture.
    virtual void rulerViewMouseDraggedWithEvent(RulerView*, QMouseEvent*) { }
    virtual void rulerViewMouseUpWithEvent(RulerView*, QMouseEvent*) { }

protected:
    ~RulerViewDelegate() = default;
};

} // namespace tarvel
