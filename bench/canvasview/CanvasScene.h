#pragma once

// What the canvas demo and the canvas benchmarks share: a screenshot that
// looks like a desktop application, drawn in code, and a small stand-in for
// the canvas window controller that keeps one view per canvas object,
// knobs on the selection, and lets presses select and move objects.

#include "canvasview/CanvasViewDelegate.h"
#include "model/CanvasDelegate.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace tarvel {

class Canvas;
class CanvasObject;
class CanvasObjectView;
class CanvasView;
class ResizeKnobView;

namespace scene {

// Windows, sidebars, buttons, text and fields, repeated to fill the size.
QImage makeApplicationScreenshot(int width, int height);

class SceneController final : public CanvasDelegate, public CanvasViewDelegate {
public:
    CanvasView* canvasView = nullptr;

    CanvasObjectView* viewFor(const std::shared_ptr<CanvasObject>& object) const;
    const std::vector<QPointer<ResizeKnobView>>& knobsFor(const std::shared_ptr<CanvasObject>& object) const;

    void canvasDidChangeHiddenGroupNames(Canvas& canvas) override;
    void canvasDidAddObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) override;
    void canvasDidUpdateObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) override;
    void canvasDidRemoveObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) override;
    void canvasDidSelectObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) override;
    void canvasDidUnselectObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) override;

    std::optional<QCursor> cursorForCanvasView(CanvasView* canvasView) override;
    CanvasObjectView* canvasViewDuplicateObjectView(CanvasView* canvasView, CanvasObjectView* objectView) override;
    void canvasViewObjectViewDoubleClick(CanvasView* canvasView, CanvasObjectView* objectView) override;
    void canvasViewDidFinalizeNewbornWithView(CanvasView* canvasView, CanvasObjectView* objectView) override;
    bool canvasViewShouldTrackObjectView(CanvasView* canvasView, CanvasObjectView* objectView) override;
    void canvasViewWillTrackObjectView(CanvasView* canvasView, CanvasObjectView* objectView) override;
    void canvasViewDidTrackObjectView(CanvasView* canvasView, CanvasObjectView* objectView) override;
    void canvasViewMouseMovedWithEvent(CanvasView* canvasView, QMouseEvent* event) override;
    void canvasViewMouseExitedWithEvent(CanvasView* canvasView, QEvent* event) override;
    bool canvasViewMouseDownWithEvent(CanvasView* canvasView, QMouseEvent* event) override;
    void canvasViewMouseDraggedWithEvent(CanvasView* canvasView, QMouseEvent* event) override;
    void canvasViewMouseUpWithEvent(CanvasView* canvasView, QMouseEvent* event) override;

private:
    std::map<QString, QPointer<CanvasObjectView>> m_views;
    std::map<QString, std::vector<QPointer<ResizeKnobView>>> m_knobs;
};

} // namespace scene
} // namespace tarvel
