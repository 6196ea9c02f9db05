#pragma once

#include "canvasview/WeakLink.h"

namespace tarvel {

class WindowResizerKnob;

// Told of a drag of the overlay panel's resize knob.
class WindowResizerKnobDelegate : public WeakLinkTarget {
public:
    virtual void windowResizerKnobWillStartDrag(WindowResizerKnob* knob) = 0;
    // The movement since the press, in whole points, in screen coordinates
    // whose y grows upward: dragging down gives a negative deltaY.
    virtual void windowResizerKnobDidDrag(WindowResizerKnob* knob, double deltaX, double deltaY) = 0;
    virtual void windowResizerKnobWillEndDrag(WindowResizerKnob* knob) = 0;

protected:
    ~WindowResizerKnobDelegate() = default;
};

} // namespace tarvel
