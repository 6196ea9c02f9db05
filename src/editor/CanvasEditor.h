#pragma once

#include "canvasview/CanvasObjectViews.h"
#include "canvasview/CanvasView.h"
#include "canvasview/CanvasViewDelegate.h"
#include "model/CanvasDelegate.h"
#include "tools/MagnificationManager.h"
#include "tools/ToolOwner.h"
#include "tools/Toolbox.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QNativeGestureEvent;

namespace tarvel {

class Pasteboard;
class ResizeKnobView;
class RulerView;
class Screenshot;

// The editing of one canvas: it owns the canvas of the shown capture, its
// canvas view, one object view per visible object and the resize knobs of
// the selection, and keeps the selection and the selected edge. Every
// change the canvas reports becomes the matching change of the views, the
// canvas view's mouse events go to the selected tool of the toolbox, and
// the tools find the canvas, its view and the object views here. The window
// places the canvas view and runs the commands through it. Main thread only.
class CanvasEditor final : public QObject, public CanvasDelegate, public CanvasViewDelegate, public ToolOwner {
    Q_OBJECT

public:
    // What selectedObject() stands for.
    enum class Selection { None, Single, Multiple };

    // The tools' settings are kept in defaults, which must outlive the editor.
    explicit CanvasEditor(UserDefaults& defaults, QObject* parent = nullptr);
    ~CanvasEditor() override;

    Toolbox& toolbox() const { return *m_toolbox; }
    MagnificationManager& magnificationManager() const { return *m_magnificationManager; }

    // Starts editing a new canvas of the screenshot (which may be null for a
    // capture that cannot be read) filled from its stored dictionary, with a
    // new canvas view the caller places; every tool forgets what it held.
    void editScreenshot(std::shared_ptr<const Screenshot> screenshot, const QVariantMap& dictionary);
    // Edits nothing: no canvas, no canvas view.
    void closeCanvas();

    const std::shared_ptr<Canvas>& sharedCanvas() const { return m_canvas; }
    // The single selected object, or null with none or several (selection()
    // tells which).
    std::shared_ptr<CanvasObject> selectedObject() const { return m_selectedObject; }
    Selection selection() const { return m_selection; }
    int selectedEdge() const { return m_selectedEdge; }
    // Highlights the knob of that edge on the single selected object; 0
    // clears the selected edge.
    void setSelectedEdge(int edge);
    // The knobs shown on a selected object.
    std::vector<ResizeKnobView*> knobsOfObject(const CanvasObject* object) const;
    // Tells every object view that the preferences changed.
    void preferencesDidChange();

    // Commands; false when there was nothing to act on.
    // The single selected object (the marquee under the marquee tool) as its
    // pasteboard form, else the whole screenshot as an image.
    bool copy(Pasteboard& pasteboard);
    bool undo();
    bool redo();
    // Copies of the selected objects 10 pixels right and down; the last copy
    // ends up selected.
    bool duplicateSelection();
    bool deleteSelectedObjects();
    bool areGuidesHidden() const;
    void toggleGuides();
    // Moves (or, with an edge selected, resizes) the single selected object.
    bool moveSelectionWithArrowKey(char16_t arrow, double delta);
    // Selects the edge of the single selected object that the arrow points
    // to; false for a line the arrow does not run along.
    bool selectEdgeWithArrowKey(char16_t arrow);
    // Renders the canvas view as shown; null when there is none or it is
    // too large to hold.
    QImage renderedCanvasImage() const;
    // Writes that picture as a PNG file; false with the reason when it
    // cannot.
    bool writeCanvasImage(const QString& path, QString* error) const;
    // Ends the undo step of the input event just handled.
    void closeUndoEventGroup();
    // The modifier keys changed: the cursor is re-evaluated and the tool told.
    void flagsChanged(QKeyEvent* event);
    // A press on a ruler drags out a new guide; once the gesture is over, a
    // guide left on the canvas selects the move tool.
    void dragGuideFromRuler(RulerView* ruler, QMouseEvent* event, bool vertical);

    // Pinch zooming about the canvas point under the gesture's start.
    void beginGestureWithEvent(QNativeGestureEvent* event);
    void magnifyWithEvent(QNativeGestureEvent* event);

    // CanvasDelegate.
    void canvasDidChangeHiddenGroupNames(Canvas& canvas) override;
    void canvasDidAddObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) override;
    void canvasDidUpdateObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) override;
    void canvasDidRemoveObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) override;
    void canvasDidSelectObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) override;
    void canvasDidUnselectObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) override;

    // CanvasViewDelegate.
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

    // ToolOwner.
    Canvas* canvas() const override { return m_canvas.get(); }
    CanvasView* canvasView() const override { return m_canvasView.data(); }
    CanvasObjectView* viewForCanvasObject(const CanvasObject* object) const override;
    void zoomWithDirection(int direction, QMouseEvent* event) override;
    bool isToolSelected(const Tool* tool) const override;

signals:
    void selectedObjectChanged();
    void hiddenGroupNamesChanged();
    // A newborn view finished its creation gesture.
    void newbornFinalized(tarvel::CanvasObjectView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _forgetCanvas();
    void _handleSelectedToolChanged();
    void _updateSelectedObject();
    void _removeKnobsOfObject(const QString& GUID);

    std::unique_ptr<Toolbox> m_toolbox;
    MagnificationManager* m_magnificationManager = nullptr;
    std::shared_ptr<Canvas> m_canvas;
    QPointer<CanvasView> m_canvasView;
    CanvasObjectViews m_objectViews;
    QHash<QString, std::vector<QPointer<ResizeKnobView>>> m_GUIDToResizeKnobsMap;
    std::shared_ptr<CanvasObject> m_selectedObject;
    Selection m_selection = Selection::None;
    int m_selectedEdge = 0;
    double m_liveMagnificationLevel;
    QPointF m_liveMagnificationPoint;
};

} // namespace tarvel
