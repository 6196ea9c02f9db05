/*
 * Checks what the grapple tool measures around the mouse, how a click or drag turns that into a
 * placed line, and when the hovering preview comes and goes. A ShownCanvas plays the window: it
 * takes hovers, presses and drags in image or window points and passes them to the tool, whose
 * lines and waiting request the tests then read. Lengths are also read from the shared CursorInfo,
 * which outlives each test. The measurement rests on distance planes that are made in the
 * background, so most tests start with them ready, while some send input first and wait for them
 * afterwards.
 */
#include "ToolsTestSupport.h"

#include "analysis/GrappleCalculatorRegistry.h"
#include "settings/MeasurementText.h"
#include "system/Cursors.h"
#include "readout/CursorInfo.h"

#include <QSignalSpy>

#include <cmath>

namespace tarvel::test {
namespace {

// Empty when there is no preview, so it also shows whether the tool cleaned up its readout.
QString previewText()
{
    return CursorInfo::sharedInstance()->textForKey(CursorInfo::previewGrappleKey());
}

QString newGrappleText()
{
    return CursorInfo::sharedInstance()->textForKey(CursorInfo::newGrappleKey());
}

// Cursors made from pixmaps all share one shape, so the shape alone could not tell the vertical
// from the horizontal one. The cache key is the same for copies of one pixmap, and differs between
// pixmaps made separately even if they look alike.
bool sameCursor(const QCursor& a, const QCursor& b)
{
    return a.shape() == b.shape() && a.pixmap().cacheKey() == b.pixmap().cacheKey();
}

class GrappleToolTest : public ::testing::Test {
protected:
    // CursorInfo is shared by the whole process. A preview text left by one test would otherwise
    // be read by the next.
    void TearDown() override { CursorInfo::sharedInstance()->setTextForKey({}, CursorInfo::previewGrappleKey()); }

    // The lines on the canvas that are not the preview.
    static std::vector<std::shared_ptr<Line>> placedGrapples(const ShownCanvas& shown)
    {
        std::vector<std::shared_ptr<Line>> lines;
        for (const auto& object : shown.objects(Line::groupName())) {
            auto line = std::dynamic_pointer_cast<Line>(object);
            // Placed grapples and the preview are in the same group and of the same type; only
            // isPreview() tells them apart. Objects that are not lines give null in the cast and
            // are passed over.
            if (line && !line->isPreview())
                lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(GrappleToolTest, HoveringMeasuresTheRunBetweenTheSurroundingEdges)
{
    // The image is 200 × 160, with a box over columns 40 to 119 and rows 30 to 89 and a one-pixel
    // line at column 150. The rect starts at the first pixel of the run and is one pixel thick.
    // From (130, 50) the run goes from column 120 to 149, so the width is 30; right of the line it
    // goes from 151 to 199, which gives 49.
    const struct {
        QPointF point;
        bool vertical;
        QRectF expected;
        const char* what;
    } cases[] = {
        { { 60, 50 }, true, { 60, 30, 1, 60 }, "inside the box, top to bottom edge" },
        { { 60.9, 50.7 }, true, { 60, 30, 1, 60 }, "fractions are dropped" },
        { { 60, 50 }, false, { 40, 50, 80, 1 }, "inside the box, left to right edge" },
        { { 20, 50 }, true, { 20, 0, 1, 160 }, "no edge: the whole column" },
        { { 130, 50 }, false, { 120, 50, 30, 1 }, "between the box and the line" },
        { { 150, 50 }, false, { 150, 50, 1, 1 }, "on the one-pixel line" },
        { { 170, 50 }, false, { 151, 50, 49, 1 }, "from the line to the image's right end" },
        { { 0, 0 }, true, { 0, 0, 1, 160 }, "the top-left pixel" },
        { { 199.5, 159.5 }, false, { 151, 159, 49, 1 }, "the bottom-right pixel" },
    };
    for (const auto& entry : cases) {
        ShownCanvas shown(boxesImage(), 2);
        ASSERT_TRUE(shown.ready);
        // Set before the tool is selected and the mouse moves, so that the first preview already
        // has this orientation.
        shown.grapple()->setVertical(entry.vertical);
        shown.select("grapple");
        shown.hover(entry.point);

        const auto preview = shown.grapple()->previewGrapple();
        ASSERT_TRUE(preview) << entry.what;
        EXPECT_EQ(preview->rect(), entry.expected) << entry.what;
        EXPECT_EQ(preview->isVertical(), entry.vertical) << entry.what;
        EXPECT_EQ(previewText(), MeasurementString(preview->length())) << entry.what;
        // The preview is a line of the canvas that is neither kept nor undone.
        EXPECT_TRUE(preview->isPreview());
        EXPECT_FALSE(preview->isPersistent());
        EXPECT_FALSE(preview->participatesInUndo());
        EXPECT_EQ(shown.objects(Line::groupName()).size(), 1u);
        // The preview is on the canvas, as the count above shows, yet leaves no trace in what the
        // canvas would save.
        EXPECT_TRUE(shown.canvas().dictionaryRepresentation().isEmpty());
    }
}

TEST_F(GrappleToolTest, ThePreviewFollowsTheMouseOnOneLine)
{
    ShownCanvas shown(boxesImage());
    ASSERT_TRUE(shown.ready);
    shown.select("grapple");
    shown.hover({ 60, 50 });
    const auto first = shown.grapple()->previewGrapple();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rect(), QRectF(60, 30, 1, 60));

    shown.hover({ 20, 100 });
    // The same object is moved rather than replaced, so its view and anyone holding it stay valid
    // while the mouse moves.
    EXPECT_EQ(shown.grapple()->previewGrapple(), first);
    // Column 20 lies outside the box and meets no edge, so the run is the full height of 160.
    EXPECT_EQ(first->rect(), QRectF(20, 0, 1, 160));
    EXPECT_EQ(previewText(), MeasurementString(160));
    EXPECT_EQ(shown.objects(Line::groupName()).size(), 1u);
    // The preview's view shows it but never takes a press.
    auto* view = shown.controller->viewOf<LineObjectView>(first);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->canvasOrder(), 501);
    EXPECT_FALSE(shown.view()->shouldTrackObjectView(view));
}

// A stop before the pointer starts the run and its own row belongs to it; a stop at or after the
// pointer ends the run and its row does not. A guide at 40 leaves rows 40 to 159, which is 120,
// and a guide at 60 leaves rows 0 to 59, which is 60. A stop counts only if it lies across the
// measured direction, and a rectangle only if it spans the pointer's column or row.
TEST_F(GrappleToolTest, GuidesAndRectanglesStopTheGrapple)
{
    // The pointer is at (20, 50) (vertical) or (130, 50) (horizontal); the
    // calculator alone gives rows 0…159 and columns 120…149.
    const struct {
        // A function and not an object, so that each case makes its own and puts it on its own
        // canvas.
        std::function<std::shared_ptr<CanvasObject>()> make;
        bool vertical;
        QRectF expected;
        const char* what;
    } cases[] = {
        { [] { return Guide::guideWithOffset(40, false); }, true, { 20, 40, 1, 120 }, "a guide above becomes the top" },
        { [] { return Guide::guideWithOffset(60, false); }, true, { 20, 0, 1, 60 }, "a guide below becomes the bottom" },
        { [] { return Guide::guideWithOffset(50, false); }, true, { 20, 0, 1, 50 }, "a guide at the pointer's row is the bottom" },
        { [] { return Guide::guideWithOffset(40.7, false); }, true, { 20, 40, 1, 120 }, "a guide's fraction is dropped" },
        { [] { return Guide::guideWithOffset(20, true); }, true, { 20, 0, 1, 160 }, "a vertical guide does not stop a vertical grapple" },
        { [] { return Guide::guideWithOffset(140, true); }, false, { 120, 50, 20, 1 }, "a vertical guide stops a horizontal grapple" },
        { [] { return Guide::guideWithOffset(125, true); }, false, { 125, 50, 25, 1 }, "a vertical guide on the left" },
        { [] { return Guide::guideWithOffset(100, true); }, false, { 120, 50, 30, 1 }, "a guide beyond the edge changes nothing" },
        { [] { return Guide::guideWithOffset(50, false); }, false, { 120, 50, 30, 1 }, "a horizontal guide does not stop a horizontal grapple" },
        { [] {
             auto rectangle = Rectangle::rectangle();
             rectangle->setRect(QRectF(10, 70, 20, 20));
             return rectangle;
         },
            true, { 20, 0, 1, 70 }, "a rectangle below: its top edge" },
        { [] {
             // The rectangle covers rows 40 to 59 and the pointer is in row 50, so its top starts
             // the run and its bottom ends it: 60 - 40 = 20.
             auto rectangle = Rectangle::rectangle();
             rectangle->setRect(QRectF(10, 40, 20, 20));
             return rectangle;
         },
            true, { 20, 40, 1, 20 }, "a rectangle around the pointer: both edges" },
        { [] {
             auto rectangle = Rectangle::rectangle();
             rectangle->setRect(QRectF(20, 70, 5, 5));
             return rectangle;
         },
            true, { 20, 0, 1, 70 }, "the rectangle's left column is inside" },
        { [] {
             auto rectangle = Rectangle::rectangle();
             // Columns 0 to 19 are covered, so column 20 is just past the end. The case before
             // starts its rectangle at column 20 and does count.
             rectangle->setRect(QRectF(0, 70, 20, 5));
             return rectangle;
         },
            true, { 20, 0, 1, 160 }, "the rectangle's right end column is not inside" },
        { [] {
             auto rectangle = Rectangle::rectangle();
             rectangle->setRect(QRectF(135, 45, 40, 10));
             return rectangle;
         },
            false, { 120, 50, 15, 1 }, "a rectangle to the right stops a horizontal grapple" },
        { [] {
             auto rectangle = Rectangle::rectangle();
             // Starts at row 51, one below the pointer's row, so the row being measured never
             // meets it and the run keeps its 30 columns.
             rectangle->setRect(QRectF(135, 51, 40, 10));
             return rectangle;
         },
            false, { 120, 50, 30, 1 }, "a rectangle below the row does not" },
    };
    for (const auto& entry : cases) {
        ShownCanvas shown(boxesImage());
        ASSERT_TRUE(shown.ready);
        // Added before the hover, so that the first preview has to take it into account.
        shown.canvas().addCanvasObject(entry.make());
        shown.grapple()->setVertical(entry.vertical);
        shown.select("grapple");
        shown.hover(entry.vertical ? QPointF(20, 50) : QPointF(130, 50));
        ASSERT_TRUE(shown.grapple()->previewGrapple()) << entry.what;
        EXPECT_EQ(shown.grapple()->previewGrapple()->rect(), entry.expected) << entry.what;
    }
}

TEST_F(GrappleToolTest, AStopNextToAnEdgeAndTheEdgeAgree)
{
    // At (60, 50) inside the box the calculator alone gives rows 30…89 and
    // columns 40…119: its top and left edges lie between rows 29 and 30 and
    // columns 39 and 40, its bottom and right edges after row 89 and column
    // 119. Whichever of an edge and a stop is nearer the pointer wins.
    const struct {
        // The start of the run is the larger of edge and stop, the end is the smaller. A guide at
        // 31 gives 90 - 31 = 59 and one at 49 gives 90 - 49 = 41; at 51 it becomes the end, 51 -
        // 30 = 21. Guides at 30 and 90 fall exactly on the box's edges and must change nothing, or
        // the result would be off by one.
        double offset;
        bool verticalGuide;
        QRectF expected;
    } cases[] = {
        { 28, false, { 60, 30, 1, 60 } },
        { 29, false, { 60, 30, 1, 60 } },
        { 30, false, { 60, 30, 1, 60 } },
        { 31, false, { 60, 31, 1, 59 } },
        { 49, false, { 60, 49, 1, 41 } },
        { 51, false, { 60, 30, 1, 21 } },
        { 88, false, { 60, 30, 1, 58 } },
        { 89, false, { 60, 30, 1, 59 } },
        { 90, false, { 60, 30, 1, 60 } },
        { 91, false, { 60, 30, 1, 60 } },
        { 1, false, { 60, 30, 1, 60 } },
        { 0, false, { 60, 30, 1, 60 } },
        { 39, true, { 40, 50, 80, 1 } },
        { 40, true, { 40, 50, 80, 1 } },
        { 41, true, { 41, 50, 79, 1 } },
        { 60, true, { 40, 50, 20, 1 } },
        { 119, true, { 40, 50, 79, 1 } },
        { 120, true, { 40, 50, 80, 1 } },
        { 121, true, { 40, 50, 80, 1 } },
        { 199, true, { 40, 50, 80, 1 } },
        { 200, true, { 40, 50, 80, 1 } },
    };
    for (const auto& entry : cases) {
        ShownCanvas shown(boxesImage());
        ASSERT_TRUE(shown.ready);
        auto guide = Guide::guideWithOffset(entry.offset, entry.verticalGuide);
        shown.canvas().addCanvasObject(guide);
        // Only a guide that crosses the measured direction can stop the grapple, so the tool gets
        // the opposite orientation.
        shown.grapple()->setVertical(!entry.verticalGuide);
        shown.select("grapple");
        shown.hover({ 60, 50 });
        ASSERT_TRUE(shown.grapple()->previewGrapple()) << entry.offset;
        EXPECT_EQ(shown.grapple()->previewGrapple()->rect(), entry.expected)
            << (entry.verticalGuide ? "vertical" : "horizontal") << " guide at " << entry.offset;
    }
}

TEST_F(GrappleToolTest, TheNearestStopOnEachSideWins)
{
    ShownCanvas shown(boxesImage());
    ASSERT_TRUE(shown.ready);
    // Added out of order on purpose, so a tool that took the first or the last stop instead of the
    // nearest would fail.
    for (const double offset : { 10.0, 45.0, 30.0, 120.0, 55.0, 90.0 })
        shown.canvas().addCanvasObject(Guide::guideWithOffset(offset, false));
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(0, 48, 100, 5));
    shown.canvas().addCanvasObject(rectangle);
    shown.select("grapple");

    shown.hover({ 20, 50 });
    // Of the starts 10, 30, 45 and 48 the rectangle's top at 48 is nearest; of the ends 53, 55, 90
    // and 120 its bottom at 53 is. That leaves 53 - 48 = 5.
    EXPECT_EQ(shown.grapple()->previewGrapple()->rect(), QRectF(20, 48, 1, 5));
    shown.hover({ 20, 70 });
    // From row 70 both of the rectangle's edges lie above, and the guide at 55 is nearer than its
    // bottom at 53. The guide at 90 ends the run: 90 - 55 = 35.
    EXPECT_EQ(shown.grapple()->previewGrapple()->rect(), QRectF(20, 55, 1, 35));
}

TEST_F(GrappleToolTest, HidingGuidesOrRectanglesRecomputesThePreviewAtOnce)
{
    ShownCanvas shown(boxesImage());
    ASSERT_TRUE(shown.ready);
    shown.canvas().addCanvasObject(Guide::guideWithOffset(40, false));
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(10, 70, 20, 20));
    shown.canvas().addCanvasObject(rectangle);
    shown.select("grapple");
    shown.hover({ 20, 50 });
    // The guide at 40 starts the run and the rectangle's top at 70 ends it, which gives 30. The
    // mouse does not move again in this test, so each change below has to come from the hiding
    // itself.
    EXPECT_EQ(shown.grapple()->previewGrapple()->rect(), QRectF(20, 40, 1, 30));

    shown.canvas().setGroupNameHidden(Guide::groupName(), true);
    EXPECT_EQ(shown.grapple()->previewGrapple()->rect(), QRectF(20, 0, 1, 70));
    shown.canvas().setGroupNameHidden(Rectangle::groupName(), true);
    EXPECT_EQ(shown.grapple()->previewGrapple()->rect(), QRectF(20, 0, 1, 160));
    shown.canvas().setGroupNameHidden(Guide::groupName(), false);
    // With the guide back and the rectangle still hidden, the run goes from 40 to the image's end:
    // 160 - 40 = 120.
    EXPECT_EQ(shown.grapple()->previewGrapple()->rect(), QRectF(20, 40, 1, 120));
    EXPECT_EQ(previewText(), MeasurementString(120));
}

TEST_F(GrappleToolTest, OptionFlipsThePreviewTheCursorAndANewGrapple)
{
    ShownCanvas shown(boxesImage());
    ASSERT_TRUE(shown.ready);
    shown.select("grapple");
    shown.hover({ 60, 50 });
    const auto vertical = shown.grapple()->previewGrapple();
    ASSERT_TRUE(vertical);
    EXPECT_TRUE(sameCursor(shown.view()->cursor(), Cursors::grappleVerticalCursor()));

    // The mouse stays where it is; the key alone must flip the preview.
    shown.holdModifiers(Qt::AltModifier, Qt::Key_Alt);
    const auto horizontal = shown.grapple()->previewGrapple();
    ASSERT_TRUE(horizontal);
    // A flipped preview is a new line, unlike a moved one. The old line has to leave the canvas,
    // which its null canvas and the count of one show.
    EXPECT_NE(horizontal, vertical);
    EXPECT_FALSE(horizontal->isVertical());
    EXPECT_EQ(horizontal->rect(), QRectF(40, 50, 80, 1));
    EXPECT_EQ(vertical->canvas(), nullptr);
    EXPECT_EQ(shown.objects(Line::groupName()).size(), 1u);
    EXPECT_EQ(previewText(), MeasurementString(80));
    EXPECT_TRUE(sameCursor(shown.view()->cursor(), Cursors::grappleHorizontalCursor()));
    // The stored orientation is not what changed.
    EXPECT_TRUE(shown.grapple()->isVertical());

    // Option is still held, so the placed grapple takes the flipped orientation and not the stored
    // one.
    shown.press({ 60, 50 });
    shown.release({ 60, 50 });
    const auto placed = placedGrapples(shown);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_FALSE(placed[0]->isVertical());
    EXPECT_EQ(placed[0]->rect(), QRectF(40, 50, 80, 1));

    shown.releaseModifiers(Qt::Key_Alt);
    // Away from the placed grapple, whose view shows its own cursor.
    shown.hover({ 60, 70 });
    ASSERT_TRUE(shown.grapple()->previewGrapple());
    EXPECT_TRUE(shown.grapple()->previewGrapple()->isVertical());
    EXPECT_TRUE(sameCursor(shown.view()->cursor(), Cursors::grappleVerticalCursor()));

    // A stored horizontal tool turns vertical while option is held.
    shown.grapple()->setVertical(false);
    HeldModifiers option(Qt::AltModifier);
    // The held key inverts whatever is stored: false becomes true here, where true became false
    // above.
    EXPECT_TRUE(shown.grapple()->calculatedIsVertical());
}

TEST_F(GrappleToolTest, AClickPlacesAGrappleThatIsKeptAndNotSelected)
{
    ShownCanvas shown(boxesImage(), 2);
    ASSERT_TRUE(shown.ready);
    shown.select("grapple");
    shown.hover({ 60, 50 });
    ASSERT_TRUE(shown.grapple()->previewGrapple());

    shown.press({ 60, 50 });
    // The preview gives way to the grapple being placed.
    EXPECT_FALSE(shown.grapple()->previewGrapple());
    EXPECT_EQ(previewText(), QString());
    // From press to release the line is reachable as newGrapple(), and its length goes to a
    // readout of its own, apart from the preview's.
    const auto grapple = shown.grapple()->newGrapple();
    ASSERT_TRUE(grapple);
    EXPECT_EQ(grapple->rect(), QRectF(60, 30, 1, 60));
    EXPECT_EQ(newGrappleText(), MeasurementString(60));
    auto* view = shown.controller->viewOf<LineObjectView>(grapple);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isNewborn());
    // While the grapple is being placed its length shows in the cursor readout, so the label on
    // the canvas is held back until the release.
    EXPECT_TRUE(view->isMeasurementLabelHidden());

    shown.release({ 60, 50 });
    EXPECT_FALSE(shown.grapple()->newGrapple());
    EXPECT_FALSE(view->isNewborn());
    EXPECT_FALSE(view->isMeasurementLabelHidden());
    EXPECT_EQ(newGrappleText(), QString());
    // The release has to finish the new object exactly once.
    EXPECT_EQ(shown.controller->finalizedNewbornCount(), 1);
    EXPECT_TRUE(shown.canvas().selectedObjects().empty());
    EXPECT_TRUE(grapple->isPersistent());
    EXPECT_TRUE(grapple->participatesInUndo());
    // The placed line is saved, in contrast to the preview, which leaves this dictionary empty.
    EXPECT_EQ(shown.canvas().dictionaryRepresentation().value(Line::groupName()).toList().size(), 1);

    // The next hover brings a new preview beside the placed grapple.
    shown.hover({ 61, 50 });
    ASSERT_TRUE(shown.grapple()->previewGrapple());
    EXPECT_EQ(shown.objects(Line::groupName()).size(), 2u);
}

TEST_F(GrappleToolTest, DraggingRaisesTheThresholdAndShowsIt)
{
    ShownCanvas shown(softEdgeImage());
    ASSERT_TRUE(shown.ready);
    const quint8* plane = shown.canvas().verticalDistancePlane();
    // The plane is stored row by row with 60 values to a row, so this reads column 5, where the
    // presses below land. The value at row 49 is the step between rows 49 and 50: a grapple
    // stopped by it ends at 50.
    const auto stepAbove = [plane](int row) { return int(plane[row * 60 + 5]); };
    // Each step between the rows of the soft edge is stronger than the last.
    ASSERT_GT(stepAbove(49), 0);
    // The strict rise matters for the cases below. Were two steps equal, one threshold would pass
    // over both and the expected bottoms would be wrong.
    ASSERT_GT(stepAbove(50), stepAbove(49));
    ASSERT_GT(stepAbove(51), stepAbove(50));
    ASSERT_GT(stepAbove(52), stepAbove(51));
    shown.select("grapple");

    // A threshold equal to a step passes over it: the grapple reaches down to
    // the next, stronger one, and past the last down to the image's end.
    const struct {
        // The drag's distance to the right is the threshold itself, one for one. With
        // stepAbove(49) the first step no longer exceeds it, so the run grows by a row from 50 to
        // 51; one less and it still stops at 50.
        int rightwards;
        double expectedBottom;
    } cases[] = {
        { 0, 50 },
        { stepAbove(49) - 1, 50 },
        { stepAbove(49), 51 },
        { stepAbove(50), 52 },
        { stepAbove(51), 53 },
        { stepAbove(52), 100 },
    };
    // Drags are measured in window points, so the start is converted once and the offsets are
    // added to it there.
    const QPointF start = shown.windowPointOf({ 5, 20 });
    for (const auto& entry : cases) {
        shown.press({ 5, 20 });
        shown.sendAtWindowPoint(QEvent::MouseMove, start + QPointF(entry.rightwards, 0), Qt::NoButton, Qt::LeftButton);
        const auto grapple = shown.grapple()->newGrapple();
        ASSERT_TRUE(grapple);
        // The grapples of earlier rounds stay on the canvas in the same column, and the expected
        // bottoms hold all the same.
        EXPECT_EQ(grapple->rect(), QRectF(5, 0, 1, entry.expectedBottom)) << entry.rightwards;
        shown.sendAtWindowPoint(QEvent::MouseButtonRelease, start + QPointF(entry.rightwards, 0), Qt::LeftButton,
            Qt::NoButton);
        // The line is held by its own pointer here, as the release ends newGrapple(). Letting go
        // must not measure it again with another threshold.
        EXPECT_EQ(grapple->rect(), QRectF(5, 0, 1, entry.expectedBottom)) << entry.rightwards;
    }
}

TEST_F(GrappleToolTest, TheReadoutShowsTheThresholdAsAPercentage)
{
    ShownCanvas shown(softEdgeImage());
    ASSERT_TRUE(shown.ready);
    shown.select("grapple");
    const QPointF start = shown.windowPointOf({ 5, 40 });
    const auto dragTo = [&](QPointF offset) {
        shown.sendAtWindowPoint(QEvent::MouseMove, start + offset, Qt::NoButton, Qt::LeftButton);
    };
    const auto withThreshold = [](double length, const char* percent) {
        // Both values go into one arg() call, which fills them in a single pass, so a percent sign
        // in the first could not be taken for a placeholder.
        return QString("%1 \u2014 %2%").arg(MeasurementString(length), QString::fromLatin1(percent));
    };

    shown.press({ 5, 40 });
    const auto grapple = shown.grapple()->newGrapple();
    ASSERT_TRUE(grapple);
    // At threshold 0 the first step of the soft edge stops the grapple after row 49, and no
    // percentage is shown.
    EXPECT_EQ(newGrappleText(), MeasurementString(50));

    // 10 right and 30 up: the larger of the two counts.
    dragTo({ 10, -30 });
    // The threshold is 30 of 255, which is 11.8 and shows as 12. Taking the 10 instead would show
    // 4.
    EXPECT_EQ(newGrappleText(), withThreshold(grapple->length(), "12"));
    // Only left or down: the threshold stays 0 and the plain length shows.
    dragTo({ -40, 20 });
    EXPECT_EQ(newGrappleText(), MeasurementString(50));
    // The rect shrinks back as well: the threshold follows the present offset from the press and
    // does not keep its highest value.
    EXPECT_EQ(grapple->rect(), QRectF(5, 0, 1, 50));
    dragTo({ 128, 0 });
    // 128 of 255 is 50.2, shown as 50.
    EXPECT_EQ(newGrappleText(), withThreshold(grapple->length(), "50"));
    // Far beyond 255 the threshold stays at its top.
    dragTo({ 300, 0 });
    // 300 is held at 255, which shows as 100, and no step exceeds it, so the run covers all 100
    // rows.
    EXPECT_EQ(newGrappleText(), withThreshold(100, "100"));
    EXPECT_EQ(grapple->rect(), QRectF(5, 0, 1, 100));
    // The grapple is always measured where the press was.
    EXPECT_EQ(grapple->rect().x(), 5);

    shown.sendAtWindowPoint(QEvent::MouseButtonRelease, start + QPointF(300, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(newGrappleText(), QString());
}

TEST_F(GrappleToolTest, AHoverBeforeThePlanesAreReadyWaitsForThem)
{
    ShownCanvas shown(boxesImage(), 1, QSize(400, 300), false);
    ASSERT_TRUE(shown.ready);
    // Makes sure the test really starts before the planes exist; otherwise the hover would be
    // measured at once and nothing would wait.
    ASSERT_EQ(shown.canvas().verticalDistancePlane(), nullptr);
    shown.select("grapple");
    shown.hover({ 60, 50 }, false);

    // Nothing to measure yet: the preview came out empty and went.
    EXPECT_FALSE(shown.grapple()->previewGrapple());
    EXPECT_EQ(previewText(), QString());
    EXPECT_TRUE(shown.objects(Line::groupName()).empty());
    // The tool keeps the line for which it still owes a measurement, even though that line has
    // already left the canvas.
    const auto waiting = shown.grapple()->waitingLine();
    ASSERT_TRUE(waiting);

    ASSERT_TRUE(shown.waitForPlanes());
    // The detached line got its rect, and the refresh made a new preview.
    EXPECT_FALSE(shown.grapple()->waitingLine());
    // The request is carried out on the line it was made for, although nobody sees it any more.
    EXPECT_EQ(waiting->rect(), QRectF(60, 30, 1, 60));
    const auto preview = shown.grapple()->previewGrapple();
    ASSERT_TRUE(preview);
    // The preview that appears is another line than the one that waited, so code must not expect
    // the waiting line to come back to the canvas.
    EXPECT_NE(preview, waiting);
    EXPECT_EQ(preview->rect(), QRectF(60, 30, 1, 60));
    EXPECT_EQ(previewText(), MeasurementString(60));
}

TEST_F(GrappleToolTest, AClickBeforeThePlanesAreReadyIsMeasuredWhenTheyAre)
{
    ShownCanvas shown(boxesImage(), 1, QSize(400, 300), false);
    ASSERT_TRUE(shown.ready);
    shown.select("grapple");
    shown.press({ 60, 50 });
    shown.release({ 60, 50 });
    auto placed = placedGrapples(shown);
    ASSERT_EQ(placed.size(), 1u);
    // The grapple is on the canvas right after the click but has no extent yet. Unlike an empty
    // preview, it is not taken away.
    EXPECT_TRUE(placed[0]->rect().isEmpty());
    // The waiting line is the placed grapple itself, so once the planes are there its rect is
    // filled in without a new object.
    EXPECT_EQ(shown.grapple()->waitingLine(), placed[0]);

    ASSERT_TRUE(shown.waitForPlanes());
    EXPECT_EQ(placed[0]->rect(), QRectF(60, 30, 1, 60));
}

// There is room for one waiting request. The hover's request replaces the click's, so only the
// line of the hover is measured when the planes arrive.
TEST_F(GrappleToolTest, OnlyTheLastWaitingRequestRuns)
{
    ShownCanvas shown(boxesImage(), 1, QSize(400, 300), false);
    ASSERT_TRUE(shown.ready);
    shown.select("grapple");
    shown.press({ 60, 50 });
    shown.release({ 60, 50 });
    // The hover after the click takes the place of the waiting request.
    shown.hover({ 20, 50 }, false);

    ASSERT_TRUE(shown.waitForPlanes());
    const auto placed = placedGrapples(shown);
    ASSERT_EQ(placed.size(), 1u);
    // Its request was replaced, so the placed grapple keeps its empty rect even though the planes
    // are there now.
    EXPECT_TRUE(placed[0]->rect().isEmpty());
    ASSERT_TRUE(shown.grapple()->previewGrapple());
    EXPECT_EQ(shown.grapple()->previewGrapple()->rect(), QRectF(20, 0, 1, 160));
}

TEST_F(GrappleToolTest, LeavingTheCanvasOrTheToolRemovesThePreview)
{
    ShownCanvas shown(boxesImage());
    ASSERT_TRUE(shown.ready);
    shown.select("grapple");
    shown.hover({ 60, 50 });
    ASSERT_TRUE(shown.grapple()->previewGrapple());

    shown.leave();
    EXPECT_FALSE(shown.grapple()->previewGrapple());
    EXPECT_EQ(previewText(), QString());
    EXPECT_TRUE(shown.objects(Line::groupName()).empty());
    // NaN stands for having no last point. It never compares equal, not even to itself, hence
    // isnan() and not a comparison.
    EXPECT_TRUE(std::isnan(shown.grapple()->lastPreviewGrapplePoint().x()));

    shown.hover({ 60, 50 });
    ASSERT_TRUE(shown.grapple()->previewGrapple());
    // Choosing another tool has to clear the preview, its line on the canvas and its text, just as
    // leaving the canvas does.
    shown.select("line");
    EXPECT_FALSE(shown.grapple()->previewGrapple());
    EXPECT_TRUE(shown.objects(Line::groupName()).empty());
    EXPECT_EQ(previewText(), QString());

    // Selected again with the mouse over the canvas, it previews at once.
    shown.select("grapple");
    ASSERT_TRUE(shown.grapple()->previewGrapple());
    // No hover follows the selection, so the point comes from where the mouse already was, at (60,
    // 50).
    EXPECT_EQ(shown.grapple()->previewGrapple()->rect(), QRectF(60, 30, 1, 60));

    // The window showing another capture resets every tool.
    shown.controller->showScreenshot(Screenshot::screenshotWithImage(softEdgeImage()));
    EXPECT_FALSE(shown.grapple()->previewGrapple());
    EXPECT_TRUE(std::isnan(shown.grapple()->lastPreviewGrapplePoint().x()));
    ASSERT_TRUE(shown.waitForPlanes());
    // Checked again after the new planes are ready, as their arrival refreshes the preview in
    // other cases. After the reset there is no point to measure at until the mouse moves.
    EXPECT_FALSE(shown.grapple()->previewGrapple());
}

TEST_F(GrappleToolTest, TheCanvasWindowAppearingPreviewsUnderTheMouse)
{
    ShownCanvas shown(boxesImage());
    ASSERT_TRUE(shown.ready);
    shown.select("grapple");
    shown.hover({ 60, 50 });
    // Takes the preview away while the mouse stays over the canvas, which is the state of a window
    // that has just come up.
    shown.grapple()->reset();
    ASSERT_FALSE(shown.grapple()->previewGrapple());

    shown.grapple()->canvasWindowDidAppear();
    ASSERT_TRUE(shown.grapple()->previewGrapple());
    EXPECT_EQ(shown.grapple()->previewGrapple()->rect(), QRectF(60, 30, 1, 60));

    // Not selected, it does nothing.
    shown.select("move");
    // The mouse is still over the canvas, so only the missing selection can hold the preview back.
    shown.grapple()->canvasWindowDidAppear();
    EXPECT_FALSE(shown.grapple()->previewGrapple());
}

TEST_F(GrappleToolTest, WithoutACalculatorTheToolIsDisabledAndMeasuresNothing)
{
    GrappleCalculatorRegistry empty;
    // The tool uses this registry from here on, so it has to stay alive until nullptr brings the
    // usual one back below.
    GrappleTool::setCalculatorRegistryForTesting(&empty);
    EXPECT_FALSE(GrappleTool::isEnabled());
    {
        ShownCanvas shown(boxesImage());
        ASSERT_TRUE(shown.ready);
        shown.select("grapple");
        shown.hover({ 60, 50 });
        EXPECT_FALSE(shown.grapple()->previewGrapple());
        // The planes are ready, but with no calculator to answer it the request stays waiting.
        EXPECT_TRUE(shown.grapple()->waitingLine());
    }
    // The canvas and its tool are gone by now, since the inner block has ended. Left out, this
    // step would leave later tests with a registry that no longer exists.
    GrappleTool::setCalculatorRegistryForTesting(nullptr);
    EXPECT_TRUE(GrappleTool::isEnabled());
}

TEST_F(GrappleToolTest, UnusedOptionsAreObservableAndNeverStored)
{
    GrappleTool tool;
    EXPECT_EQ(tool.tolerance(), 0);
    EXPECT_FALSE(tool.attachesToGuides());
    QSignalSpy toleranceSpy(&tool, &GrappleTool::toleranceChanged);
    QSignalSpy attachesSpy(&tool, &GrappleTool::attachesToGuidesChanged);
    tool.setTolerance(4);
    tool.setTolerance(4);
    tool.setAttachesToGuides(true);
    // Setting the same value a second time sends no signal.
    EXPECT_EQ(toleranceSpy.count(), 1);
    EXPECT_EQ(attachesSpy.count(), 1);
    EXPECT_EQ(tool.property("tolerance").toInt(), 4);
    // Only the orientation is stored, and it is vertical unless set otherwise. Tolerance and guide
    // attachment are left out although both were changed.
    EXPECT_EQ(tool.dictionaryRepresentation(), (QVariantMap { { "vertical", true } }));
    // A tool made from the stored values starts at the default of 0 again, so the 4 does not
    // survive saving and loading.
    EXPECT_EQ(GrappleTool(tool.dictionaryRepresentation()).tolerance(), 0);
}

} // namespace
} // namespace tarvel::test
