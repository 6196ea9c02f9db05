/*
 * Checks how the canvas view converts coordinates, zooms and scrolls, stacks and lays out object
 * views, places labels, and passes mouse input on. Objects go into the harness's canvas and their
 * views are looked up through its controller; frames and labels are read after a layout pass. The
 * controller also stands in for the tool: tests set its answers, such as whether a view may be
 * tracked or a press accepted, and read back the calls it recorded. Each test gets its own
 * harness, while the mouse pointer is moved for the whole screen.
 */
#include "CanvasViewTestSupport.h"

#include "canvasview/CanvasLayout.h"
#include "canvasview/MeasurementLabel.h"
#include "canvasview/ResizeKnobView.h"

#include <QScrollBar>

namespace tarvel {
namespace {

using test::CanvasHarness;
using test::ViewCall;

// Views of these tests stand on a screen of scale 1; the scale 2 cases are
// in scale2/CanvasViewOnScaleTwoTest.cpp.
class CanvasViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.isReady());
        // The frames expected below hold only at this scale, and a failed assertion here keeps the
        // test body from running.
        ASSERT_EQ(harness.view->backingScaleFactor(), 1.0);
    }

    std::shared_ptr<Rectangle> addRectangle(const QRectF& rect)
    {
        auto rectangle = Rectangle::rectangle();
        rectangle->setRect(rect);
        harness.canvas->addCanvasObject(rectangle);
        return rectangle;
    }

    std::shared_ptr<Line> addLine(const QRectF& rect, bool vertical, bool preview = false)
    {
        auto line = Line::lineVertical(vertical);
        // Rectangle and preview flag are set before the line joins the canvas, so the view made
        // for it starts from the finished object.
        line->setRect(rect);
        line->setPreview(preview);
        harness.canvas->addCanvasObject(line);
        return line;
    }

    std::shared_ptr<Guide> addGuide(double offset, bool vertical)
    {
        auto guide = Guide::guideWithOffset(offset, vertical);
        harness.canvas->addCanvasObject(guide);
        return guide;
    }

    // At magnification 1 this canvas fits inside the 400 × 300 visible area; from magnification 2,
    // at 600 × 400, it scrolls both ways.
    CanvasHarness harness { QSize(300, 200) };
};

TEST_F(CanvasViewTest, ConvertsBetweenViewPointsAndCanvasPixels)
{
    CanvasView* view = harness.view;
    EXPECT_EQ(view->magnification(), 1);
    EXPECT_EQ(view->size(), QSize(300, 200));
    view->setMagnification(2);
    EXPECT_EQ(view->pointsPerCanvasPixel(), 2);
    EXPECT_EQ(view->size(), QSize(600, 400));
    // Plain conversion keeps fractions: 41 points at two points per pixel are 20.5 canvas pixels,
    // and the way back is exact.
    EXPECT_EQ(view->canvasPointForPoint(QPointF(20, 41)), QPointF(10, 20.5));
    EXPECT_EQ(view->pointForCanvasPoint(QPointF(10, 20.5)), QPointF(20, 41));

    view->setMagnification(1);
    // Halves round away from zero on both sides. Adding 0.5 and taking the floor would turn -2.5
    // into -2 and -0.5 into 0.
    const struct {
        QPointF point;
        QPointF rounded;
    } cases[] = {
        { QPointF(2.5, -2.5), QPointF(3, -3) },
        { QPointF(2.49, -2.51), QPointF(2, -3) },
        { QPointF(-0.5, 0.5), QPointF(-1, 1) },
    };
    for (const auto& entry : cases)
        EXPECT_EQ(view->roundedCanvasPointForPoint(entry.point), entry.rounded);

    // Fractional magnifications size the view unrounded; the widget covers it.
    view->setMagnification(0.66);
    // 300 × 0.66 is 198 and 200 × 0.66 is 132. The comparison allows for the last bits because
    // 0.66 has no exact binary form.
    EXPECT_DOUBLE_EQ(view->exactSize().width(), 198);
    EXPECT_DOUBLE_EQ(view->exactSize().height(), 132);
}

TEST_F(CanvasViewTest, EventsConvertFromTheirPosition)
{
    CanvasView* view = harness.view;
    view->setMagnification(4);
    QMouseEvent event(QEvent::MouseMove, QPointF(43, 17), view->mapToGlobal(QPointF(43, 17)), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    // 43 / 4 is 10.75 and 17 / 4 is 4.25, which round to 11 and 4.
    EXPECT_EQ(view->canvasPointForEvent(&event), QPointF(10.75, 4.25));
    EXPECT_EQ(view->roundedCanvasPointForEvent(&event), QPointF(11, 4));

    // An event given to another widget is moved into the view's coordinates.
    const auto converted = view->convertedMouseEvent(&event, harness.scrollArea->viewport());
    // The same position is read here as local to the viewport, so the result depends on where the
    // view lies within it.
    EXPECT_EQ(converted->position(), view->mapFrom(harness.scrollArea->viewport(), QPointF(43, 17)));
}

TEST_F(CanvasViewTest, CentringScrollsTheCanvasPointIntoTheMiddle)
{
    CanvasView* view = harness.view;
    view->setMagnificationCenteredAtCanvasPoint(4, QPointF(120, 80));
    EXPECT_EQ(view->magnification(), 4);
    const QRectF visible = view->visibleRect();
    EXPECT_EQ(visible.size(), QSizeF(400, 300));
    // Canvas point (120, 80) lies at view point (480, 320) at magnification 4. The view is then
    // 1200 × 800, large enough to scroll that point to the middle.
    EXPECT_EQ(visible.center(), QPointF(480, 320));
    EXPECT_EQ(view->canvasPointAtCenter(), QPointF(120, 80));

    // Near the edge the scroll range keeps the position inside the canvas.
    view->setMagnificationCenteredAtCanvasPoint(2, QPointF(295, 5));
    // Centring view point (590, 10) would need the origin (390, -140). The view is 600 × 400, so
    // the horizontal origin stops at 600 - 400 = 200 and the vertical one at 0.
    EXPECT_EQ(view->visibleRect(), QRectF(200, 0, 400, 300));
}

TEST_F(CanvasViewTest, TheSameMagnificationAgainNeitherResizesNorScrolls)
{
    CanvasView* view = harness.view;
    view->setMagnificationCenteredAtCanvasPoint(4, QPointF(120, 80));
    const QRectF visible = view->visibleRect();
    // The different centre point has no effect, because the magnification is already 4.
    view->setMagnificationCenteredAtCanvasPoint(4, QPointF(10, 10));
    EXPECT_EQ(view->visibleRect(), visible);
    // A size that does not fit the magnification serves as a probe: if setting 4 again resized the
    // view, it would return to 1200 × 800.
    view->resize(100, 100);
    view->setMagnification(4);
    EXPECT_EQ(view->size(), QSize(100, 100));
}

TEST_F(CanvasViewTest, PinnedZoomKeepsTheScrollOffsetWithoutTheMouse)
{
    CanvasView* view = harness.view;
    view->setMagnificationCenteredAtCanvasPoint(2, QPointF(150, 100));
    const QPointF origin = view->visibleRect().topLeft();
    // With the pointer outside the view the given canvas point is not used. The old origin (100,
    // 50) is still within the scroll range at magnification 3, so no limit moves it.
    view->setMagnificationPinnedAtCanvasPoint(3, QPointF(10, 10));
    EXPECT_EQ(view->magnification(), 3);
    EXPECT_EQ(view->visibleRect().topLeft(), origin);
}

TEST_F(CanvasViewTest, PinnedZoomKeepsTheCanvasPointUnderTheMouse)
{
    CanvasView* view = harness.view;
    view->setMagnificationCenteredAtCanvasPoint(2, QPointF(150, 100));
    const QPointF mouse(120, 90);
    // The pointer must be in place before the zoom, since the view reads the real mouse location.
    // With the origin at (100, 50) it stands on view point (220, 140), which is canvas point (110,
    // 70).
    QCursor::setPos(harness.scrollArea->viewport()->mapToGlobal(mouse.toPoint()));
    QPointF before;
    ASSERT_TRUE(view->convertMouseLocationToCanvasPoint(&before));
    view->setMagnificationPinnedAtCanvasPoint(4, before);
    QPointF after;
    ASSERT_TRUE(view->convertMouseLocationToCanvasPoint(&after));
    // A quarter of a canvas pixel is one view point at magnification 4, which leaves room for
    // scrolling in whole points.
    EXPECT_NEAR(after.x(), before.x(), 0.25);
    EXPECT_NEAR(after.y(), before.y(), 0.25);
}

TEST_F(CanvasViewTest, TheMouseLocationOutsideTheViewLeavesThePointAlone)
{
    // A value that no position in the view could give, so a write on the failing path would show.
    QPointF point(-7, -7);
    EXPECT_FALSE(harness.view->convertMouseLocationToCanvasPoint(&point));
    EXPECT_EQ(point, QPointF(-7, -7));
    QCursor::setPos(harness.view->mapToGlobal(QPoint(30, 40)));
    EXPECT_TRUE(harness.view->convertMouseLocationToCanvasPoint(&point));
    EXPECT_EQ(point, QPointF(30, 40));
}

TEST_F(CanvasViewTest, ViewsStackByOrderThenByAge)
{
    auto rectangle = addRectangle(QRectF(10, 10, 20, 20));
    auto line = addLine(QRectF(5, 5, 1, 30), true);
    auto preview = addLine(QRectF(50, 5, 1, 30), true, true);
    auto guide = addGuide(40, false);
    auto marquee = std::make_shared<Marquee>();
    marquee->setRect(QRectF(0, 0, 5, 5));
    harness.canvas->addCanvasObject(marquee);
    auto* knob = new ResizeKnobView;
    knob->setOwningObjectView(harness.controller->viewFor(rectangle));
    knob->setEdge(ResizeKnobView::Top);
    harness.view->addCanvasObjectView(knob);

    // The list runs from the topmost view down. Kind decides before age: the preview line was
    // created after the placed line and still stands below it, and the rectangle is lowest
    // although it was added first.
    const std::vector<CanvasObjectView*> expected {
        harness.controller->viewFor(guide),
        harness.controller->viewFor(marquee),
        knob,
        harness.controller->viewFor(line),
        harness.controller->viewFor(preview),
        harness.controller->viewFor(rectangle),
    };
    EXPECT_EQ(harness.view->canvasObjectViews(), expected);
}

TEST_F(CanvasViewTest, NewerObjectsStackAboveOlderOnes)
{
    auto older = Rectangle::rectangle();
    older->readFromDictionary({ { "GUID", "Rectangle-A" }, { "t", 100.0 }, { "x", 0.0 }, { "y", 0.0 },
        { "width", 9.0 }, { "height", 9.0 } });
    auto newer = Rectangle::rectangle();
    newer->readFromDictionary({ { "GUID", "Rectangle-B" }, { "t", 102.0 }, { "x", 0.0 }, { "y", 0.0 },
        { "width", 9.0 }, { "height", 9.0 } });
    // The object with the higher t is added first, so simply putting each added view on top would
    // give the opposite order.
    harness.canvas->addCanvasObject(newer);
    harness.canvas->addCanvasObject(older);
    const std::vector<CanvasObjectView*> expected { harness.controller->viewFor(newer), harness.controller->viewFor(older) };
    EXPECT_EQ(harness.view->canvasObjectViews(), expected);
}

TEST_F(CanvasViewTest, LayoutPlacesEveryViewAndGuidesReachAcrossTheCanvas)
{
    harness.view->setMagnification(2);
    auto rectangle = addRectangle(QRectF(10, 20, 30, 40));
    auto line = addLine(QRectF(10, 5, 1, 20), true);
    auto horizontalGuide = addGuide(12, false);
    auto verticalGuide = addGuide(7, true);
    harness.layout();

    // Positions and sizes are doubled by the magnification. The line's view is four points wide
    // around the middle of its pixel column: 10.5 × 2 is 21, so it starts at 19.
    EXPECT_EQ(harness.controller->viewFor(rectangle)->frame(), QRectF(20, 40, 60, 80));
    EXPECT_EQ(harness.controller->viewFor(line)->frame(), QRectF(19, 10, 4, 40));
    // A guide's view starts this far before the canvas origin and is twice as long, so it passes
    // the canvas edge at both ends. 600 and 400 are the view's size at magnification 2. Across its
    // direction it is four points thick around the boundary: offset 12 gives 24, hence 22 to 26.
    const double reachX = harness.scrollArea->width() + 600;
    const double reachY = harness.scrollArea->height() + 400;
    EXPECT_EQ(harness.controller->viewFor(horizontalGuide)->frame(), QRectF(-reachX, 22, 2 * reachX, 4));
    EXPECT_EQ(harness.controller->viewFor(verticalGuide)->frame(), QRectF(12, -reachY, 4, 2 * reachY));

    // A change of the object reaches the view with the next layout.
    rectangle->setRect(QRectF(0, 0, 5, 5));
    harness.layout();
    EXPECT_EQ(harness.controller->viewFor(rectangle)->frame(), QRectF(0, 0, 10, 10));
}

TEST_F(CanvasViewTest, LabelsComeAndGoWithTheirViews)
{
    auto rectangle = addRectangle(QRectF(10, 20, 30, 40));
    auto guide = addGuide(12, false);
    harness.layout();
    // Two objects but one label, because a guide has none.
    ASSERT_EQ(harness.view->measurementLabels().size(), 1u);
    MeasurementLabel* label = harness.view->measurementLabelForGUID(rectangle->GUID());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(harness.view->measurementLabelForGUID(guide->GUID()), nullptr);
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->owningObjectView(), harness.controller->viewFor(rectangle));
    const QRectF frame = harness.view->measurementLabelFrame(label);
    EXPECT_EQ(frame, CanvasLayout::centredLabelFrame(QRectF(10, 20, 30, 40), label->intrinsicContentSize()));
    EXPECT_EQ(label->frame(), frame);

    // QPointer turns null when its object is destroyed, so the test can watch for the deletion
    // without touching freed memory. Removal takes the view and label out of the lists at once,
    // while both objects live on until the deferred deletes are delivered.
    const QPointer<CanvasObjectView> view = harness.controller->viewFor(rectangle);
    const QPointer<MeasurementLabel> guardedLabel = label;
    harness.canvas->removeCanvasObject(rectangle);
    EXPECT_TRUE(harness.view->measurementLabels().empty());
    // The test still holds the rectangle, so its GUID can be read after removal.
    EXPECT_EQ(harness.view->measurementLabelForGUID(rectangle->GUID()), nullptr);
    EXPECT_TRUE(harness.view->canvasObjectViews().size() == 1);
    // Released once control returns to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());
    EXPECT_TRUE(guardedLabel.isNull());
}

TEST_F(CanvasViewTest, AVerticalLabelClimbsAboveHorizontalLinesBelowItsCentre)
{
    harness.view->setMagnification(1);
    auto vertical = addLine(QRectF(100, 20, 1, 100), true);
    // The vertical line's centre is at row 70, just above these lines, so a centred label would
    // overlap their views. The two views touch, leaving no gap between them for a label.
    addLine(QRectF(50, 72, 100, 1), false);
    addLine(QRectF(50, 76, 100, 1), false);
    harness.layout();
    MeasurementLabel* label = harness.view->measurementLabelForGUID(vertical->GUID());
    const QRectF frame = harness.view->measurementLabelFrame(label);
    const QRectF centred = CanvasLayout::centredLabelFrame(harness.controller->viewFor(vertical)->frame(),
        label->intrinsicContentSize());
    // The horizontal line views cover rows 71…74 and 75…78.
    EXPECT_EQ(frame.bottom(), 71);
    // The label moves up only and keeps its horizontal position; its bottom edge touches the upper
    // line's view without overlapping it.
    EXPECT_LT(frame.y(), centred.y());
    EXPECT_EQ(frame.x(), centred.x());
}

TEST_F(CanvasViewTest, ALabelReturnsToItsCentreWhenTheLinesItAvoidedAreRemoved)
{
    harness.view->setMagnification(1);
    auto vertical = addLine(QRectF(100, 20, 1, 100), true);
    auto first = addLine(QRectF(50, 72, 100, 1), false);
    auto second = addLine(QRectF(50, 76, 100, 1), false);
    harness.layout();
    MeasurementLabel* label = harness.view->measurementLabelForGUID(vertical->GUID());
    const QRectF centred = CanvasLayout::centredLabelFrame(harness.controller->viewFor(vertical)->frame(),
        label->intrinsicContentSize());
    // Makes sure the label was really displaced, since otherwise the last check would pass without
    // any return to the centre.
    ASSERT_NE(harness.view->measurementLabelFrame(label), centred);

    harness.canvas->removeCanvasObject(first);
    harness.canvas->removeCanvasObject(second);
    // Removing a line only marks the layout as needed. The test does not call layout() itself, so
    // this also shows that the event loop performs it.
    EXPECT_TRUE(harness.view->needsLayout());
    EXPECT_TRUE(test::processEventsUntil([&] { return !harness.view->needsLayout(); }));
    EXPECT_EQ(harness.view->measurementLabelFrame(label), centred);
}

TEST_F(CanvasViewTest, HitTestsFindTheTopmostViewTheControllerLetsTrack)
{
    auto rectangle = addRectangle(QRectF(10, 10, 50, 50));
    auto guide = addGuide(20, true);
    harness.layout();
    CanvasObjectView* guideView = harness.controller->viewFor(guide);
    CanvasObjectView* rectangleView = harness.controller->viewFor(rectangle);
    // The guide's view spans columns 18 to 22 and lies over the rectangle, so it wins at column
    // 20.
    EXPECT_EQ(harness.view->canvasObjectHitTest(QPointF(20, 30)), guideView);
    // Refusing the guide lets the search go on to the next view below, not end with nothing.
    harness.controller->shouldTrack = [guideView](CanvasObjectView* view) { return view != guideView; };
    EXPECT_EQ(harness.view->canvasObjectHitTest(QPointF(20, 30)), rectangleView);
    EXPECT_EQ(harness.view->canvasObjectHitTest(QPointF(5, 5)), nullptr);
    // The right and bottom edges are outside.
    EXPECT_EQ(harness.view->canvasObjectHitTest(QPointF(60, 30)), nullptr);
}

TEST_F(CanvasViewTest, TheCursorComesFromTheViewUnderTheMouseOrTheTool)
{
    harness.controller->toolCursor = QCursor(Qt::CrossCursor);
    auto guide = addGuide(20, true);
    addRectangle(QRectF(50, 50, 50, 50));
    harness.layout();

    // The pointer is moved first, because invalidateCursors() chooses the cursor for wherever the
    // pointer is at that moment.
    const auto cursorAt = [&](QPoint point) {
        QCursor::setPos(harness.view->mapToGlobal(point));
        harness.view->invalidateCursors();
        return harness.view->cursor().shape();
    };
    EXPECT_EQ(cursorAt(QPoint(20, 100)), Qt::SizeHorCursor);
    EXPECT_EQ(cursorAt(QPoint(60, 60)), Qt::ArrowCursor);
    EXPECT_EQ(cursorAt(QPoint(150, 20)), Qt::CrossCursor);
    // A view the controller does not let track gives no cursor.
    harness.controller->shouldTrack = [](CanvasObjectView*) { return false; };
    EXPECT_EQ(cursorAt(QPoint(20, 100)), Qt::CrossCursor);
}

TEST_F(CanvasViewTest, APressOnTheEmptyCanvasIsTheToolsGesture)
{
    CanvasView* view = harness.view;
    // The press hits no object view, and the controller accepts it by default, so the view starts
    // tracking.
    test::press(view, QPointF(10, 10));
    EXPECT_TRUE(view->isTrackingGesture());
    // Keys wait until the tool's gesture is over.
    int keysSeen = 0;
    // Counts key presses delivered to the view and returns false, so that the view still receives
    // them.
    struct KeyCounter : QObject {
        int* count;
        explicit KeyCounter(int* count)
            : count(count)
        {
        }
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress)
                ++*count;
            return false;
        }
    } counter(&keysSeen);
    view->installEventFilter(&counter);
    test::sendKey(view, QEvent::KeyPress, Qt::Key_Space, " ");
    test::drag(view, QPointF(12, 11));
    test::drag(view, QPointF(15, 13));
    test::release(view, QPointF(16, 13));
    EXPECT_FALSE(view->isTrackingGesture());
    EXPECT_EQ(keysSeen, 0);
    // The release lets the waiting key go, but it arrives as a posted event, so the count changes
    // only once those are delivered.
    QCoreApplication::sendPostedEvents(view);
    EXPECT_EQ(keysSeen, 1);
    view->removeEventFilter(&counter);

    const std::vector<ViewCall> expected { { "mouseDown" }, { "mouseDragged" }, { "mouseDragged" }, { "mouseUp" } };
    EXPECT_EQ(harness.controller->takeCalls(), expected);
    // The release position (16, 13) is not reported as a drag. At magnification 1 view points and
    // canvas pixels have the same numbers.
    EXPECT_EQ(harness.controller->drags, (std::vector<QPoint> { QPoint(12, 11), QPoint(15, 13) }));
}

TEST_F(CanvasViewTest, AToolThatDeclinesTheGestureGetsNoDrags)
{
    // A refused press leaves the view not tracking, so neither the move nor the release that
    // follows is passed on.
    harness.controller->mouseDownAnswer = false;
    test::press(harness.view, QPointF(10, 10));
    EXPECT_FALSE(harness.view->isTrackingGesture());
    test::drag(harness.view, QPointF(12, 11));
    test::release(harness.view, QPointF(12, 11));
    const std::vector<ViewCall> expected { { "mouseDown" } };
    EXPECT_EQ(harness.controller->takeCalls(), expected);
}

TEST_F(CanvasViewTest, ALostReleaseEndsTheGestureAtTheNextPress)
{
    test::press(harness.view, QPointF(10, 10));
    // A move with no button held during a gesture means that the release never arrived. The view
    // then reports mouseUp itself, and the move is not passed on as a drag.
    test::sendMouse(harness.view, QEvent::MouseMove, QPointF(20, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(harness.view->isTrackingGesture());
    const std::vector<ViewCall> expected { { "mouseDown" }, { "mouseUp" } };
    EXPECT_EQ(harness.controller->takeCalls(), expected);
}

TEST_F(CanvasViewTest, MovesWithoutAButtonReachTheController)
{
    QCursor::setPos(harness.view->mapToGlobal(QPoint(30, 30)));
    // Moving the pointer may already have caused calls, so the record is emptied before the move
    // under test.
    harness.controller->takeCalls();
    test::sendMouse(harness.view, QEvent::MouseMove, QPointF(30, 30), Qt::NoButton, Qt::NoButton);
    const auto calls = harness.controller->takeCalls();
    // back() on an empty vector is undefined, so the test must stop here if nothing was recorded.
    // Only the last call is compared, as others may come before it.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), ViewCall { "mouseMoved" });
}

} // namespace
} // namespace tarvel
