/*
 * Exercises the move, hand, marquee, rectangle and zoom tools with mouse and key events on a shown
 * canvas, along with the rule that decides whether an object view takes a press itself or leaves
 * it to the tool. Gestures run in the order press, drag, release, and many rects are checked
 * between the steps because they change while the mouse is down. Points are canvas coordinates
 * except in the hand tool's tests: its drag scrolls the canvas under the mouse, so those events
 * are sent at window points, which stay put.
 */
#include "ToolsTestSupport.h"

#include "settings/MeasurementText.h"
#include "system/Cursors.h"
#include "readout/CursorInfo.h"

#include <array>

namespace tarvel::test {
namespace {

QImage plainImage(QSize size)
{
    QImage image(size, QImage::Format_RGBX8888);
    image.fill(QColor(200, 210, 220));
    return image;
}

std::shared_ptr<Rectangle> addRectangle(const ShownCanvas& shown, const QRectF& rect)
{
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(rect);
    shown.canvas().addCanvasObject(rectangle);
    return rectangle;
}

// Null stands for no rectangle, for several, and for an object of another type. A caller's
// ASSERT_TRUE therefore also proves that no second rectangle was added.
std::shared_ptr<Rectangle> onlyRectangle(const ShownCanvas& shown)
{
    const auto rectangles = shown.objects(Rectangle::groupName());
    return rectangles.size() == 1 ? std::dynamic_pointer_cast<Rectangle>(rectangles[0]) : nullptr;
}

// Looks the marquee up afresh on every call, so comparing two results shows whether the tool kept
// the object or replaced it.
std::shared_ptr<Marquee> onlyMarquee(const ShownCanvas& shown)
{
    const auto marquees = shown.objects(Marquee::groupName());
    return marquees.size() == 1 ? std::dynamic_pointer_cast<Marquee>(marquees[0]) : nullptr;
}

// The text lives in a shared object and not in the canvas under test, so a gesture that failed to
// clear it would still show in a later test.
QString readout(const QString& key)
{
    return CursorInfo::sharedInstance()->textForKey(key);
}

// Move tool

TEST(MoveTool, AClickOnTheEmptyCanvasClearsTheSelectionAndTracksNothing)
{
    ShownCanvas shown(plainImage({ 200, 150 }));
    ASSERT_TRUE(shown.ready);
    const auto first = addRectangle(shown, { 20, 20, 30, 30 });
    const auto second = addRectangle(shown, { 60, 20, 30, 30 });
    shown.canvas().selectObject(first);
    shown.canvas().selectObject(second);
    shown.select("move");

    shown.press({ 150, 100 });
    EXPECT_TRUE(shown.canvas().selectedObjects().empty());
    // With no object under the press there is nothing to move, so the drag that follows must leave
    // both rectangles where they were.
    EXPECT_FALSE(shown.view()->isTrackingGesture());
    shown.drag({ 160, 110 });
    shown.release({ 160, 110 });
    EXPECT_EQ(first->rect(), QRectF(20, 20, 30, 30));
    EXPECT_EQ(second->rect(), QRectF(60, 20, 30, 30));
}

TEST(MoveTool, PressingAnObjectSelectsAndMovesIt)
{
    ShownCanvas shown(plainImage({ 200, 150 }), 2);
    ASSERT_TRUE(shown.ready);
    const auto rectangle = addRectangle(shown, { 20, 20, 30, 30 });
    // The rectangle was added in code, so the views are laid out before a press has to land on it.
    shown.view()->layoutNow();
    shown.select("move");

    shown.press({ 30, 30 });
    EXPECT_EQ(shown.canvas().selectedObjects(), (Canvas::ObjectList { rectangle }));
    shown.drag({ 35, 33 });
    shown.release({ 35, 33 });
    // The rectangle moves by the distance dragged, 5 and 3, from 20, 20 to 25, 23. It keeps its
    // offset from the mouse, which took hold of it 10 inside its corner.
    EXPECT_EQ(rectangle->rect(), QRectF(25, 23, 30, 30));
    // Its knobs came with the selection.
    EXPECT_EQ(shown.controller->knobsOf(rectangle).size(), 8u);
}

// Hand tool

TEST(HandTool, DraggingScrollsTheContentWithTheMouse)
{
    ShownCanvas shown(plainImage({ 1000, 800 }));
    ASSERT_TRUE(shown.ready);
    QAbstractScrollArea* scrollArea = shown.controller->scrollArea();
    // Starting away from the edge leaves room to scroll both ways; from 0 a drag to the right or
    // down could show no movement.
    scrollArea->horizontalScrollBar()->setValue(100);
    scrollArea->verticalScrollBar()->setValue(100);
    shown.select("hand");
    HandTool* hand = shown.toolbox().handTool();

    const QPointF start(200, 150);
    shown.movePointer(shown.window()->mapToGlobal(start).toPoint());
    shown.sendAtWindowPoint(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(hand->isActive());
    EXPECT_EQ(shown.view()->cursor().shape(), Qt::ClosedHandCursor);

    // 30 right and 20 up: the content follows the mouse.
    shown.sendAtWindowPoint(QEvent::MouseMove, start + QPointF(30, -20), Qt::NoButton, Qt::LeftButton);
    // The scroll position moves against the mouse: 100 - 30 = 70 across and 100 + 20 = 120 down.
    EXPECT_EQ(shown.view()->visibleRect().topLeft(), QPointF(70, 120));
    // Measured from the press, however far the view has moved since.
    shown.sendAtWindowPoint(QEvent::MouseMove, start + QPointF(-50, 40), Qt::NoButton, Qt::LeftButton);
    // Counted from the scroll position at the press, 100 + 50 = 150 and 100 - 40 = 60.
    EXPECT_EQ(shown.view()->visibleRect().topLeft(), QPointF(150, 60));
    // Beyond the scrollable range it stops at the edge.
    shown.sendAtWindowPoint(QEvent::MouseMove, start + QPointF(500, 300), Qt::NoButton, Qt::LeftButton);
    // Unclamped, this would be 100 - 500 = -400 and 100 - 300 = -200.
    EXPECT_EQ(shown.view()->visibleRect().topLeft(), QPointF(0, 0));
    shown.sendAtWindowPoint(QEvent::MouseMove, start + QPointF(-2000, -2000), Qt::NoButton, Qt::LeftButton);
    // The far edge depends on the size of the viewport, so it is read from the scroll bars instead
    // of being written as a number.
    const QPointF farthest(scrollArea->horizontalScrollBar()->maximum(), scrollArea->verticalScrollBar()->maximum());
    EXPECT_EQ(shown.view()->visibleRect().topLeft(), farthest);

    shown.sendAtWindowPoint(QEvent::MouseButtonRelease, start + QPointF(-2000, -2000), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(hand->isActive());
    EXPECT_EQ(shown.view()->cursor().shape(), Qt::OpenHandCursor);
}

TEST(HandTool, TheSpaceBarHoldsTheHandWhileAnotherToolIsSelected)
{
    ShownCanvas shown(plainImage({ 1000, 800 }));
    ASSERT_TRUE(shown.ready);
    QAbstractScrollArea* scrollArea = shown.controller->scrollArea();
    scrollArea->horizontalScrollBar()->setValue(100);
    scrollArea->verticalScrollBar()->setValue(100);
    shown.select("rectangle");

    // With no gesture under way, the space bar makes the hand the selected tool. While a rectangle
    // is being drawn the same key moves that rectangle instead and the tool stays, as a later test
    // checks.
    shown.key(QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_EQ(shown.controller->selectedTool(), shown.toolbox().handTool());
    const QPointF start(200, 150);
    shown.sendAtWindowPoint(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    shown.sendAtWindowPoint(QEvent::MouseMove, start + QPointF(-10, -10), Qt::NoButton, Qt::LeftButton);
    shown.sendAtWindowPoint(QEvent::MouseButtonRelease, start + QPointF(-10, -10), Qt::LeftButton, Qt::NoButton);
    // Ten to the left and ten up scrolls from 100 to 110 both ways. The rectangle tool must not
    // have seen the press, so no rectangle exists either.
    EXPECT_EQ(shown.view()->visibleRect().topLeft(), QPointF(110, 110));
    EXPECT_TRUE(shown.objects(Rectangle::groupName()).empty());

    // Letting go brings back the tool that was selected before the key went down.
    shown.key(QEvent::KeyRelease, Qt::Key_Space, " ");
    EXPECT_EQ(shown.controller->selectedTool(), shown.toolbox().rectangleTool());
}

// Marquee and rectangle tools

TEST(MarqueeTool, DrawsTheOneMarqueeFromThePress)
{
    ShownCanvas shown(plainImage({ 200, 150 }), 2);
    ASSERT_TRUE(shown.ready);
    shown.select("marquee");

    shown.press({ 10, 10 });
    // The marquee exists from the press on, before any drag, unlike a rectangle that would first
    // need a size.
    const auto first = onlyMarquee(shown);
    ASSERT_TRUE(first);
    shown.drag({ 50, 40 });
    EXPECT_EQ(first->rect(), QRectF(10, 10, 40, 30));
    EXPECT_EQ(readout(CursorInfo::newMarqueeKey()), MeasurementSizeString(40, 30));
    shown.release({ 50, 40 });
    EXPECT_EQ(first->rect(), QRectF(10, 10, 40, 30));
    EXPECT_EQ(readout(CursorInfo::newMarqueeKey()), QString());

    // Pressing the marquee itself draws it anew; pressing elsewhere makes a
    // new one in place of the first.
    shown.view()->layoutNow();
    // 20, 20 lies inside the marquee, which spans 10, 10 to 50, 40. The object is reused, but its
    // old corner is forgotten: the new rect starts at this press.
    shown.press({ 20, 20 });
    EXPECT_EQ(onlyMarquee(shown), first);
    shown.drag({ 25, 30 });
    shown.release({ 25, 30 });
    EXPECT_EQ(first->rect(), QRectF(20, 20, 5, 10));

    shown.view()->layoutNow();
    shown.press({ 100, 100 });
    const auto second = onlyMarquee(shown);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // The pointer held by the test lets it ask the replaced marquee for its canvas after it has
    // been taken off.
    EXPECT_EQ(first->canvas(), nullptr);
    shown.drag({ 80, 90 });
    shown.release({ 80, 90 });
    // The drag went up and to the left, so the press point becomes the bottom right corner and the
    // rect still has a positive size: 100 - 80 = 20 by 100 - 90 = 10.
    EXPECT_EQ(second->rect(), QRectF(80, 90, 20, 10));
    // The marquee is never selected.
    EXPECT_TRUE(shown.canvas().selectedObjects().empty());

    // Other tools hide it.
    shown.select("move");
    EXPECT_TRUE(shown.canvas().isGroupNameHidden(Marquee::groupName()));
}

TEST(MarqueeTool, AClickLeavesNoMarquee)
{
    ShownCanvas shown(plainImage({ 200, 150 }));
    ASSERT_TRUE(shown.ready);
    shown.select("marquee");
    shown.press({ 10, 10 });
    shown.release({ 10, 10 });
    EXPECT_TRUE(shown.objects(Marquee::groupName()).empty());
}

// Shift makes the drawn rectangle square: the fixed corner stays and the
// square grows towards the mouse, by the longer of the two sides.
TEST(RectangleTool, ShiftSquaresTowardsTheMouseFromTheFixedCorner)
{
    // For 50, 50 to 40, 20 the sides are 10 and 30, so the square is 30 wide and grows up and left
    // to 20, 20. Straight up, the mouse gives no horizontal side to choose, and the square grows
    // to the right: 50, 40 with side 10.
    const struct {
        QPointF press;
        QPointF mouse;
        QRectF expected;
        const char* what;
    } cases[] = {
        { { 10, 10 }, { 30, 50 }, { 10, 10, 40, 40 }, "down and right" },
        { { 10, 10 }, { 50, 20 }, { 10, 10, 40, 40 }, "down and right, wider than tall" },
        { { 50, 50 }, { 40, 20 }, { 20, 20, 30, 30 }, "up and left" },
        { { 50, 50 }, { 70, 40 }, { 50, 30, 20, 20 }, "up and right" },
        { { 50, 50 }, { 45, 80 }, { 20, 50, 30, 30 }, "down and left" },
        { { 50, 50 }, { 50, 40 }, { 50, 40, 10, 10 }, "straight up" },
        { { 50, 50 }, { 60, 60 }, { 50, 50, 10, 10 }, "already square" },
    };
    // Both tools must square in the same way, so they share the table. A fresh canvas for each row
    // keeps objects of earlier rows from being counted or pressed.
    for (const char* toolName : { "rectangle", "marquee" }) {
        for (const auto& entry : cases) {
            ShownCanvas shown(plainImage({ 200, 150 }));
            ASSERT_TRUE(shown.ready);
            shown.select(toolName);
            // Shift is held by this object until the end of the row, so it covers the press, the
            // drag and the release.
            HeldModifiers shift(Qt::ShiftModifier);
            shown.press(entry.press);
            shown.drag(entry.mouse);
            const std::shared_ptr<CanvasObject> drawn
                = std::string(toolName) == "rectangle" ? std::shared_ptr<CanvasObject>(onlyRectangle(shown))
                                                       : std::shared_ptr<CanvasObject>(onlyMarquee(shown));
            ASSERT_TRUE(drawn) << toolName << " " << entry.what;
            EXPECT_EQ(drawn->rect(), entry.expected) << toolName << " " << entry.what;
            shown.release(entry.mouse);
            EXPECT_EQ(drawn->rect(), entry.expected) << toolName << " " << entry.what;
        }
    }
}

TEST(RectangleTool, ShiftActsAtOnceWhilePressedDuringTheDrag)
{
    ShownCanvas shown(plainImage({ 200, 150 }));
    ASSERT_TRUE(shown.ready);
    shown.select("rectangle");
    shown.press({ 60, 60 });
    shown.drag({ 50, 30 });
    const auto rectangle = onlyRectangle(shown);
    ASSERT_TRUE(rectangle);
    EXPECT_EQ(rectangle->rect(), QRectF(50, 30, 10, 30));

    shown.holdModifiers(Qt::ShiftModifier, Qt::Key_Shift);
    // No drag is sent here, so the tool has to work from the last mouse point, 50, 30. The sides
    // are 10 and 30, and the square reaches from the fixed corner at 60, 60 back to 30, 30.
    EXPECT_EQ(rectangle->rect(), QRectF(30, 30, 30, 30));
    shown.releaseModifiers(Qt::Key_Shift);
    // Getting the narrow rect back needs the real mouse point; the squared rect no longer holds
    // the width of 10.
    EXPECT_EQ(rectangle->rect(), QRectF(50, 30, 10, 30));
    shown.release({ 50, 30 });
}

TEST(RectangleTool, DrawsASelectedRectangleWithItsReadout)
{
    ShownCanvas shown(plainImage({ 200, 150 }), 2);
    ASSERT_TRUE(shown.ready);
    shown.select("rectangle");
    shown.press({ 10, 10 });
    const auto rectangle = onlyRectangle(shown);
    ASSERT_TRUE(rectangle);
    // The same view is checked again after the release, so finishing the rectangle must not
    // replace it.
    auto* view = shown.controller->viewOf<RectangleObjectView>(rectangle);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isNewborn());
    shown.drag({ 30, 25 });
    EXPECT_EQ(rectangle->rect(), QRectF(10, 10, 20, 15));
    EXPECT_EQ(readout(CursorInfo::newRectangleKey()), MeasurementSizeString(20, 15));
    // While drawing, the size is shown in the readout and the view's own label is hidden. The
    // release swaps the two, so the size is not shown twice.
    EXPECT_TRUE(view->isMeasurementLabelHidden());

    shown.release({ 30, 25 });
    EXPECT_EQ(rectangle->rect(), QRectF(10, 10, 20, 15));
    EXPECT_EQ(readout(CursorInfo::newRectangleKey()), QString());
    EXPECT_FALSE(view->isNewborn());
    EXPECT_FALSE(view->isMeasurementLabelHidden());
    EXPECT_EQ(shown.canvas().selectedObjects(), (Canvas::ObjectList { rectangle }));
    EXPECT_EQ(shown.controller->finalizedNewbornCount(), 1);
}

TEST(RectangleTool, AGestureWithoutAreaLeavesNoRectangle)
{
    ShownCanvas shown(plainImage({ 200, 150 }));
    ASSERT_TRUE(shown.ready);
    shown.select("rectangle");
    shown.press({ 10, 10 });
    shown.release({ 10, 10 });
    EXPECT_TRUE(shown.objects(Rectangle::groupName()).empty());

    shown.press({ 10, 10 });
    // The rectangle has had a size in between, so what counts is the size at the release and not
    // whether the mouse ever moved.
    shown.drag({ 40, 40 });
    shown.drag({ 10, 10 });
    shown.release({ 10, 10 });
    EXPECT_TRUE(shown.objects(Rectangle::groupName()).empty());

    // Without height it still measures a width, and stays.
    shown.press({ 10, 10 });
    shown.drag({ 40, 10 });
    shown.release({ 40, 10 });
    ASSERT_TRUE(onlyRectangle(shown));
    // Zero area alone does not remove a rectangle: 30 by 0 is kept, while 0 by 0 above is dropped.
    EXPECT_EQ(onlyRectangle(shown)->rect(), QRectF(10, 10, 30, 0));
}

TEST(RectangleTool, TheSpaceBarMovesTheRectangleBeingDrawn)
{
    ShownCanvas shown(plainImage({ 200, 150 }));
    ASSERT_TRUE(shown.ready);
    shown.select("rectangle");
    shown.press({ 10, 10 });
    shown.drag({ 30, 25 });
    const auto rectangle = onlyRectangle(shown);
    ASSERT_TRUE(rectangle);

    // The key goes down in the middle of the drag, with the mouse at 30, 25; the movement is
    // measured from there.
    shown.key(QEvent::KeyPress, Qt::Key_Space, " ");
    // The gesture has the keys: the tool stays, the rectangle moves.
    EXPECT_EQ(shown.controller->selectedTool(), shown.toolbox().rectangleTool());
    shown.drag({ 40, 35 });
    // The mouse went 10 right and 10 down, so the origin moves from 10, 10 to 20, 20 and the size
    // stays 20 by 15.
    EXPECT_EQ(rectangle->rect(), QRectF(20, 20, 20, 15));
    shown.key(QEvent::KeyRelease, Qt::Key_Space, " ");
    // Drawing goes on from the corner farthest from the mouse.
    shown.drag({ 50, 45 });
    // For a mouse at 50, 45 the farthest corner is the moved origin, 20, 20, and not the original
    // press point. That gives 50 - 20 = 30 by 45 - 20 = 25.
    EXPECT_EQ(rectangle->rect(), QRectF(20, 20, 30, 25));
    shown.release({ 50, 45 });
    EXPECT_EQ(rectangle->rect(), QRectF(20, 20, 30, 25));
}

// Zoom tool

TEST(ZoomTool, AClickZoomsOneLevelAboutThePoint)
{
    ShownCanvas shown(plainImage({ 600, 500 }));
    ASSERT_TRUE(shown.ready);
    shown.select("zoom");
    MagnificationManager& magnification = shown.controller->magnificationManager();

    shown.press({ 120, 80 });
    // The press alone must not zoom; the level changes on the release.
    EXPECT_EQ(magnification.magnification(), 1);
    shown.release({ 120, 80 });
    EXPECT_EQ(magnification.magnification(), 2);
    EXPECT_EQ(shown.view()->magnification(), 2);
    const QPointF centre = shown.view()->canvasPointAtCenter();
    EXPECT_NEAR(centre.x(), 120, 0.5);
    EXPECT_NEAR(centre.y(), 80, 0.5);

    // The rows build on each other, so their order matters. Starting from 2, the levels go to 3,
    // back to 2, down to 1, then up to 2 and 3. Alt reverses the direction set on the tool, and
    // adding Shift makes no difference.
    const struct {
        bool zoomsIn;
        Qt::KeyboardModifiers modifiers;
        double expected;
    } cases[] = {
        { true, Qt::NoModifier, 3 },
        { true, Qt::AltModifier, 2 },
        { false, Qt::NoModifier, 1 },
        { false, Qt::AltModifier, 2 },
        { false, Qt::AltModifier | Qt::ShiftModifier, 3 },
    };
    for (const auto& entry : cases) {
        shown.toolbox().zoomTool()->setZoomsIn(entry.zoomsIn);
        HeldModifiers held(entry.modifiers);
        shown.press({ 120, 80 });
        shown.release({ 120, 80 });
        EXPECT_EQ(magnification.magnification(), entry.expected) << entry.zoomsIn << " " << int(entry.modifiers);
    }
}

TEST(ZoomTool, TheCursorFollowsTheOptionKey)
{
    ShownCanvas shown(plainImage({ 200, 150 }));
    ASSERT_TRUE(shown.ready);
    shown.select("zoom");
    shown.hover({ 50, 50 });
    // Cache keys match only when two pixmaps share the same data, so this relies on Cursors and
    // the view handing out copies of one pixmap. Pixmaps that merely look alike would not match.
    const auto shows = [&](const QCursor& cursor) {
        return shown.view()->cursor().pixmap().cacheKey() == cursor.pixmap().cacheKey();
    };
    EXPECT_TRUE(shows(Cursors::zoomInCursor()));
    // The mouse does not move between these steps, so the key alone has to change the cursor, and
    // change it back.
    shown.holdModifiers(Qt::AltModifier, Qt::Key_Alt);
    EXPECT_TRUE(shows(Cursors::zoomOutCursor()));
    shown.releaseModifiers(Qt::Key_Alt);
    EXPECT_TRUE(shows(Cursors::zoomInCursor()));
}

TEST(ZoomTool, NothingHappensPastTheLastLevel)
{
    ShownCanvas shown(plainImage({ 20, 20 }), 64);
    ASSERT_TRUE(shown.ready);
    shown.select("zoom");
    shown.press({ 5, 5 });
    shown.release({ 5, 5 });
    // The canvas was opened at 64, and the click leaves it there instead of wrapping round or
    // going beyond.
    EXPECT_EQ(shown.controller->magnificationManager().magnification(), 64);
}

// Which object views take a press under which tool

TEST(ObjectViewTrackingRule, EachToolLetsItsOwnKindsOfViewTrack)
{
    auto guideView = std::make_unique<GuideObjectView>();
    guideView->setGuide(Guide::guideWithOffset(10, true));
    auto marqueeView = std::make_unique<MarqueeObjectView>();
    marqueeView->setMarquee(std::make_shared<Marquee>());
    auto knob = std::make_unique<ResizeKnobView>();
    auto lineView = std::make_unique<LineObjectView>();
    lineView->setLine(Line::lineVertical(true));
    auto previewView = std::make_unique<LineObjectView>();
    auto preview = Line::lineVertical(true);
    // This flag is the one thing that sets the preview apart from the line above, so the differing
    // results in the table come from it.
    preview->setPreview(true);
    previewView->setLine(preview);
    auto rectangleView = std::make_unique<RectangleObjectView>();
    rectangleView->setRectangle(Rectangle::rectangle());
    auto otherView = std::make_unique<CanvasObjectView>();
    // The order and the length must match the columns of the table below, because one index runs
    // through both. The null at the end checks that the rule accepts a missing view and answers
    // false.
    const CanvasObjectView* views[] = { guideView.get(), marqueeView.get(), knob.get(), lineView.get(),
        previewView.get(), rectangleView.get(), otherView.get(), nullptr };

    UserDefaults defaults(makeTemporaryFolder() + "/defaults.ini");
    Toolbox toolbox(defaults);
    const struct {
        const char* tool;
        // guide, marquee, knob, line, preview, rectangle, other, null
        std::array<bool, 8> tracks;
    } cases[] = {
        { "move", { true, false, true, true, false, true, false, false } },
        { "hand", { false, false, false, false, false, false, false, false } },
        { "marquee", { false, true, true, false, false, false, false, false } },
        { "rectangle", { false, false, true, false, false, true, false, false } },
        { "line", { false, false, true, true, false, false, false, false } },
        { "grapple", { false, false, true, true, false, false, false, false } },
        { "zoom", { false, false, false, false, false, false, false, false } },
    };
    // This has to run before the loop below selects its first tool. Without a selected tool no
    // view may track, not even a knob.
    for (size_t index = 0; index < std::size(views); ++index)
        EXPECT_FALSE(ObjectViewTrackingRule::toolboxLetsObjectViewTrack(toolbox, views[index])) << "no tool, " << index;
    // Knobs track under every tool in the table except hand and zoom, so objects can be resized
    // while a drawing tool is selected. Guides track under the move tool alone, and a preview line
    // under none.
    for (const auto& entry : cases) {
        toolbox.setSelectedToolName(entry.tool);
        for (size_t index = 0; index < std::size(views); ++index)
            EXPECT_EQ(ObjectViewTrackingRule::toolboxLetsObjectViewTrack(toolbox, views[index]), entry.tracks[index])
                << entry.tool << " view " << index;
    }
}

// The three parts share one canvas and follow on from each other: the rectangle moved in the
// second part is the one the line is drawn across in the third.
TEST(ObjectViewTrackingRule, APressAViewMayNotTrackReachesTheTool)
{
    ShownCanvas shown(plainImage({ 200, 150 }), 2);
    ASSERT_TRUE(shown.ready);
    const auto rectangle = addRectangle(shown, { 20, 20, 40, 40 });
    shown.view()->layoutNow();

    // The marquee tool draws over the rectangle instead of moving it.
    shown.select("marquee");
    shown.press({ 30, 30 });
    shown.drag({ 50, 50 });
    shown.release({ 50, 50 });
    EXPECT_EQ(rectangle->rect(), QRectF(20, 20, 40, 40));
    ASSERT_TRUE(onlyMarquee(shown));
    // The marquee starts at the press inside the rectangle and covers 30, 30 to 50, 50, just as it
    // would on empty canvas.
    EXPECT_EQ(onlyMarquee(shown)->rect(), QRectF(30, 30, 20, 20));
    EXPECT_TRUE(shown.canvas().selectedObjects().empty());

    // The rectangle tool moves the rectangle instead of drawing another.
    shown.select("rectangle");
    shown.press({ 30, 30 });
    shown.drag({ 35, 32 });
    shown.release({ 35, 32 });
    EXPECT_EQ(shown.objects(Rectangle::groupName()).size(), 1u);
    // The rectangle has moved by 5 and 2 and now spans 25, 22 to 65, 62, so the next press at 40,
    // 40 still lands on it.
    EXPECT_EQ(rectangle->rect(), QRectF(25, 22, 40, 40));
    EXPECT_EQ(shown.canvas().selectedObjects(), (Canvas::ObjectList { rectangle }));

    // The line tool draws a line across it, and the rectangle is unselected
    // when the line is finished.
    shown.select("line");
    shown.press({ 40, 40 });
    shown.drag({ 50, 40 });
    shown.release({ 50, 40 });
    // The press began on a rectangle that may not track under the line tool, so the rectangle
    // stays put and the gesture adds a line.
    EXPECT_EQ(rectangle->rect(), QRectF(25, 22, 40, 40));
    EXPECT_EQ(shown.objects(Line::groupName()).size(), 1u);
}

} // namespace
} // namespace tarvel::test
