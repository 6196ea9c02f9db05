#pragma once

// The canvas editor in a scroll area that stands in for the canvas window,
// as far as the tools need one: the window's keys reach the tools' shortcuts
// and the space bar's hand, and modifier changes reach the selected tool.
// The tool tests, the tools' benchmark and the tools demo program all use it.

#include "analysis/Screenshot.h"
#include "canvasview/CanvasObjectView.h"
#include "canvasview/CanvasView.h"
#include "canvasview/GuideObjectView.h"
#include "canvasview/LineObjectView.h"
#include "canvasview/MarqueeObjectView.h"
#include "canvasview/RectangleObjectView.h"
#include "canvasview/ResizeKnobView.h"
#include "editor/CanvasEditor.h"
#include "model/Canvas.h"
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
#include "tools/Toolbox.h"
#include "tools/ZoomTool.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>
#include <vector>

namespace tarvel::test {

class ToolsTestController final : public QObject {
public:
    // The tools' settings go to a store in defaultsPath.
    ToolsTestController(const QString& defaultsPath, QSize viewportSize)
        : m_defaults(std::make_unique<UserDefaults>(defaultsPath))
        , m_editor(std::make_unique<CanvasEditor>(*m_defaults))
        , m_scrollArea(std::make_unique<QScrollArea>())
    {
        QObject::connect(m_editor.get(), &CanvasEditor::newbornFinalized, this, [this] { ++m_finalizedNewbornCount; });
        m_scrollArea->setFrameShape(QFrame::NoFrame);
        m_scrollArea->resize(viewportSize);
        m_scrollArea->installEventFilter(this);
    }

    ~ToolsTestController() override
    {
        m_scrollArea->removeEventFilter(this);
        m_editor.reset();
        m_scrollArea.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Shows another capture as the window does: a new canvas and canvas
    // view, every tool reset. The distance planes are built in the
    // background and arrive once the event loop runs.
    void showScreenshot(std::shared_ptr<const Screenshot> screenshot, double magnification = 1)
    {
        m_editor->editScreenshot(std::move(screenshot), {});
        CanvasView* view = m_editor->canvasView();
        // The scroll area deletes the previous canvas view.
        m_scrollArea->setWidget(view);
        m_editor->magnificationManager().setMagnification(magnification);
        view->setMagnification(magnification);
        view->layoutNow();
    }

    QScrollArea* scrollArea() const { return m_scrollArea.get(); }
    CanvasEditor& editor() const { return *m_editor; }
    Toolbox& toolbox() const { return m_editor->toolbox(); }
    MagnificationManager& magnificationManager() { return m_editor->magnificationManager(); }
    const std::shared_ptr<Canvas>& sharedCanvas() const { return m_editor->sharedCanvas(); }
    Canvas* canvas() const { return m_editor->canvas(); }
    CanvasView* canvasView() const { return m_editor->canvasView(); }
    Tool* selectedTool() const { return toolbox().selectedTool(); }
    int finalizedNewbornCount() const { return m_finalizedNewbornCount; }

    template <typename Kind>
    Kind* viewOf(const std::shared_ptr<CanvasObject>& object) const
    {
        return qobject_cast<Kind*>(m_editor->viewForCanvasObject(object.get()));
    }

    std::vector<ResizeKnobView*> knobsOf(const std::shared_ptr<CanvasObject>& object) const
    {
        return m_editor->knobsOfObject(object.get());
    }

protected:
    // The window's keys: tool shortcuts and the space bar's temporary hand,
    // and every modifier change re-evaluates the cursor and tells the tool.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_scrollArea.get() || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (isModifierKey(keyEvent->key())) {
            m_editor->flagsChanged(keyEvent);
            return false;
        }
        if (event->type() == QEvent::KeyPress)
            return toolbox().handleKeyPress(keyEvent);
        return toolbox().handleKeyRelease(keyEvent);
    }

private:
    static bool isModifierKey(int key)
    {
        return key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Control || key == Qt::Key_Meta
            || key == Qt::Key_AltGr;
    }

    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<CanvasEditor> m_editor;
    std::unique_ptr<QScrollArea> m_scrollArea;
    // Runs on across showScreenshot() calls, so compare it with an earlier reading when several
    // captures are shown.
    int m_finalizedNewbornCount = 0;
};

} // namespace tarvel::test
