/*
 * Sends made-up mouse and key events to a canvas view and checks where the objects end up and in
 * which order the steps of a gesture happen. The fake controller logs its callbacks in a list, and
 * RecordingObjectView adds its own tracking steps to the same list, so that one comparison covers
 * how the two interleave. Reading the list with takeCalls() also empties it, which some tests use
 * to drop the steps before the part they check. Mouse positions are in view points and object
 * rects in pixels: at magnification 2, a drag of 10 points moves an object by 5.
 */
#include "CanvasViewTestSupport.h"

#include "canvasview/MeasurementLabel.h"
#include "canvasview/ResizeKnobView.h"
#include "system/Cursors.h"

namespace tarvel {
namespace {

using test::CanvasHarness;
using test::ViewCall;

// A rectangle's view that records the steps of its gestures.
class RecordingObjectView final : public CanvasObjectView {
public:
    explicit RecordingObjectView(std::shared_ptr<CanvasObject> object, std::vector<ViewCall>* log)
        : m_log(log)
    {
        setCanvasObject(std::move(object));
    }

    QRectF rectForCanvasLayout() const override { return canvasObject()->rect(); }

    void startTrackingWithEvent(QMouseEvent* event, QPointF point) override
    {
        // Each override logs before it calls the base class, so that whatever the base class sets
        // off comes later in the list than the step itself.
        m_log->push_back({ "start", this });
        CanvasObjectView::startTrackingWithEvent(event, point);
    }
    void continueTrackingWithEvent(QMouseEvent* event, QPointF point) override
    {
        m_log->push_back({ "continue", this });
        CanvasObjectView::continueTrackingWithEvent(event, point);
    }
    void switchTrackingWithEvent(QInputEvent* event, QPointF point) override
    {
        // The mode has already changed when this is called, so the entry names the new state and
        // not the one being left.
        m_log->push_back({ isInMoveMode() ? "moveModeOn" : "moveModeOff", this });
        CanvasObjectView::switchTrackingWithEvent(event, point);
    }
    void endTrackingWithEvent(QMouseEvent* event, QPointF point) override
    {
        m_log->push_back({ "end", this });
        CanvasObjectView::endTrackingWithEvent(event, point);
    }

private:
    // Not owned. It points at the controller's own list, so the controller has to outlive any
    // recording by the view.
    std::vector<ViewCall>* m_log;
};

class CanvasObjectViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here keeps the test body from running, so the tests use the harness without
        // checking it again.
        ASSERT_TRUE(harness.isReady());
        // Set before any object is added, because the factory is asked when an object gets its
        // view. Tests that want other views replace it before their first object.
        harness.controller->viewFactory = [this](const std::shared_ptr<CanvasObject>& object) -> CanvasObjectView* {
            return new RecordingObjectView(object, &harness.controller->calls);
        };
    }

    std::shared_ptr<Rectangle> addRectangle(const QRectF& rect)
    {
        auto rectangle = Rectangle::rectangle();
        rectangle->setRect(rect);
        harness.canvas->addCanvasObject(rectangle);
        // Laid out at once, so that the view has its frame before a test aims a press at it.
        harness.layout();
        return rectangle;
    }

    CanvasObjectView* viewOf(const std::shared_ptr<CanvasObject>& object) const
    {
        return harness.controller->viewFor(object);
    }

    CanvasHarness harness { QSize(300, 200) };
};

TEST_F(CanvasObjectViewTest, APressOnAViewTracksItInTheDocumentedOrder)
{
    auto rectangle = addRectangle(QRectF(10, 10, 20, 20));
    CanvasObjectView* view = viewOf(rectangle);
    test::press(harness.view, QPointF(15, 15));
    EXPECT_TRUE(view->isTracking());
    test::drag(harness.view, QPointF(20, 18));
    test::release(harness.view, QPointF(20, 18));
    EXPECT_FALSE(view->isTracking());
    // shouldTrack, willTrack and didTrack come from the controller, the other entries from the
    // view. The controller is thus asked before the view starts and told after it has ended.
    const std::vector<ViewCall> expected {
        { "shouldTrack", view },
        { "willTrack", view },
        { "start", view },
        { "continue", view },
        { "end", view },
        { "didTrack", view },
    };
    EXPECT_EQ(harness.controller->takeCalls(), expected);
    // From (15, 15) to (20, 18) is a move of (5, 3), added to the corner at (10, 10).
    EXPECT_EQ(rectangle->rect(), QRectF(15, 13, 20, 20));
}

TEST_F(CanvasObjectViewTest, AViewThatMayNotTrackLeavesThePressToTheTool)
{
    auto rectangle = addRectangle(QRectF(10, 10, 20, 20));
    harness.controller->shouldTrack = [](CanvasObjectView*) { return false; };
    test::press(harness.view, QPointF(15, 15));
    test::drag(harness.view, QPointF(20, 18));
    test::release(harness.view, QPointF(20, 18));
    // Entries without a view are events handed on to the tool. One refusal at the press sends the
    // drag and the release there as well.
    const std::vector<ViewCall> expected {
        { "shouldTrack", viewOf(rectangle) },
        { "mouseDown" },
        { "mouseDragged" },
        { "mouseUp" },
    };
    EXPECT_EQ(harness.controller->takeCalls(), expected);
    EXPECT_EQ(rectangle->rect(), QRectF(10, 10, 20, 20));
}

TEST_F(CanvasObjectViewTest, ADoubleClickIsReportedAndMovesNothing)
{
    auto rectangle = addRectangle(QRectF(10, 10, 20, 20));
    CanvasObjectView* view = viewOf(rectangle);
    test::press(harness.view, QPointF(15, 15));
    test::release(harness.view, QPointF(15, 15));
    // Drops the steps of the first click, so that only what follows the double click is compared.
    harness.controller->takeCalls();
    test::doubleClick(harness.view, QPointF(15, 15));
    EXPECT_FALSE(view->isTracking());
    test::drag(harness.view, QPointF(25, 25));
    test::release(harness.view, QPointF(25, 25));
    // The drag and the release after it appear neither as tracking steps nor as events for the
    // tool.
    const std::vector<ViewCall> expected { { "doubleClick", view } };
    EXPECT_EQ(harness.controller->takeCalls(), expected);
    EXPECT_EQ(rectangle->rect(), QRectF(10, 10, 20, 20));
}

TEST_F(CanvasObjectViewTest, AnOptionDragMovesADuplicateInstead)
{
    auto rectangle = addRectangle(QRectF(10, 10, 20, 20));
    CanvasObjectView* original = viewOf(rectangle);
    // Option is down for the press only. The press therefore decides that a duplicate is wanted,
    // although it is made at the first drag.
    setModifiersOverrideForTesting(Qt::AltModifier);
    test::press(harness.view, QPointF(15, 15));
    setModifiersOverrideForTesting(Qt::NoModifier);
    test::drag(harness.view, QPointF(18, 16));
    test::drag(harness.view, QPointF(25, 19));
    test::release(harness.view, QPointF(25, 19));

    const auto rectangles = harness.canvas->canvasObjectsWithGroupName(Rectangle::groupName());
    // Checked before the index 1 below, where the copy comes after the original.
    ASSERT_EQ(rectangles.size(), 2u);
    const auto copy = rectangles[1];
    CanvasObjectView* duplicate = viewOf(copy);
    ASSERT_NE(duplicate, nullptr);
    // The original's gesture stops at the first drag without an end.
    const std::vector<ViewCall> expected {
        { "shouldTrack", original },
        { "willTrack", original },
        { "start", original },
        { "duplicate", original },
        { "didTrack", original },
        { "willTrack", duplicate },
        { "start", duplicate },
        { "continue", duplicate },
        { "continue", duplicate },
        { "end", duplicate },
        { "didTrack", duplicate },
    };
    // The duplicate takes over without a shouldTrack of its own. It starts and continues within
    // the first drag, so two drags still give two continue entries.
    EXPECT_EQ(harness.controller->takeCalls(), expected);
    EXPECT_EQ(rectangle->rect(), QRectF(10, 10, 20, 20));
    // The whole way from the press at (15, 15) to (25, 19) counts, (10, 4), so the drag that made
    // the copy is not lost.
    EXPECT_EQ(copy->rect(), QRectF(20, 14, 20, 20));
    EXPECT_FALSE(harness.view->isTrackingGesture());
}

TEST_F(CanvasObjectViewTest, AnObjectThatCannotBeDuplicatedMovesItself)
{
    auto rectangle = addRectangle(QRectF(10, 10, 20, 20));
    CanvasObjectView* view = viewOf(rectangle);
    harness.controller->makesDuplicates = false;
    setModifiersOverrideForTesting(Qt::AltModifier);
    test::press(harness.view, QPointF(15, 15));
    test::drag(harness.view, QPointF(18, 16));
    test::drag(harness.view, QPointF(19, 17));
    test::release(harness.view, QPointF(19, 17));
    // The controller is asked for a duplicate once, although option stays down for both drags. As
    // it makes none, the same view goes on without a second willTrack or start, and the first drag
    // already moves it.
    const std::vector<ViewCall> expected {
        { "shouldTrack", view },
        { "willTrack", view },
        { "start", view },
        { "duplicate", view },
        { "continue", view },
        { "continue", view },
        { "end", view },
        { "didTrack", view },
    };
    EXPECT_EQ(harness.controller->takeCalls(), expected);
    EXPECT_EQ(rectangle->rect(), QRectF(14, 12, 20, 20));
}

TEST_F(CanvasObjectViewTest, ShiftLocksTheMoveToOneAxisAtOnce)
{
    harness.view->setMagnification(2);
    auto rectangle = addRectangle(QRectF(10, 10, 20, 20));
    // At magnification 2 the rectangle covers the points from 20 to 60 on both axes, so this press
    // hits it.
    test::press(harness.view, QPointF(30, 30));
    test::drag(harness.view, QPointF(40, 33));
    // (10, 3) points is (5, 1.5) pixels, rounded away from zero.
    EXPECT_EQ(rectangle->rect().topLeft(), QPointF(15, 12));
    test::pressModifiers(harness.view, Qt::ShiftModifier, Qt::Key_Shift);
    // The key alone has to update the rect, without a mouse move. 5 pixels across outweigh 2 down,
    // so y goes back to 10.
    EXPECT_EQ(rectangle->rect().topLeft(), QPointF(15, 10));
    // The axis stays while shift is held, even when the mouse turns.
    test::drag(harness.view, QPointF(34, 60));
    // The way from the press is now (4, 30) points or (2, 15) pixels, of which only the 2 across
    // count.
    EXPECT_EQ(rectangle->rect().topLeft(), QPointF(12, 10));
    test::releaseModifiers(harness.view, Qt::Key_Shift);
    // Without the lock both parts apply again at once: 10 + 2 and 10 + 15.
    EXPECT_EQ(rectangle->rect().topLeft(), QPointF(12, 25));
    // Pressed again, shift chooses the axis afresh: now vertical.
    test::pressModifiers(harness.view, Qt::ShiftModifier, Qt::Key_Shift);
    // Now 15 down outweigh 2 across, so x returns to 10 and y keeps its 25.
    EXPECT_EQ(rectangle->rect().topLeft(), QPointF(10, 25));
    test::release(harness.view, QPointF(34, 60));
    EXPECT_EQ(rectangle->rect().size(), QSizeF(20, 20));
}

TEST_F(CanvasObjectViewTest, TheSpaceBarSwitchesMoveModeDuringAGesture)
{
    auto rectangle = addRectangle(QRectF(10, 10, 20, 20));
    CanvasObjectView* view = viewOf(rectangle);
    test::press(harness.view, QPointF(15, 15));
    test::drag(harness.view, QPointF(17, 15));
    harness.controller->takeCalls();
    test::sendKey(harness.view, QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_TRUE(view->isInMoveMode());
    // Entering the mode keeps the last mouse position and the rect of that moment, which the first
    // drag had already moved from x = 10 to 12.
    EXPECT_EQ(view->pointWhenEnteredMoveMode(), QPointF(17, 15));
    EXPECT_EQ(view->canvasObjectRectWhenEnteredMoveMode(), QRectF(12, 10, 20, 20));
    // Repeats of a held key change nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(harness.view, &repeat);
    test::drag(harness.view, QPointF(19, 15));
    // The release ends move mode before the gesture's end.
    test::release(harness.view, QPointF(19, 15));
    // No release of the space bar was sent, so the mouse release alone has to end the mode.
    EXPECT_FALSE(view->isInMoveMode());
    const std::vector<ViewCall> expected {
        { "moveModeOn", view },
        { "continue", view },
        { "continue", view },
        { "continue", view },
        { "moveModeOff", view },
        { "end", view },
        { "didTrack", view },
    };
    EXPECT_EQ(harness.controller->takeCalls(), expected);
}

TEST_F(CanvasObjectViewTest, AMeaninglessObjectIsRemovedWhenItsGestureEnds)
{
    auto rectangle = addRectangle(QRectF(10, 10, 20, 20));
    CanvasObjectView* view = viewOf(rectangle);
    test::press(harness.view, QPointF(15, 15));
    // Emptied in the middle of the gesture. No drag follows that could set the rect again before
    // the release.
    rectangle->setRect(QRectF(10, 10, 0, 0));
    test::release(harness.view, QPointF(15, 15));
    EXPECT_TRUE(harness.canvas->canvasObjectsWithGroupName(Rectangle::groupName()).empty());
    const auto calls = harness.controller->takeCalls();
    // Only the presence of the entry is checked, not its place. The object has left the canvas by
    // now, so the view pointer is just compared and not used.
    EXPECT_NE(std::find(calls.begin(), calls.end(), ViewCall { "removed", view }), calls.end());
}

TEST_F(CanvasObjectViewTest, KnobsResizeTheirObjectsRect)
{
    // Has to come before addRectangle, which already makes the view.
    harness.controller->viewFactory = &test::FakeController::makeView;
    auto rectangle = addRectangle(QRectF(10, 10, 20, 20));
    auto* knob = new ResizeKnobView;
    knob->setOwningObjectView(viewOf(rectangle));
    knob->setEdge(ResizeKnobView::BottomRight);
    harness.view->addCanvasObjectView(knob);
    harness.view->setMagnification(2);
    harness.layout();
    // The corner (30, 30) lies at (60, 60) in points at magnification 2, and the knob reaches 5
    // points to each side of it whatever the magnification.
    EXPECT_EQ(knob->frame(), QRectF(55, 55, 10, 10));
    EXPECT_EQ(knob->cursor()->shape(), Cursors::resizeNorthWestSouthEastCursor().shape());

    // 4 pixels left and 6 down, in points at s = 2.
    test::press(harness.view, QPointF(60, 60));
    test::drag(harness.view, QPointF(56, 66));
    test::drag(harness.view, QPointF(52, 72));
    test::release(harness.view, QPointF(52, 72));
    EXPECT_EQ(rectangle->rect(), QRectF(10, 10, 16, 26));
    // Still the rect from before the drag, not the resized one.
    EXPECT_EQ(knob->rectForResize(), QRectF(10, 10, 20, 20));
    harness.layout();
    // The knob follows at the next layout: the corner (26, 36) is at (52, 72) in points, less 5 on
    // each axis.
    EXPECT_EQ(knob->frame(), QRectF(47, 67, 10, 10));
}

TEST_F(CanvasObjectViewTest, AKnobDraggedPastTheOppositeSideFlipsTheRect)
{
    harness.controller->viewFactory = &test::FakeController::makeView;
    auto rectangle = addRectangle(QRectF(10, 10, 20, 20));
    auto* knob = new ResizeKnobView;
    knob->setOwningObjectView(viewOf(rectangle));
    knob->setEdge(ResizeKnobView::Left);
    harness.view->addCanvasObjectView(knob);
    // Large enough that the rectangle's label, which lies above every
    // object view, leaves the knob free.
    harness.view->setMagnification(4);
    harness.layout();
    // The left knob sits halfway down the left side, at (10, 20) in pixels, which is (40, 80) at
    // magnification 4.
    test::press(harness.view, QPointF(40, 80));
    test::drag(harness.view, QPointF(140, 80));
    test::release(harness.view, QPointF(140, 80));
    // 100 points are 25 pixels, so the left side goes from 10 to 35, past the right side at 30.
    // The rect then spans 30 to 35 and is stored with a positive width.
    EXPECT_EQ(rectangle->rect(), QRectF(30, 10, 5, 20));
}

TEST_F(CanvasObjectViewTest, APressOnALabelActsOnItsObject)
{
    harness.controller->viewFactory = &test::FakeController::makeView;
    auto line = Line::lineVertical(true);
    line->setRect(QRectF(100, 20, 1, 100));
    harness.canvas->addCanvasObject(line);
    harness.layout();
    MeasurementLabel* label = harness.view->measurementLabelForGUID(line->GUID());
    ASSERT_NE(label, nullptr);
    // Taken once before the drag, so the events keep to their points even if the label moves along
    // with its line.
    const QPointF inLabel = harness.view->measurementLabelFrame(label).topLeft() + QPointF(1, 1);
    // Outside the line's own view, inside its label.
    ASSERT_FALSE(harness.controller->viewFor(line)->frame().contains(inLabel));
    test::press(harness.view, inLabel);
    test::drag(harness.view, inLabel + QPointF(0, 5));
    test::release(harness.view, inLabel + QPointF(0, 5));
    // The drag goes 5 points straight down, so only y changes, from 20 to 25, just as if the line
    // itself had been pressed.
    EXPECT_EQ(line->rect(), QRectF(100, 25, 1, 100));
}

} // namespace
} // namespace tarvel
