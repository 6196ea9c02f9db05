/*
 * Checks a ruler at two levels: the pixels it paints and how it reacts to setters and mouse
 * events. The painting tests build a ruler with makeRuler, render it to an image and compare the
 * brightness of chosen pixels with the dark ground, so their coordinates depend on the default 400
 * by 20 size. The interaction tests show the ruler in a real window, then count its paints or
 * record its delegate calls. The scale mode in the shared Preferences is state common to the
 * tests, so the fixture sets it to 1 around each one.
 */
#include "canvasview/RulerView.h"
#include "canvasview/RulerViewDelegate.h"
#include "settings/Preferences.h"

#include "RenderSupport.h"
#include "TestSupport.h"

#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarvel {
namespace {

// Coordinates are device pixels of the image: in a rendering at scale 2, point 16 is row 32. The
// ground is grey, so the red channel alone gives its level.
int brightness(const QImage& image, int x, int y)
{
    return test::pixelAt(image, x, y).red();
}

// The background is white 0.1 to 0.12: about 26 to 31.
constexpr int background = 40;

// The two lengths swap with the direction, so thickness is the height of a horizontal ruler and
// the width of a vertical one. With the default of 20, the last row or column across is 19, which
// the edge line takes; marks are therefore probed up to 18.
std::unique_ptr<RulerView> makeRuler(bool vertical, double offset, double magnification, int length = 400, int thickness = 20)
{
    auto ruler = std::make_unique<RulerView>();
    ruler->setVertical(vertical);
    ruler->resize(vertical ? QSize(thickness, length) : QSize(length, thickness));
    ruler->setOffset(offset);
    ruler->setMagnification(magnification);
    return ruler;
}

// The preferences object outlives a test. Resetting in TearDown as well keeps the mode 2 set by
// one test from reaching tests outside this fixture.
class RulerViewTest : public ::testing::Test {
protected:
    void SetUp() override { Preferences::sharedInstance()->setScaleMode(1); }
    void TearDown() override { Preferences::sharedInstance()->setScaleMode(1); }
};

TEST_F(RulerViewTest, HorizontalMarksLieOnTheirPixelsAgainstTheInnerEdge)
{
    auto ruler = makeRuler(false, 0, 1);
    const QImage image = test::renderWidget(*ruler);
    test::keepScreenshot(image, "ruler-horizontal-scale1");

    for (const int x : { 0, 100, 200, 300 }) {
        EXPECT_GT(brightness(image, x, 15), 140) << "number line at " << x;
        // Row 1, since row 0 belongs to the dark top edge line.
        EXPECT_GT(brightness(image, x, 1), 140) << "across the whole thickness at " << x;
    }
    // A long tick is 6 points from the bottom edge, a short tick 3.
    for (int y = 14; y <= 18; ++y)
        EXPECT_GT(brightness(image, 50, y), 100) << "long tick row " << y;
    // With a thickness of 20, a long tick starts at row 20 - 6 = 14 and a short one at 20 - 3 =
    // 17, so rows 13 and 16 are the last ones still showing ground.
    EXPECT_LT(brightness(image, 50, 13), background);
    for (int y = 17; y <= 18; ++y)
        EXPECT_GT(brightness(image, 10, y), 90) << "short tick row " << y;
    EXPECT_LT(brightness(image, 10, 16), background);
    // One pixel wide, and nothing between the marks.
    EXPECT_LT(brightness(image, 51, 16), background);
    EXPECT_LT(brightness(image, 49, 16), background);
    // Ticks come every 10 pixels at this magnification, so column 15 is midway between two and
    // stays dark even in the row that short ticks reach.
    EXPECT_LT(brightness(image, 15, 18), background);
}

TEST_F(RulerViewTest, VerticalMarksLieOnTheirPixelsAgainstTheInnerEdge)
{
    auto ruler = makeRuler(true, 0, 1);
    const QImage image = test::renderWidget(*ruler);
    test::keepScreenshot(image, "ruler-vertical-scale1");

    // The same layout with the axes swapped: x runs across the ruler, so long ticks cover columns
    // 14 to 18 and short ones begin at 17.
    EXPECT_GT(brightness(image, 15, 100), 140) << "number line";
    EXPECT_GT(brightness(image, 1, 100), 140);
    for (int x = 14; x <= 18; ++x)
        EXPECT_GT(brightness(image, x, 50), 100) << "long tick column " << x;
    EXPECT_LT(brightness(image, 13, 50), background);
    EXPECT_GT(brightness(image, 17, 10), 90) << "short tick";
    EXPECT_LT(brightness(image, 16, 10), background);
    EXPECT_LT(brightness(image, 16, 51), background);
}

TEST_F(RulerViewTest, HairlinesAreOneDevicePixelAtTwoPixelsPerPoint)
{
    auto ruler = makeRuler(false, 0.5, 1);
    const QImage image = test::renderWidget(*ruler, 2);
    test::keepScreenshot(image, "ruler-horizontal-rendered-at-2");
    // Pixel 50 lies at 50.5 points: device column 101, and only that one.
    EXPECT_GT(brightness(image, 101, 32), 100);
    EXPECT_LT(brightness(image, 100, 32), background);
    EXPECT_LT(brightness(image, 102, 32), background);
    // The bottom edge line is one device row.
    EXPECT_LT(brightness(image, 5, 39), 20);
    EXPECT_GT(brightness(image, 5, 38), 20);
}

TEST_F(RulerViewTest, ShadesEdgesAndTheStartEdge)
{
    // Offset 5 moves pixel 0 to column 5, so column 3 shows shading without a mark on it.
    auto horizontal = makeRuler(false, 5, 1);
    const QImage image = test::renderWidget(*horizontal);
    EXPECT_LT(brightness(image, 3, 0), brightness(image, 3, 1) - 8) << "top edge line";
    EXPECT_LT(brightness(image, 3, 19), brightness(image, 3, 18) - 8) << "bottom edge line";
    EXPECT_GT(brightness(image, 3, 1), brightness(image, 3, 18)) << "lighter at the outer edge";
    EXPECT_LT(brightness(image, 0, 15), brightness(image, 3, 15)) << "shadow along the start edge";

    auto vertical = makeRuler(true, 5, 1);
    const QImage column = test::renderWidget(*vertical);
    EXPECT_LT(brightness(column, 0, 3), brightness(column, 1, 3) - 8) << "left edge line";
    // The shading runs the other way here: a vertical ruler gets lighter towards the inner edge, a
    // horizontal one towards the outer.
    EXPECT_GT(brightness(column, 18, 3), brightness(column, 1, 3)) << "lighter at the inner edge";
    EXPECT_LT(brightness(column, 8, 0), brightness(column, 8, 3)) << "shadow along the start edge";
}

// Finds any pixel well above the ground, a mark as much as a digit, so callers must pass areas
// free of marks. QRect's bottom() and right() are inclusive: QRect(103, 1, 20, 11) covers columns
// 103 to 122 and rows 1 to 11.
bool hasTextIn(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (brightness(image, x, y) > 70)
                return true;
    return false;
}

TEST_F(RulerViewTest, NumbersSitInTheOuterBandRightOfOrBelowTheirLine)
{
    auto horizontal = makeRuler(false, 0, 1);
    const QImage image = test::renderWidget(*horizontal);
    EXPECT_TRUE(hasTextIn(image, QRect(103, 1, 20, 11))) << "100 right of its line";
    // Rows 13 to 16 end just above the short tick at column 110, which starts at row 17.
    EXPECT_FALSE(hasTextIn(image, QRect(101, 13, 20, 4))) << "nothing in the inner band above the ticks";
    EXPECT_FALSE(hasTextIn(image, QRect(80, 1, 19, 11))) << "nothing left of the line";

    auto vertical = makeRuler(true, 0, 1);
    const QImage column = test::renderWidget(*vertical);
    EXPECT_TRUE(hasTextIn(column, QRect(1, 103, 11, 20))) << "100 below its line, along the outer edge";
    EXPECT_FALSE(hasTextIn(column, QRect(13, 101, 4, 20)));
    EXPECT_FALSE(hasTextIn(column, QRect(1, 80, 11, 19)));
}

TEST_F(RulerViewTest, ANumberWhoseLineIsJustOutsideStillShowsItsText)
{
    auto ruler = makeRuler(false, -5, 1);
    const QImage image = test::renderWidget(*ruler);
    test::keepScreenshot(image, "ruler-number-outside");
    // Pixel 0 lies at -5 points; its text starts at -2.
    EXPECT_TRUE(hasTextIn(image, QRect(0, 1, 4, 11)));
}

TEST_F(RulerViewTest, TheScaleSettingChangesTheNumbersButNotTheMarks)
{
    auto ruler = makeRuler(false, 0, 1);
    const QImage atOne = test::renderWidget(*ruler);
    Preferences::sharedInstance()->setScaleMode(2);
    const QImage halved = test::renderWidget(*ruler);
    test::keepScreenshot(halved, "ruler-horizontal-scale-setting-2x");

    // Row 17 is crossed by number lines, long ticks and short ticks alike, and lies below the
    // numbers, so it compares the marks alone.
    for (int x = 0; x < 400; ++x)
        ASSERT_EQ(brightness(atOne, x, 17), brightness(halved, x, 17)) << "marks at column " << x;
    EXPECT_NE(atOne.copy(103, 0, 25, 12), halved.copy(103, 0, 25, 12)) << "100 became 50";
}

// Counts how often the widget paints.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event go on to the ruler, which still paints.
        return false;
    }
};

TEST_F(RulerViewTest, RedrawsOnlyForANewOffsetOrMagnification)
{
    auto ruler = makeRuler(false, 0, 1);
    PaintCounter counter;
    ruler->installEventFilter(&counter);
    ruler->show();
    ASSERT_TRUE(test::processEventsUntil([&] { return counter.paints > 0; }));
    // Showing a window can cause more than one paint; the baseline is taken once these have
    // settled.
    QTest::qWait(50);
    const int painted = counter.paints;

    ruler->setOffset(0);
    ruler->setMagnification(1);
    ruler->setVertical(false);
    QTest::qWait(50);
    EXPECT_EQ(counter.paints, painted);

    ruler->setOffset(-20);
    // Qt merges pending updates into one paint, so each setter is waited for separately. Otherwise
    // one paint could answer for both.
    ASSERT_TRUE(test::processEventsUntil([&] { return counter.paints > painted; }));
    const int afterOffset = counter.paints;
    ruler->setMagnification(2);
    ASSERT_TRUE(test::processEventsUntil([&] { return counter.paints > afterOffset; }));
    EXPECT_EQ(ruler->offset(), -20);
    EXPECT_EQ(ruler->magnification(), 2);
}

struct RecordingDelegate final : RulerViewDelegate {
    std::vector<std::pair<QString, QPointF>> calls;
    RulerView* lastRuler = nullptr;

    bool rulerViewMouseDownWithEvent(RulerView* rulerView, QMouseEvent* event) override
    {
        lastRuler = rulerView;
        calls.emplace_back("down", event->position());
        return true;
    }
    void rulerViewMouseDraggedWithEvent(RulerView*, QMouseEvent* event) override { calls.emplace_back("dragged", event->position()); }
    void rulerViewMouseUpWithEvent(RulerView*, QMouseEvent* event) override { calls.emplace_back("up", event->position()); }
};

TEST_F(RulerViewTest, HandsLeftPressesAndTheirGestureToTheDelegate)
{
    auto ruler = makeRuler(false, 0, 1);
    RecordingDelegate delegate;
    ruler->setDelegate(&delegate);
    EXPECT_EQ(ruler->delegate(), &delegate);
    // The window handle exists only after the ruler has been shown as a top-level widget.
    ruler->show();
    QWindow* window = ruler->windowHandle();
    ASSERT_NE(window, nullptr);

    QTest::mousePress(window, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(window, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(delegate.calls.empty()) << "only left presses";

    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(10, 10), 1000);
    QTest::mouseMove(window, QPoint(12, 30));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(12, 40));
    ASSERT_GE(delegate.calls.size(), 3u);
    EXPECT_EQ(delegate.calls.front(), std::make_pair(QString("down"), QPointF(10, 10)));
    EXPECT_EQ(delegate.calls[1], std::make_pair(QString("dragged"), QPointF(12, 30)));
    // The release is 10 points below the last move, for which Qt may deliver an extra move first.
    // Any number of drags is therefore accepted between the press and the release.
    for (size_t call = 1; call + 1 < delegate.calls.size(); ++call)
        EXPECT_EQ(delegate.calls[call].first, "dragged");
    EXPECT_EQ(delegate.calls.back(), std::make_pair(QString("up"), QPointF(12, 40)));
    EXPECT_EQ(delegate.lastRuler, ruler.get());
}

TEST_F(RulerViewTest, TheDelegateIsHeldWeakly)
{
    auto ruler = makeRuler(false, 0, 1);
    auto delegate = std::make_unique<RecordingDelegate>();
    ruler->setDelegate(delegate.get());
    delegate.reset();
    EXPECT_EQ(ruler->delegate(), nullptr);
    ruler->show();
    QTest::mouseClick(ruler->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    // Reaching this line is the result: the click found no delegate and the destroyed one was not
    // called.
    SUCCEED() << "a press without a delegate does nothing";
}

TEST_F(RulerViewTest, TheCursorShowsTheDirectionOfANewGuide)
{
    auto ruler = makeRuler(false, 0, 1);
    EXPECT_EQ(ruler->cursor().shape(), Qt::SizeVerCursor);
    ruler->setVertical(true);
    EXPECT_EQ(ruler->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_TRUE(ruler->isVertical());
}

TEST_F(RulerViewTest, DrawsNothingButItsGroundForAMagnificationOfZero)
{
    auto ruler = makeRuler(false, 0, 0);
    const QImage image = test::renderWidget(*ruler);
    // Row 10 lies above the ticks, where number lines and digits would show. At magnification 0
    // all canvas pixels fall on one point, so there is no spacing to place marks by.
    for (int x = 0; x < 400; x += 7)
        EXPECT_LT(brightness(image, x, 10), background) << x;
}

} // namespace
} // namespace tarvel
