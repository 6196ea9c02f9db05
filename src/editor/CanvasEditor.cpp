/*
 * Keeps the views, resize knobs and selection in step with one canvas and passes the canvas view's
 * mouse events to the selected tool. Opening a screenshot drops the state of the previous canvas,
 * fills a new one and then builds the view on it. After that, commands and tools change the
 * canvas, and the canvas reports back through the delegate methods, which add, update or remove
 * views and knobs; code that adds an object can therefore look up its view right afterwards. The
 * cached selection is rebuilt from the canvas on each select or unselect report.
 */
#include "editor/CanvasEditor.h"

#include "analysis/Screenshot.h"
#include "canvasview/CanvasObjectView.h"
#include "canvasview/CanvasView.h"
#include "canvasview/ResizeKnobView.h"
#include "canvasview/RulerView.h"
#include "model/Canvas.h"
#include "model/Guide.h"
#include "model/Line.h"
#include "model/Marquee.h"
#include "model/Rectangle.h"
#include "platform/Pasteboard.h"
#include "platform/UndoManager.h"
#include "tools/GrappleTool.h"
#include "tools/MarqueeTool.h"
#include "tools/MoveTool.h"
#include "tools/ObjectViewTrackingRule.h"
#include "editor/SelectionArrowKeys.h"

#include <QNativeGestureEvent>
#include <QPainter>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace tarvel {

namespace {

// Rendering more than this for an export would need more memory than a
// canvas view is ever worth.
constexpr qint64 maximumExportBytes = qint64(1) << 30;

} // namespace

// The live magnification starts as NaN, which magnifyWithEvent takes to mean that no pinch is in
// progress.
CanvasEditor::CanvasEditor(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_toolbox(std::make_unique<Toolbox>(defaults))
    , m_magnificationManager(new MagnificationManager(this))
    , m_liveMagnificationLevel(std::numeric_limits<double>::quiet_NaN())
{
    // Every kind registers itself under its group name when first touched;
    // stored canvases name them before any is made here.
    (void)Line::groupName();
    (void)Guide::groupName();
    (void)Marquee::groupName();
    (void)Rectangle::groupName();

    for (Tool* tool : m_toolbox->allTools())
        tool->setOwner(this);
    connect(m_toolbox.get(), &Toolbox::selectedToolChanged, this, &CanvasEditor::_handleSelectedToolChanged);
}

CanvasEditor::~CanvasEditor()
{
    // The tools hold canvas objects; they let go before the canvas does.
    for (Tool* tool : m_toolbox->allTools())
        tool->reset();
    // The event filter goes first, so that deleting the view cannot call back into a
    // half-destroyed editor. A view with a parent is left for that parent to delete.
    if (m_canvasView) {
        m_canvasView->removeEventFilter(this);
        if (!m_canvasView->parentWidget())
            delete m_canvasView.data();
    }
}

// Clears all that refers to the current canvas but leaves m_canvas itself, which both callers
// replace or reset right after. No signal is sent from here; the callers emit
// selectedObjectChanged once the new state is complete.
void CanvasEditor::_forgetCanvas()
{
    m_objectViews.setCanvasView(nullptr);
    // The map holds QPointers, so clearing it deletes no knob.
    m_GUIDToResizeKnobsMap.clear();
    m_selectedEdge = 0;
    m_selectedObject = nullptr;
    m_selection = Selection::None;
    for (Tool* tool : m_toolbox->allTools())
        tool->reset();
    // The deletion is deferred, so a call that comes from one of the view's own event handlers
    // does not destroy the view beneath that handler.
    if (CanvasView* old = m_canvasView) {
        old->removeEventFilter(this);
        // A view nobody placed is the editor's to delete; a placed one goes
        // with its place.
        if (!old->parentWidget())
            old->deleteLater();
    }
    // The old view can outlive this call, so the QPointer would go on leading to it if it were not
    // cleared by hand.
    m_canvasView = nullptr;
}

void CanvasEditor::editScreenshot(std::shared_ptr<const Screenshot> screenshot, const QVariantMap& dictionary)
{
    _forgetCanvas();
    m_canvas = Canvas::create(this);
    // The canvas view takes its picture of the screenshot when it is made,
    // so the canvas is filled first; the objects it read then get their
    // views as soon as the view exists.
    m_canvas->setupWithScreenshot(std::move(screenshot), dictionary);
    auto* view = new CanvasView(QRectF(), m_canvas);
    view->setDelegate(this);
    view->installEventFilter(this);
    view->setFocusPolicy(Qt::NoFocus);
    m_canvasView = view;
    m_magnificationManager->setCanvasView(view);
    m_objectViews.setCanvasView(view);
    std::vector<std::shared_ptr<CanvasObject>> shown;
    for (const auto& object : m_canvas->allCanvasObjects()) {
        if (!m_canvas->isGroupNameHidden(object->kindGroupName()))
            shown.push_back(object);
    }
    m_objectViews.addViewsForObjects(shown);
    view->sizeToFit();
    // The tool is still the same, but the new canvas needs its marquee group shown or hidden to
    // suit it, and the new view needs its cursor worked out.
    _handleSelectedToolChanged();
    emit selectedObjectChanged();
}

void CanvasEditor::closeCanvas()
{
    _forgetCanvas();
    m_canvas = nullptr;
    m_magnificationManager->setCanvasView(nullptr);
    _handleSelectedToolChanged();
    emit selectedObjectChanged();
}

// MARK: - Selection

void CanvasEditor::_handleSelectedToolChanged()
{
    Tool* tool = m_toolbox->selectedTool();
    if (m_canvas) {
        // Marquees are visible only under the marquee tool.
        m_canvas->setGroupNameHidden(Marquee::groupName(), tool != m_toolbox->marqueeTool());
        for (const auto& object : m_canvas->selectedObjects()) {
            // With no tool selected, every object is unselected.
            if (!tool || !tool->canSelectCanvasObject(object.get()))
                m_canvas->unselectObject(object);
        }
    }
    if (m_canvasView)
        m_canvasView->invalidateCursors();
}

// Rebuilds the cached selection from the canvas: one selected object is kept as Single, while two
// give a null object and Multiple. The signal is sent even when the result is the same as before.
void CanvasEditor::_updateSelectedObject()
{
    const Canvas::ObjectList selected = m_canvas ? m_canvas->selectedObjects() : Canvas::ObjectList();
    if (selected.size() == 1) {
        m_selectedObject = selected.front();
        m_selection = Selection::Single;
    } else {
        m_selectedObject = nullptr;
        m_selection = selected.empty() ? Selection::None : Selection::Multiple;
    }
    emit selectedObjectChanged();
}

void CanvasEditor::setSelectedEdge(int edge)
{
    // The canvas is asked rather than m_selectedObject, because canvasDidSelectObject calls this
    // before it refreshes the cached selection.
    const Canvas::ObjectList selected = m_canvas ? m_canvas->selectedObjects() : Canvas::ObjectList();
    if (selected.size() != 1) {
        // With none or several objects selected, an edge can be cleared but not set; a nonzero
        // edge is ignored.
        if (edge == 0)
            m_selectedEdge = 0;
        return;
    }
    m_selectedEdge = edge;
    const std::shared_ptr<CanvasObject>& object = selected.front();
    for (const QPointer<ResizeKnobView>& knob : m_GUIDToResizeKnobsMap.value(object->GUID())) {
        if (!knob)
            continue;
        const CanvasObjectView* owner = knob->owningObjectView();
        // Written for each knob, not just the chosen one, so that the knob of the previous edge
        // loses its highlight in the same pass.
        knob->setHighlighted(knob->edge() == m_selectedEdge && owner && owner->canvasObject() == object);
    }
}

std::vector<ResizeKnobView*> CanvasEditor::knobsOfObject(const CanvasObject* object) const
{
    std::vector<ResizeKnobView*> knobs;
    if (!object)
        return knobs;
    // An object without an entry yields an empty list, and knobs that have been destroyed since
    // are skipped.
    for (const QPointer<ResizeKnobView>& knob : m_GUIDToResizeKnobsMap.value(object->GUID())) {
        if (knob)
            knobs.push_back(knob);
    }
    return knobs;
}

void CanvasEditor::preferencesDidChange()
{
    m_objectViews.forEachView([](CanvasObjectView& view) { view.preferencesDidChange(); });
}

// MARK: - Commands

bool CanvasEditor::copy(Pasteboard& pasteboard)
{
    std::shared_ptr<CanvasObject> object = m_selection == Selection::Single ? m_selectedObject : nullptr;
    // Under the marquee tool the selection does not count: the last marquee in the list is copied,
    // and if there is none the whole screenshot is.
    if (m_canvas && m_toolbox->selectedTool() == m_toolbox->marqueeTool()) {
        const Canvas::ObjectList marquees = m_canvas->canvasObjectsWithGroupName(Marquee::groupName());
        object = marquees.empty() ? nullptr : marquees.back();
    }
    // An object that fails to write itself falls through to the screenshot as well.
    if (object && object->writeToPasteboard(pasteboard))
        return true;
    const std::shared_ptr<const Screenshot> screenshot = m_canvas ? m_canvas->screenshot() : nullptr;
    if (!screenshot || screenshot->image().isNull())
        return false;
    // One image point per screenshot pixel.
    QImage image = screenshot->image();
    image.setDevicePixelRatio(1);
    // Cleared only once there is an image to put in its place.
    pasteboard.clearContents();
    pasteboard.writeImage(image);
    return true;
}

bool CanvasEditor::undo()
{
    UndoManager* undoManager = m_canvas ? m_canvas->undoManager() : nullptr;
    return undoManager && undoManager->undo();
}

bool CanvasEditor::redo()
{
    UndoManager* undoManager = m_canvas ? m_canvas->undoManager() : nullptr;
    return undoManager && undoManager->redo();
}

bool CanvasEditor::duplicateSelection()
{
    if (!m_canvas)
        return false;
    std::shared_ptr<CanvasObject> last;
    for (const auto& object : m_canvas->selectedObjects()) {
        std::shared_ptr<CanvasObject> copy = object->duplicate();
        if (!copy)
            continue;
        // Moved before it joins the canvas, so the report of the added object already carries the
        // final position: the copy of a rectangle at (5, 20) lies at (15, 30).
        copy->setRect(copy->rect().translated(10, 10));
        m_canvas->addCanvasObject(copy);
        last = copy;
    }
    // When no object could be duplicated, the old selection stays as it was.
    if (!last)
        return false;
    m_canvas->unselectAllObjects();
    m_canvas->selectObject(last);
    return true;
}

bool CanvasEditor::deleteSelectedObjects()
{
    if (!m_canvas || m_canvas->selectedObjects().empty())
        return false;
    for (const auto& object : m_canvas->selectedObjects())
        m_canvas->removeCanvasObject(object);
    return true;
}

bool CanvasEditor::areGuidesHidden() const
{
    return m_canvas && m_canvas->isGroupNameHidden(Guide::groupName());
}

void CanvasEditor::toggleGuides()
{
    if (!m_canvas)
        return;
    m_canvas->setGroupNameHidden(Guide::groupName(), !m_canvas->isGroupNameHidden(Guide::groupName()));
}

// Relies on the cached selection and on the edge set by selectEdgeWithArrowKey. Selecting or
// unselecting an object resets that edge to 0, so an edge has to be picked anew for each
// selection.
bool CanvasEditor::moveSelectionWithArrowKey(char16_t arrow, double delta)
{
    if (m_selection != Selection::Single || !m_selectedObject)
        return false;
    m_selectedObject->setRect(SelectionArrowKeys::rectByApplyingArrowKey(m_selectedObject->rect(), arrow, delta, m_selectedEdge));
    return true;
}

bool CanvasEditor::selectEdgeWithArrowKey(char16_t arrow)
{
    if (!m_canvas || m_canvas->selectedObjects().size() != 1)
        return false;
    const std::shared_ptr<CanvasObject> object = m_canvas->selectedObjects().front();
    // Stays 0 for an object that is neither a rectangle nor a line; the call then clears the
    // selected edge and still returns true.
    int edge = 0;
    if (std::dynamic_pointer_cast<Rectangle>(object)) {
        edge = SelectionArrowKeys::edgeOfRectangleByApplyingArrowKey(arrow, m_selectedEdge);
    } else if (auto line = std::dynamic_pointer_cast<Line>(object)) {
        edge = SelectionArrowKeys::edgeOfLineByApplyingArrowKey(arrow, line->isVertical());
        // Returning here keeps the edge that was selected before.
        if (edge < 0)
            return false;
    }
    setSelectedEdge(edge);
    return true;
}

void CanvasEditor::closeUndoEventGroup()
{
    if (m_canvas)
        m_canvas->undoManager()->closeEventGroup();
}

void CanvasEditor::flagsChanged(QKeyEvent* event)
{
    if (m_canvasView)
        m_canvasView->invalidateCursors();
    if (Tool* tool = m_toolbox->selectedTool())
        tool->flagsChangedWithEvent(event);
}

void CanvasEditor::dragGuideFromRuler(RulerView* ruler, QMouseEvent* event, bool vertical)
{
    if (!m_canvas || !m_canvasView || !ruler || !event)
        return;
    const std::shared_ptr<Guide> guide = Guide::guideVertical(vertical);
    // The canvas reports the addition to canvasDidAddObject, which makes the view that is looked
    // up next.
    m_canvas->addCanvasObject(guide);
    CanvasObjectView* view = viewForCanvasObject(guide.get());
    if (!view)
        return;
    // The press arrives in the ruler's coordinates, while the tracking view lives in the canvas
    // view.
    const std::unique_ptr<QMouseEvent> converted = m_canvasView->convertedMouseEvent(event, ruler);
    // The callback may run after the editor is gone, hence the guarded pointer. The guide is
    // captured as a shared pointer, so it stays alive until then even if it has been taken off the
    // canvas.
    const QPointer<CanvasEditor> self(this);
    view->trackWithEvent(converted.get(), true, [self, guide] {
        if (self && guide->isValid() && guide->canvas() == self->m_canvas)
            self->m_toolbox->setSelectedToolName(self->m_toolbox->moveTool()->name());
    });
}

void CanvasEditor::beginGestureWithEvent(QNativeGestureEvent* event)
{
    // Reset before the checks, so that a gesture that starts outside the canvas leaves NaN behind
    // and its zoom events are ignored.
    m_liveMagnificationLevel = std::numeric_limits<double>::quiet_NaN();
    if (!event || !m_canvasView || !m_canvas)
        return;
    const QPointF point = m_canvasView->canvasPointForPoint(
        m_canvasView->convertFromWidget(m_canvasView->mapFromGlobal(event->globalPosition())));
    const QSizeF size = m_canvas->size();
    // The far edges are excluded: on a canvas 800 wide, x = 799.5 starts a pinch and x = 800 does
    // not.
    if (point.x() < 0 || point.y() < 0 || point.x() >= size.width() || point.y() >= size.height())
        return;
    m_liveMagnificationLevel = m_magnificationManager->magnification();
    m_liveMagnificationPoint = point;
}

void CanvasEditor::magnifyWithEvent(QNativeGestureEvent* event)
{
    if (!event || std::isnan(m_liveMagnificationLevel) || !m_canvasView)
        return;
    // The event's value is a relative change, so two steps of 0.1 from 1.0 give 1.1 and then 1.21.
    // The product is kept unrounded and only the level applied below is taken from the slider's
    // list; multiplying that level instead could lose small steps for good.
    m_liveMagnificationLevel = (event->value() + 1) * m_liveMagnificationLevel;
    const std::vector<double>& levels = MagnificationManager::levelsForSlider();
    const double level = levels.at(size_t(MagnificationManager::indexInArray(levels, m_liveMagnificationLevel)));
    m_canvasView->setMagnificationPinnedAtCanvasPoint(level, m_liveMagnificationPoint);
    m_magnificationManager->setMagnification(level);
}

bool CanvasEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Compared as a plain object: the view may be half destroyed.
    if (event->type() != QEvent::NativeGesture || watched != static_cast<QObject*>(m_canvasView.data()))
        return false;
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::BeginNativeGesture)
        beginGestureWithEvent(gesture);
    else if (gesture->gestureType() == Qt::ZoomNativeGesture)
        magnifyWithEvent(gesture);
    // Only zoom events are consumed; the begin event and other gestures still reach the view.
    return gesture->gestureType() == Qt::ZoomNativeGesture;
}

// MARK: - Export

QImage CanvasEditor::renderedCanvasImage() const
{
    CanvasView* view = m_canvasView;
    if (!view || view->size().isEmpty())
        return QImage();
    view->layoutNow();
    const double ratio = view->devicePixelRatioF();
    const QSize pixels(int(std::ceil(view->width() * ratio)), int(std::ceil(view->height() * ratio)));
    // Four bytes per pixel, multiplied in 64 bits because the product can exceed an int. 16384 by
    // 16384 pixels is exactly the limit and passes; 20000 by 15000 needs 1,200,000,000 bytes and
    // is refused.
    if (qint64(pixels.width()) * pixels.height() * 4 > maximumExportBytes)
        return QImage();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    // Lets the painter work in points: a view of 400 by 300 at ratio 2 fills an image of 800 by
    // 600 pixels.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Without the DrawWindowBackground flag the view's background is left out, so places that
    // nothing paints keep the transparent fill.
    view->render(&painter, QPoint(), QRegion(view->rect()), QWidget::DrawChildren);
    painter.end();
    return image;
}

// The error pointer must not be null: it is written on every failure and left alone on success.
bool CanvasEditor::writeCanvasImage(const QString& path, QString* error) const
{
    const QImage image = renderedCanvasImage();
    if (image.isNull()) {
        *error = tr("The canvas is too large to export at this magnification. Zoom out and try again.");
        return false;
    }
    // QSaveFile collects the data in a temporary file and replaces the target only on commit, so a
    // failed export leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        *error = tr("The image could not be encoded.");
        return false;
    }
    // Write errors that were held back until now surface here, so the export has not succeeded
    // before this returns true.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}


// MARK: - Canvas delegate

void CanvasEditor::canvasDidAddObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object)
{
    // sharedCanvas() hands out shared ownership, so an earlier canvas can live on after it was
    // replaced; its reports must not touch the views of the current one.
    if (&canvas == m_canvas.get())
        m_objectViews.addViewForObject(object);
}

void CanvasEditor::canvasDidUpdateObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object)
{
    if (&canvas == m_canvas.get())
        m_objectViews.updateViewOfObject(object);
}

void CanvasEditor::canvasDidRemoveObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object)
{
    if (&canvas == m_canvas.get())
        m_objectViews.removeViewOfObject(object);
}

void CanvasEditor::canvasDidSelectObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object)
{
    if (&canvas != m_canvas.get() || !object)
        return;
    const QString GUID = object->GUID();
    CanvasObjectView* view = m_objectViews.viewOfObject(object.get());
    // The check for an existing entry keeps a repeated report from adding a second set of knobs.
    if (!m_GUIDToResizeKnobsMap.contains(GUID) && view && m_canvasView) {
        std::vector<QPointer<ResizeKnobView>> knobs;
        for (int edge : view->resizeKnobEdges()) {
            auto* knob = new ResizeKnobView;
            knob->setFrame(QRectF());
            knob->setEdge(edge);
            // Edge and owner are set before the knob joins the canvas view, which thus receives it
            // complete.
            knob->setOwningObjectView(view);
            m_canvasView->addCanvasObjectView(knob);
            knobs.emplace_back(knob);
        }
        m_GUIDToResizeKnobsMap.insert(GUID, knobs);
    }
    // Comes after the knobs are in the map, since that is where setSelectedEdge finds the ones to
    // update.
    setSelectedEdge(0);
    _updateSelectedObject();
}

void CanvasEditor::canvasDidUnselectObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object)
{
    if (&canvas != m_canvas.get() || !object)
        return;
    setSelectedEdge(0);
    _removeKnobsOfObject(object->GUID());
    _updateSelectedObject();
}

void CanvasEditor::_removeKnobsOfObject(const QString& GUID)
{
    // take() empties the entry first, so selecting the object again builds new knobs.
    const std::vector<QPointer<ResizeKnobView>> knobs = m_GUIDToResizeKnobsMap.take(GUID);
    for (const QPointer<ResizeKnobView>& knob : knobs) {
        if (!knob)
            continue;
        // The link to the object view is cut even when there is no canvas view left to remove the
        // knob from.
        knob->setOwningObjectView(nullptr);
        if (m_canvasView)
            m_canvasView->removeCanvasObjectView(knob);
    }
}

void CanvasEditor::canvasDidChangeHiddenGroupNames(Canvas& canvas)
{
    if (&canvas != m_canvas.get())
        return;
    // Hidden guides or rectangles no longer stop a grapple.
    if (m_toolbox->selectedTool() == m_toolbox->grappleTool())
        m_toolbox->grappleTool()->updatePreviewGrapple();
    emit hiddenGroupNamesChanged();
}

// MARK: - Canvas view delegate

std::optional<QCursor> CanvasEditor::cursorForCanvasView(CanvasView*)
{
    Tool* tool = m_toolbox->selectedTool();
    return tool ? tool->cursor() : std::nullopt;
}

CanvasObjectView* CanvasEditor::canvasViewDuplicateObjectView(CanvasView* canvasView, CanvasObjectView* objectView)
{
    if (!canvasView || !objectView || !objectView->canvasObject())
        return nullptr;
    const std::shared_ptr<CanvasObject> copy = objectView->canvasObject()->duplicate();
    if (!copy || !canvasView->canvas())
        return nullptr;
    // The view returned below is made by canvasDidAddObject during this call. That method ignores
    // canvases other than the editor's own, so the canvas view passed in has to be showing the
    // current one.
    canvasView->canvas()->addCanvasObject(copy);
    return viewForCanvasObject(copy.get());
}

void CanvasEditor::canvasViewObjectViewDoubleClick(CanvasView*, CanvasObjectView* objectView)
{
    auto* knob = qobject_cast<ResizeKnobView*>(objectView);
    if (!knob || !knob->owningObjectView())
        return;
    // Sets the cached selection directly, without selecting anything on the canvas.
    m_selectedObject = knob->owningObjectView()->canvasObject();
    m_selection = m_selectedObject ? Selection::Single : Selection::None;
    emit selectedObjectChanged();
    // Takes effect only if the canvas itself has exactly one object selected, because
    // setSelectedEdge does not look at the fields set above.
    setSelectedEdge(knob->edge());
}

void CanvasEditor::canvasViewDidFinalizeNewbornWithView(CanvasView*, CanvasObjectView* objectView)
{
    emit newbornFinalized(objectView);
    // The signal above goes out for every newborn, but under the grapple tool the selection is
    // left alone.
    if (m_toolbox->selectedTool() == m_toolbox->grappleTool() || !objectView || !m_canvas)
        return;
    const std::shared_ptr<CanvasObject> object = objectView->canvasObject();
    if (!std::dynamic_pointer_cast<Rectangle>(object) && !std::dynamic_pointer_cast<Line>(object))
        return;
    // Clearing first makes the new object the single selection, so it can be moved with the arrow
    // keys at once.
    m_canvas->unselectAllObjects();
    m_canvas->selectObject(object);
}

bool CanvasEditor::canvasViewShouldTrackObjectView(CanvasView*, CanvasObjectView* objectView)
{
    return ObjectViewTrackingRule::toolboxLetsObjectViewTrack(*m_toolbox, objectView);
}

void CanvasEditor::canvasViewWillTrackObjectView(CanvasView*, CanvasObjectView* objectView)
{
    const Tool* tool = m_toolbox->selectedTool();
    if (!tool || !objectView || !m_canvas)
        return;
    const std::shared_ptr<CanvasObject> object = objectView->canvasObject();
    if (!object || !tool->canSelectCanvasObject(object.get()) || !object->isSelectable())
        return;
    // Dragging one of several selected objects therefore leaves just that one selected, before the
    // drag begins.
    m_canvas->unselectAllObjects();
    m_canvas->selectObject(object);
}

void CanvasEditor::canvasViewDidTrackObjectView(CanvasView*, CanvasObjectView*)
{
}

void CanvasEditor::canvasViewMouseMovedWithEvent(CanvasView*, QMouseEvent* event)
{
    if (Tool* tool = m_toolbox->selectedTool())
        tool->mouseMovedWithEvent(event);
}

void CanvasEditor::canvasViewMouseExitedWithEvent(CanvasView*, QEvent* event)
{
    if (Tool* tool = m_toolbox->selectedTool())
        tool->mouseExitedWithEvent(event);
}

bool CanvasEditor::canvasViewMouseDownWithEvent(CanvasView*, QMouseEvent* event)
{
    Tool* tool = m_toolbox->selectedTool();
    // Unlike the other mouse events, the press returns the tool's answer to the view, and false
    // when no tool is selected.
    return tool && tool->mouseDownWithEvent(event);
}

void CanvasEditor::canvasViewMouseDraggedWithEvent(CanvasView*, QMouseEvent* event)
{
    if (Tool* tool = m_toolbox->selectedTool())
        tool->mouseDraggedWithEvent(event);
}

void CanvasEditor::canvasViewMouseUpWithEvent(CanvasView*, QMouseEvent* event)
{
    if (Tool* tool = m_toolbox->selectedTool())
        tool->mouseUpWithEvent(event);
}

// MARK: - Tool owner

CanvasObjectView* CanvasEditor::viewForCanvasObject(const CanvasObject* object) const
{
    return m_objectViews.viewOfObject(object);
}

void CanvasEditor::zoomWithDirection(int direction, QMouseEvent* event)
{
    m_magnificationManager->zoomWithDirection(direction, event);
}

bool CanvasEditor::isToolSelected(const Tool* tool) const
{
    // The null test matters when no tool is selected: comparing null with null would otherwise
    // report a match.
    return tool && m_toolbox->selectedTool() == tool;
}

} // namespace tarvel
