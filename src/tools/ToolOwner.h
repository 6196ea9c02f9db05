#pragma once

class QMouseEvent;

namespace tarvel {

class Canvas;
class CanvasObject;
class CanvasObjectView;
class CanvasView;
class Tool;

// What the tools need of the canvas window controller, which owns the
// toolbox and outlives every tool.
class ToolOwner {
public:
    virtual ~ToolOwner() = default;

    // The document the tools add objects to, remove them from and unselect in.
    virtual Canvas* canvas() const = 0;
    // Converts events and the mouse location to canvas points; the hand tool
    // scrolls its enclosing scroll area.
    virtual CanvasView* canvasView() const = 0;
    // The object's view, or null for a null object or one without a view. The
    // view exists as soon as the canvas's addCanvasObject() has returned.
    virtual CanvasObjectView* viewForCanvasObject(const CanvasObject* object) const = 0;
    // +1 zooms in one level, -1 out, about the event's canvas point (the
    // visible centre when event is null).
    virtual void zoomWithDirection(int direction, QMouseEvent* event) = 0;
    virtual bool isToolSelected(const Tool* tool) const = 0;
};

} // namespace tarvel
