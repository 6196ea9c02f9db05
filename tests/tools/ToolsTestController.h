/*
 * Keeps a canvas, its view and the selected tool in step by sitting between them as owner and
 * delegate. Canvas changes come back as CanvasDelegate calls that create, refresh or remove object
 * views and knobs. Input goes the other way, through CanvasViewDelegate calls and an event filter,
 * to whichever tool is selected at that moment. Both directions look widgets up in two hashes
 * keyed by object GUID. There is no canvas or canvas view until the first showScreenshot(), and
 * each later call replaces both, so raw pointers to them must not be kept across it.
 */
#pragma once

// A stand-in for the canvas window controller, as far as the tools need one:
// it owns a toolbox, a canvas with a screenshot and a canvas view inside a
// scroll area, makes one object view per canvas object (and the knobs of the
// selection), forwards the canvas view's mouse events and the window's keys
// to the selected tool and answers the tools as their owner. The tool tests,
// the tools' benchmark and the tools demo program all use it.

#include "analysis/Screenshot.h"
#include "canvasview/CanvasObjectView.h"
#include "canvasview/ObjectViewFactory.h"
#include "canvasview/CanvasView.h"
#include "canvasview/CanvasViewDelegate.h"
#include "canvasview/GuideObjectView.h"
#include "canvasview/LineObjectView.h"
#include "canvasview/MarqueeObjectView.h"
#include "canvasview/RectangleObjectView.h"
#include "canvasview/ResizeKnobView.h"
#include "model/Canvas.h"
#include "model/CanvasDelegate.h"
#include "model/Guide.h"
#include "model/Line.h"
#include "model/Marquee.h"
#include "model/Rectangle.h"
#include "platform/UserDefaults.h"
#include "tools/GrappleTool.h"
#include "tools/HandTool.h"
#include "tools/LineTool.h"
#include "tools/MagnificationManager.h"
#include "tools/MarqueeTool.h"
#include "tools/MoveTool.h"
#include "tools/ObjectViewTrackingRule.h"
#include "tools/RectangleTool.h"
#include "tools/Tool.h"
#include "tools/ToolOwner.h"
#include "tools/Toolbox.h"
#include "tools/ZoomTool.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>
#include <vector>

namespace tarvel::test {

class ToolsTestController final : public QObject,
                                  public ToolOwner,
                                  public CanvasDelegate,
                                  public CanvasViewDelegate {
public:
    // The tools' settings go to a store in defaultsPath.
    ToolsTestController(const QString& defaultsPath, QSize viewportSize)
        : m_defaults(std::make_unique<UserDefaults>(defaultsPath))
        , m_toolbox(std::make_unique<Toolbox>(*m_defaults))
        , m_scrollArea(std::make_unique<QScrollArea>())
    {
        for (Tool* tool : m_toolbox->allTools())
            tool->setOwner(this);
        // Passing this as the context object ties the connection to the controller's lifetime as
        // well as the toolbox's.
        QObject::connect(m_toolbox.get(), &Toolbox::selectedToolChanged, this, [this] { _selectedToolDidChange(); });
        m_scrollArea->setFrameShape(QFrame::NoFrame);
        m_scrollArea->resize(viewportSize);
        // The filter sits on the scroll area alone, so key events have to be sent to that widget
        // to reach the tools.
        m_scrollArea->installEventFilter(this);
    }

    ~ToolsTestController() override
    {
        // The tools hold canvas objects; they let go before the canvas does.
        for (Tool* tool : m_toolbox->allTools())
            tool->reset();
        // Tearing down a widget sends it further events, which should not come back into a
        // controller that is itself going away.
        m_scrollArea->removeEventFilter(this);
        // The canvas view goes with its scroll area here, in the destructor's body, while the
        // toolbox, the canvas and the hashes are still whole for any delegate call made on the
        // way.
        m_scrollArea.reset();
        // A null receiver means the pending deferred deletions of all objects in this thread are
        // carried out now, so none waits for an event loop that may not run again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Shows another capture as the window does: a new canvas and canvas
    // view, every tool reset. The distance planes are built in the
    // background and arrive once the event loop runs.
    void showScreenshot(std::shared_ptr<const Screenshot> screenshot, double magnification = 1)
    {
        // Tools let go first, because the steps below drop the views and the canvas whose objects
        // they may still hold.
        for (Tool* tool : m_toolbox->allTools())
            tool->reset();
        // The hashes hold guarded pointers, so clearing them forgets the old views and knobs
        // without deleting them.
        m_views.clear();
        m_knobs.clear();
        m_canvas = Canvas::create(this);
        m_canvas->setupWithScreenshot(std::move(screenshot), {});
        auto* view = new CanvasView(m_canvas);
        view->setDelegate(this);
        // Set before setWidget() deletes the old view, so canvasView() already answers with the
        // new one during that deletion.
        m_canvasView = view;
        // The scroll area deletes the previous canvas view.
        m_scrollArea->setWidget(view);
        m_magnificationManager.setCanvasView(view);
        // The manager and the view are each given the magnification, so that both start from the
        // same value.
        m_magnificationManager.setMagnification(magnification);
        view->setMagnification(magnification);
        view->layoutNow();
    }

    QScrollArea* scrollArea() const { return m_scrollArea.get(); }
    Toolbox& toolbox() const { return *m_toolbox; }
    MagnificationManager& magnificationManager() { return m_magnificationManager; }
    const std::shared_ptr<Canvas>& sharedCanvas() const { return m_canvas; }
    Tool* selectedTool() const { return m_toolbox->selectedTool(); }
    int finalizedNewbornCount() const { return m_finalizedNewbornCount; }

    // Gives null for a null object, for one without a view, and for one whose view is of another
    // kind than asked for.
    template <typename Kind>
    Kind* viewOf(const std::shared_ptr<CanvasObject>& object) const
    {
        return qobject_cast<Kind*>(viewForCanvasObject(object.get()));
    }

    std::vector<ResizeKnobView*> knobsOf(const std::shared_ptr<CanvasObject>& object) const
    {
        // Reads through value(), which leaves the hash unchanged for an object without knobs;
        // inserting an empty entry would make canvasDidSelectObject() believe the knobs exist.
        // Knobs already deleted are left out.
        std::vector<ResizeKnobView*> knobs;
        for (const auto& knob : m_knobs.value(object ? object->GUID() : QString()))
            if (knob)
                knobs.push_back(knob);
        return knobs;
    }

    // ToolOwner

    Canvas* canvas() const override { return m_canvas.get(); }
    CanvasView* canvasView() const override { return m_canvasView.data(); }
    CanvasObjectView* viewForCanvasObject(const CanvasObject* object) const override
    {
        if (!object)
            return nullptr;
        // An unknown GUID gives a null guarded pointer, and so does an entry whose view has been
        // deleted, so callers need only test for null.
        return m_views.value(object->GUID()).data();
    }
    void zoomWithDirection(int direction, QMouseEvent* event) override
    {
        m_magnificationManager.zoomWithDirection(direction, event);
    }
    // The first test keeps a null tool from counting as selected when the toolbox has no selection
    // either.
    bool isToolSelected(const Tool* tool) const override { return tool && tool == m_toolbox->selectedTool(); }

    // CanvasDelegate

    void canvasDidChangeHiddenGroupNames(Canvas&) override
    {
        // Hidden guides or rectangles no longer stop a grapple.
        if (selectedTool() == m_toolbox->grappleTool())
            m_toolbox->grappleTool()->updatePreviewGrapple();
    }
    void canvasDidAddObject(Canvas&, const std::shared_ptr<CanvasObject>& object) override
    {
        CanvasObjectView* view = _makeView(object);
        if (!view)
            return;
        // Recorded before the canvas view is told, so a lookup made while the view is being added
        // already finds it. Objects for which the factory makes no view get no entry, and later
        // notices about them do nothing.
        m_views.insert(object->GUID(), view);
        if (m_canvasView)
            m_canvasView->addCanvasObjectView(view);
    }
    void canvasDidUpdateObject(Canvas&, const std::shared_ptr<CanvasObject>& object) override
    {
        if (CanvasObjectView* view = viewForCanvasObject(object.get()); view && m_canvasView)
            m_canvasView->updateCanvasObjectView(view);
    }
    void canvasDidRemoveObject(Canvas&, const std::shared_ptr<CanvasObject>& object) override
    {
        // The view has to be fetched before its entry is dropped, as the lookup goes through the
        // same hash.
        CanvasObjectView* view = viewForCanvasObject(object.get());
        m_views.remove(object->GUID());
        if (view && m_canvasView)
            m_canvasView->removeCanvasObjectView(view);
    }
    void canvasDidSelectObject(Canvas&, const std::shared_ptr<CanvasObject>& object) override
    {
        CanvasObjectView* owningView = viewForCanvasObject(object.get());
        // An existing entry means the knobs are there already, so a repeated notice does not add a
        // second set.
        if (!owningView || !m_canvasView || m_knobs.contains(object->GUID()))
            return;
        // Creates the entry even if the view offers no edges. The reference points into the hash,
        // so nothing called from the loop may add or remove entries of m_knobs.
        auto& knobs = m_knobs[object->GUID()];
        for (const int edge : owningView->resizeKnobEdges()) {
            auto* knob = new ResizeKnobView;
            knob->setEdge(edge);
            knob->setOwningObjectView(owningView);
            m_canvasView->addCanvasObjectView(knob);
            knobs.push_back(knob);
        }
    }
    void canvasDidUnselectObject(Canvas&, const std::shared_ptr<CanvasObject>& object) override
    {
        // take() removes the entry while handing over the knobs, so a second notice finds nothing
        // to do and a later selection builds new ones.
        const auto knobs = m_knobs.take(object->GUID());
        for (const auto& knob : knobs) {
            if (!knob)
                continue;
            // Cut loose first, so that a knob still alive after its removal does not refer to an
            // object view that may be gone.
            knob->setOwningObjectView(nullptr);
            if (m_canvasView)
                m_canvasView->removeCanvasObjectView(knob);
        }
    }

    // CanvasViewDelegate

    std::optional<QCursor> cursorForCanvasView(CanvasView*) override
    {
        return selectedTool() ? selectedTool()->cursor() : std::nullopt;
    }
    CanvasObjectView* canvasViewDuplicateObjectView(CanvasView*, CanvasObjectView* objectView) override
    {
        const auto copy = objectView && objectView->canvasObject() ? objectView->canvasObject()->duplicate() : nullptr;
        if (!copy)
            return nullptr;
        // The lookup that follows relies on canvasDidAddObject() having run, and stored the copy's
        // view, before this call returns.
        m_canvas->addCanvasObject(copy);
        return viewForCanvasObject(copy.get());
    }
    void canvasViewObjectViewDoubleClick(CanvasView*, CanvasObjectView*) override { }
    void canvasViewDidFinalizeNewbornWithView(CanvasView*, CanvasObjectView* objectView) override
    {
        // Counted before the checks, so newborns of the grapple tool and calls without a view are
        // included.
        ++m_finalizedNewbornCount;
        if (selectedTool() == m_toolbox->grappleTool() || !objectView)
            return;
        const auto object = objectView->canvasObject();
        // A new rectangle or line becomes the sole selection; other kinds leave the selection as
        // it was.
        if (std::dynamic_pointer_cast<Rectangle>(object) || std::dynamic_pointer_cast<Line>(object)) {
            m_canvas->unselectAllObjects();
            m_canvas->selectObject(object);
        }
    }
    bool canvasViewShouldTrackObjectView(CanvasView*, CanvasObjectView* objectView) override
    {
        return ObjectViewTrackingRule::toolboxLetsObjectViewTrack(*m_toolbox, objectView);
    }
    void canvasViewWillTrackObjectView(CanvasView*, CanvasObjectView* objectView) override
    {
        const auto object = objectView ? objectView->canvasObject() : nullptr;
        // When the tool or the object refuses, the present selection stays, since nothing has been
        // unselected yet.
        if (!object || !selectedTool() || !selectedTool()->canSelectCanvasObject(object.get()) || !object->isSelectable())
            return;
        m_canvas->unselectAllObjects();
        m_canvas->selectObject(object);
    }
    void canvasViewDidTrackObjectView(CanvasView*, CanvasObjectView*) override { }
    void canvasViewMouseMovedWithEvent(CanvasView*, QMouseEvent* event) override
    {
        if (Tool* tool = selectedTool())
            tool->mouseMovedWithEvent(event);
    }
    void canvasViewMouseExitedWithEvent(CanvasView*, QEvent* event) override
    {
        if (Tool* tool = selectedTool())
            tool->mouseExitedWithEvent(event);
    }
    bool canvasViewMouseDownWithEvent(CanvasView*, QMouseEvent* event) override
    {
        Tool* tool = selectedTool();
        // Without a selected tool the answer is false; otherwise it is the tool's own.
        return tool && tool->mouseDownWithEvent(event);
    }
    void canvasViewMouseDraggedWithEvent(CanvasView*, QMouseEvent* event) override
    {
        if (Tool* tool = selectedTool())
            tool->mouseDraggedWithEvent(event);
    }
    void canvasViewMouseUpWithEvent(CanvasView*, QMouseEvent* event) override
    {
        if (Tool* tool = selectedTool())
            tool->mouseUpWithEvent(event);
    }

protected:
    // The window's keys: tool shortcuts and the space bar's temporary hand,
    // and every modifier change re-evaluates the cursor and tells the tool.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_scrollArea.get() || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // Press and release of a modifier are treated alike and never reach the toolbox's key
        // handlers. Returning false lets the event go on to the scroll area.
        if (isModifierKey(keyEvent->key())) {
            if (m_canvasView)
                m_canvasView->invalidateCursors();
            if (Tool* tool = selectedTool())
                tool->flagsChangedWithEvent(keyEvent);
            return false;
        }
        // The toolbox's answer becomes the filter's: true stops the event here, false passes it on
        // to the scroll area.
        if (event->type() == QEvent::KeyPress)
            return m_toolbox->handleKeyPress(keyEvent);
        return m_toolbox->handleKeyRelease(keyEvent);
    }

private:
    static bool isModifierKey(int key)
    {
        return key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Control || key == Qt::Key_Meta
            || key == Qt::Key_AltGr;
    }

    static CanvasObjectView* _makeView(const std::shared_ptr<CanvasObject>& object)
    {
        return ObjectViewFactory::viewForCanvasObject(object);
    }

    // What the window does when another tool is selected.
    void _selectedToolDidChange()
    {
        Tool* tool = selectedTool();
        if (m_canvas) {
            // Marquees are shown only while the marquee tool is selected; choosing any other tool,
            // or none, hides their group.
            m_canvas->setGroupNameHidden(Marquee::groupName(), tool != m_toolbox->marqueeTool());
            for (const auto& object : m_canvas->selectedObjects()) {
                // With no tool selected every selected object is unselected; otherwise only those
                // the new tool cannot select. Their knobs go through canvasDidUnselectObject().
                if (!tool || !tool->canSelectCanvasObject(object.get()))
                    m_canvas->unselectObject(object);
            }
        }
        if (m_canvasView)
            m_canvasView->invalidateCursors();
    }

    // Declared before the toolbox, which is built with a reference to it: members are destroyed in
    // reverse order, so the store outlives the toolbox.
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Toolbox> m_toolbox;
    MagnificationManager m_magnificationManager;
    std::shared_ptr<Canvas> m_canvas;
    std::unique_ptr<QScrollArea> m_scrollArea;
    // The scroll area owns the view; this pointer turns null by itself when the view is deleted.
    QPointer<CanvasView> m_canvasView;
    QHash<QString, QPointer<CanvasObjectView>> m_views;
    QHash<QString, std::vector<QPointer<ResizeKnobView>>> m_knobs;
    // Runs on across showScreenshot() calls, so compare it with an earlier reading when several
    // captures are shown.
    int m_finalizedNewbornCount = 0;
};

} // namespace tarvel::test
