#pragma once

#include <memory>

namespace tarvel {

class CanvasObject;
class CanvasObjectView;

// Makes the object view that shows a canvas object of each kind: a guide
// view for a guide, a line view for a line (grapples included), a rectangle
// view for a rectangle and a marquee view for the marquee.
class ObjectViewFactory final {
public:
    // A new view holding the object, or null for a kind without a view.
    static CanvasObjectView* viewForCanvasObject(const std::shared_ptr<CanvasObject>& object);
};

} // namespace tarvel
