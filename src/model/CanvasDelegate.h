#pragma once

#include <memory>

namespace tarvel {

class Canvas;
class CanvasObject;

// The one owner told of every change of a canvas (the canvas window
// controller). The canvas holds its delegate weakly: once the delegate
// object is destroyed the canvas reads it as null, without the delegate
// having to unregister.
class CanvasDelegate {
public:
    CanvasDelegate();
    CanvasDelegate(const CanvasDelegate&);
    CanvasDelegate& operator=(const CanvasDelegate&);
    virtual ~CanvasDelegate();

    // After a group's hidden state changed, after the per-object calls the
    // change caused.
    virtual void canvasDidChangeHiddenGroupNames(Canvas& canvas) = 0;
    // After an object joined a group that is not hidden, and for every
    // object of a group that is shown again.
    virtual void canvasDidAddObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) = 0;
    // After an object's outermost change bracket closed, and after undo or
    // redo restored an object; also for objects of hidden groups.
    virtual void canvasDidUpdateObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) = 0;
    // After an object left a group that is not hidden, and for every object
    // of a group that is being hidden.
    virtual void canvasDidRemoveObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) = 0;
    virtual void canvasDidSelectObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) = 0;
    // Also when a selected object is removed from the canvas.
    virtual void canvasDidUnselectObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) = 0;

private:
    friend class Canvas;
    // Lives exactly as long as this delegate; the canvas keeps a weak_ptr.
    std::shared_ptr<int> m_lifetime;
};

} // namespace tarvel
