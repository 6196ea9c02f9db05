#include "ToolsTestSupport.h"

#include "canvasview/RulerView.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

namespace tarvel {
namespace {

using test::ShownCanvas;

// A press on the vertical ruler drags a new vertical guide to where the
// button goes up; once the gesture is over, a guide left on the canvas
// selects the move tool, and one dropped beside it goes and leaves the tool.
TEST(CanvasEditorTest, AGuideDroppedOnTheCanvasSelectsTheMoveTool)
{
    const struct {
        double dropX;
        bool staysAndSelectsMove;
    } cases[] = {
        { 60, true },
        { -30, false },
    };
    for (const auto& entry : cases) {
        ShownCanvas shown(test::boxesImage());
        ASSERT_TRUE(shown.ready);
        shown.select("rectangle");
        CanvasEditor& editor = shown.controller->editor();
        RulerView ruler;
        ruler.setVertical(true);
        ruler.resize(20, 300);
        ruler.move(shown.window()->mapToGlobal(QPoint(-40, 0)));
        ruler.show();

        const QPointF inRuler(10, 50);
        QMouseEvent press(QEvent::MouseButtonPress, inRuler, ruler.mapToGlobal(inRuler), Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier);
        editor.dragGuideFromRuler(&ruler, &press, true);
        const Canvas::ObjectList guides = shown.canvas().canvasObjectsWithGroupName(Guide::groupName());
        ASSERT_EQ(guides.size(), 1u);
        const auto guide = std::dynamic_pointer_cast<Guide>(guides.front());
        ASSERT_TRUE(guide);
        EXPECT_TRUE(guide->isVertical());

        shown.drag(QPointF(entry.dropX, 40));
        // The tool changes only when the gesture is over.
        EXPECT_EQ(shown.toolbox().selectedToolName(), QStringLiteral("rectangle")) << entry.dropX;
        shown.release(QPointF(entry.dropX, 40));

        EXPECT_EQ(shown.canvas().canvasObjectsWithGroupName(Guide::groupName()).size(), entry.staysAndSelectsMove ? 1u : 0u)
            << entry.dropX;
        EXPECT_EQ(shown.toolbox().selectedToolName(), entry.staysAndSelectsMove ? QStringLiteral("move") : QStringLiteral("rectangle"))
            << entry.dropX;
        if (entry.staysAndSelectsMove) {
            EXPECT_EQ(guide->offset(), entry.dropX);
        }
    }
}

// The editor keeps the views and the knobs in step with the canvas: every
// object added gets a view, the selected one its knobs, and undoing the
// addition takes them away again.
TEST(CanvasEditorTest, ViewsAndKnobsFollowTheCanvas)
{
    ShownCanvas shown(test::boxesImage(), 1, QSize(400, 300), false);
    ASSERT_TRUE(shown.ready);
    CanvasEditor& editor = shown.controller->editor();
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(10, 10, 40, 30));
    shown.canvas().addCanvasObject(rectangle);
    editor.closeUndoEventGroup();
    CanvasObjectView* view = editor.viewForCanvasObject(rectangle.get());
    ASSERT_TRUE(view);
    EXPECT_TRUE(std::find(shown.view()->canvasObjectViews().begin(), shown.view()->canvasObjectViews().end(), view)
        != shown.view()->canvasObjectViews().end());

    shown.canvas().selectObject(rectangle);
    EXPECT_EQ(editor.selection(), CanvasEditor::Selection::Single);
    EXPECT_EQ(editor.knobsOfObject(rectangle.get()).size(), view->resizeKnobEdges().size());
    editor.setSelectedEdge(ResizeKnobView::Right);
    EXPECT_EQ(editor.selectedEdge(), ResizeKnobView::Right);
    int highlighted = 0;
    for (ResizeKnobView* knob : editor.knobsOfObject(rectangle.get()))
        highlighted += knob->isHighlighted() ? 1 : 0;
    EXPECT_EQ(highlighted, 1);

    shown.canvas().unselectAllObjects();
    EXPECT_EQ(editor.selection(), CanvasEditor::Selection::None);
    EXPECT_EQ(editor.selectedEdge(), 0);
    EXPECT_TRUE(editor.knobsOfObject(rectangle.get()).empty());

    ASSERT_TRUE(editor.undo());
    EXPECT_TRUE(shown.canvas().allCanvasObjects().empty());
    const auto& views = shown.view()->canvasObjectViews();
    EXPECT_TRUE(std::find(views.begin(), views.end(), view) == views.end());
}

} // namespace
} // namespace tarvel
