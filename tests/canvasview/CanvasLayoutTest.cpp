#include "canvasview/CanvasLayout.h"
#include "canvasview/RectangleDrawing.h"
#include "canvasview/ResizeKnobView.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace tarvel {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_DOUBLE_EQ(actual.x(), expected.x());
    EXPECT_DOUBLE_EQ(actual.y(), expected.y());
    EXPECT_DOUBLE_EQ(actual.width(), expected.width());
    EXPECT_DOUBLE_EQ(actual.height(), expected.height());
}

TEST(CanvasLayoutTest, FramesScaleTheRectAndAddThePadding)
{
    const struct {
        QRectF rect;
        EdgeInsets padding;
        double scale;
        QRectF frame;
    } cases[] = {
        // A vertical line at s = 2: 2 points wide plus a point on each side.
        { QRectF(10, 5, 1, 20), EdgeInsets { 0, 1, 0, 1 }, 2, QRectF(19, 10, 4, 40) },
        // A horizontal line at s = 0.5 (magnification 1 on a scale 2 screen).
        { QRectF(7, 3, 9, 1), EdgeInsets { 1, 0, 1, 0 }, 0.5, QRectF(3.5, 0.5, 4.5, 2.5) },
        // A knob: a zero-size rect at its point, 5 points of padding.
        { QRectF(30, 40, 0, 0), EdgeInsets { 5, 5, 5, 5 }, 8, QRectF(235, 315, 10, 10) },
        { QRectF(1, 2, 3, 4), EdgeInsets::zero(), 0.66, QRectF(0.66, 1.32, 1.98, 2.64) },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.scale);
        expectRect(CanvasLayout::frameForCanvasLayout(entry.rect, entry.padding, entry.scale, QSizeF(800, 600),
                       QSizeF(1000, 700)),
            entry.frame);
    }
}

TEST(CanvasLayoutTest, InfiniteExtentsReachAScrollAreaBeyondTheView)
{
    const QSizeF scrollArea(800, 600);
    const QSizeF view(1000, 700);
    // A horizontal guide at y = 12 at s = 4: from -(W + c) to W + c, 4 points high.
    const QRectF horizontal = CanvasLayout::frameForCanvasLayout(
        QRectF(-infinity, 12, infinity, 0), EdgeInsets { 2, 0, 2, 0 }, 4, scrollArea, view);
    expectRect(horizontal, QRectF(-1800, 46, 3600, 4));

    // A vertical guide at x = 3 at s = 0.5.
    const QRectF vertical = CanvasLayout::frameForCanvasLayout(
        QRectF(3, -infinity, 0, infinity), EdgeInsets { 0, 2, 0, 2 }, 0.5, scrollArea, view);
    expectRect(vertical, QRectF(-0.5, -1300, 4, 2600));

    // A guide not placed yet (offset -∞) still gets a finite frame.
    const QRectF unplaced = CanvasLayout::frameForCanvasLayout(
        QRectF(-infinity, -infinity, 0, infinity), EdgeInsets { 0, 2, 0, 2 }, 1, scrollArea, view);
    EXPECT_TRUE(std::isfinite(unplaced.x()) && std::isfinite(unplaced.width()) && std::isfinite(unplaced.height()));
}

TEST(CanvasLayoutTest, LabelsStartCentredOnTheirViewAtWholePointOffsets)
{
    expectRect(CanvasLayout::centredLabelFrame(QRectF(10, 20, 31, 9), QSizeF(20, 19)), QRectF(16, 15, 20, 19));
    // Halves round away from zero.
    expectRect(CanvasLayout::centredLabelFrame(QRectF(0.5, 0, 3, 3), QSizeF(0, 0)), QRectF(2.5, 2, 0, 0));
}

// A vertical line view from y = 0 to 200 at x 100…104, with its label
// centred at y 90…110.
const QRectF verticalLine(100, 0, 4, 200);
const QRectF verticalLabel(90, 90, 24, 20);

QRectF horizontalLineAt(double y)
{
    return QRectF(0, y, 400, 3);
}

TEST(CanvasLayoutTest, LabelsAvoidLinesOfTheOtherOrientation)
{
    const struct {
        const char* name;
        std::vector<QRectF> candidates;
        QRectF expected;
    } cases[] = {
        { "nothing crosses", {}, verticalLabel },
        { "a crossing line elsewhere", { horizontalLineAt(20) }, verticalLabel },
        // Both below the centre: the label climbs until it clears them.
        { "two below the centre", { horizontalLineAt(100), horizontalLineAt(104) }, QRectF(90, 80, 24, 20) },
        // Above the centre: it goes down instead.
        { "one above the centre", { horizontalLineAt(95) }, QRectF(90, 98, 24, 20) },
        // Touching edges do not count as crossing the label.
        { "touching", { horizontalLineAt(110) }, verticalLabel },
        // A line that does not cross the line view is no obstacle.
        { "not crossing the line", { QRectF(0, 100, 50, 3) }, verticalLabel },
        // Tall views (lines at a high magnification) all the way up, a
        // little more of them below: the label stops at the line's top.
        { "no room above", { QRectF(0, 0, 400, 100), QRectF(0, 101, 400, 99) }, QRectF(90, 0, 24, 20) },
        { "no room below", { QRectF(0, 0, 400, 99), QRectF(0, 100, 400, 100) }, QRectF(90, 180, 24, 20) },
        // Blocked for 89 steps down, then from the 89th on by a view at the
        // line's end (lines far above send the label down): no gap before
        // the end; and with the view a point shorter, a gap at the 89th.
        { "blocked up to the end", { QRectF(0, 80, 400, 99), QRectF(0, 198.5, 400, 1.5), QRectF(0, 0, 400, 1), QRectF(0, 0, 400, 1) },
            QRectF(90, 180, 24, 20) },
        { "a gap a step before the end", { QRectF(0, 80, 400, 99), QRectF(0, 199.5, 400, 0.5), QRectF(0, 0, 400, 1), QRectF(0, 0, 400, 1) },
            QRectF(90, 179, 24, 20) },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        expectRect(CanvasLayout::labelFrameForLine(true, verticalLine, verticalLabel, entry.candidates), entry.expected);
        expectRect(CanvasLayout::labelFrameForLineByStepping(true, verticalLine, verticalLabel, entry.candidates),
            entry.expected);
    }
}

TEST(CanvasLayoutTest, HorizontalLabelsMoveAlongX)
{
    const QRectF line(0, 50, 300, 4);
    const QRectF label(140, 42, 20, 20);
    const std::vector<QRectF> crossing { QRectF(150, 0, 3, 200) };
    // The crossing line lies right of the centre (151.5 > 150): move left.
    expectRect(CanvasLayout::labelFrameForLine(false, line, label, crossing), QRectF(130, 42, 20, 20));
    // Moving right, the label stops at the line's far end.
    const std::vector<QRectF> left { QRectF(0, 0, 149, 200), QRectF(150, 0, 150, 200) };
    expectRect(CanvasLayout::labelFrameForLine(false, line, label, left), QRectF(280, 42, 20, 20));
}

TEST(CanvasLayoutTest, TheSearchStopsAfterAThousandSteps)
{
    const QRectF line(0, -5000, 4, 10000);
    const QRectF label(-10, -10, 24, 20);
    // Most of the crossing lies below, and the way up is blocked far beyond
    // a thousand points.
    const std::vector<QRectF> wall { QRectF(-100, -3000, 300, 3005), QRectF(-100, 5.5, 300, 3995) };
    expectRect(CanvasLayout::labelFrameForLine(true, line, label, wall), QRectF(-10, -1010, 24, 20));
    expectRect(CanvasLayout::labelFrameForLineByStepping(true, line, label, wall), QRectF(-10, -1010, 24, 20));
}

TEST(CanvasLayoutTest, TheFastSearchAnswersLikeTheStepByStepOne)
{
    QRandomGenerator random(4711);
    const auto uniform = [&](double low, double high) { return low + random.generateDouble() * (high - low); };
    for (int round = 0; round < 3000; ++round) {
        const bool vertical = round % 2 == 0;
        const double length = uniform(20, 600);
        const double thickness = uniform(2, 12);
        const QRectF line = vertical ? QRectF(uniform(0, 500), uniform(0, 500), thickness, length)
                                     : QRectF(uniform(0, 500), uniform(0, 500), length, thickness);
        const QSizeF labelSize(std::round(uniform(12, 60)), std::round(uniform(4, 20)));
        const QRectF start = CanvasLayout::centredLabelFrame(line, labelSize);
        std::vector<QRectF> candidates;
        const int count = int(uniform(0, 25));
        for (int i = 0; i < count; ++i) {
            const double other = uniform(2, 12);
            const double span = uniform(20, 900);
            candidates.push_back(vertical ? QRectF(uniform(-300, 700), uniform(-50, 1150), span, other)
                                          : QRectF(uniform(-50, 1150), uniform(-300, 700), other, span));
        }
        SCOPED_TRACE(round);
        const QRectF stepped = CanvasLayout::labelFrameForLineByStepping(vertical, line, start, candidates);
        ASSERT_EQ(CanvasLayout::labelFrameForLine(vertical, line, start, candidates), stepped);
        ASSERT_EQ(CanvasLayout::labelFrameForLine(vertical, line, start, CanvasLayout::FrameIndex(candidates)), stepped);
    }
}

// Crowded lines as a fitted view of a large canvas shows them (hundreds
// crossing each line, in quarter points), long lines whose label walks past
// the thousandth step, and coordinates far from the origin, where the
// steps' arithmetic rounds.
TEST(CanvasLayoutTest, TheFastSearchAnswersLikeTheStepByStepOneWhenCrowded)
{
    const struct {
        const char* name;
        double origin;
        double quantum;
        double lineLength;
        int crossings;
    } cases[] = {
        { "crowded, quarter points", 0, 0.25, 130, 300 },
        { "long lines", 0, 0.25, 4000, 120 },
        { "far from the origin", 3e15, 1, 600, 60 },
        { "odd fractions", 0.1, 0.1, 300, 200 },
    };
    QRandomGenerator random(1618);
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // A random multiple of the quantum between low and high.
        const auto at = [&](double low, double high) {
            return std::round((low + random.generateDouble() * (high - low)) / entry.quantum) * entry.quantum;
        };
        for (int round = 0; round < 200; ++round) {
            const bool vertical = round % 2 == 0;
            const double length = at(entry.lineLength / 2, entry.lineLength * 1.5);
            const QPointF corner(entry.origin + at(0, 640), entry.origin + at(0, 400));
            const QRectF line = vertical ? QRectF(corner, QSizeF(4.25, length)) : QRectF(corner, QSizeF(length, 4.25));
            const QRectF start = CanvasLayout::centredLabelFrame(line, QSizeF(std::round(20 + random.bounded(40)), 18));
            std::vector<QRectF> candidates;
            for (int i = 0; i < entry.crossings; ++i) {
                const double span = at(10, 130);
                const double across = -at(0, span);
                const double along = at(-length / 2, length * 1.5);
                candidates.push_back(vertical ? QRectF(corner.x() + across, corner.y() + along, span, 4.25)
                                              : QRectF(corner.x() + along, corner.y() + across, 4.25, span));
            }
            const QRectF stepped = CanvasLayout::labelFrameForLineByStepping(vertical, line, start, candidates);
            // Exactly, not within QRectF's fuzzy comparison; also with the
            // candidates in an index, which hands them in another order.
            const CanvasLayout::FrameIndex index(candidates);
            for (const QRectF& fast : { CanvasLayout::labelFrameForLine(vertical, line, start, candidates),
                     CanvasLayout::labelFrameForLine(vertical, line, start, index) }) {
                ASSERT_TRUE(fast.x() == stepped.x() && fast.y() == stepped.y() && fast.size() == stepped.size())
                    << round << ": " << fast.x() << " " << fast.y() << " against " << stepped.x() << " " << stepped.y();
            }
        }
    }
}

// Lines balanced about the centre, whose offsets from it sum to a hair
// above zero in the order given and to exactly zero from the top down, the
// order an index hands them in: the label still goes the way the order
// given sends it (up), past the line across its centre.
TEST(CanvasLayoutTest, ABalancedCrossingGoesTheWayTheOrderGivenSendsIt)
{
    const QRectF line(100, 0, 4, 1000);
    const QRectF label(90, 490, 24, 20);
    const std::vector<QRectF> crossing { QRectF(0, 499, 400, 2), QRectF(0, 827.6, 400, 2), QRectF(0, 277.2, 400, 2),
        QRectF(0, 350.6, 400, 2), QRectF(0, 117.89999999999998, 400, 2), QRectF(0, 921.7, 400, 2) };
    const QRectF up(90, 479, 24, 20);
    expectRect(CanvasLayout::labelFrameForLineByStepping(true, line, label, crossing), up);
    expectRect(CanvasLayout::labelFrameForLine(true, line, label, crossing), up);
    expectRect(CanvasLayout::labelFrameForLine(true, line, label, CanvasLayout::FrameIndex(crossing)), up);
}

TEST(CanvasLayoutTest, TheFrameIndexFindsWhatTestingEveryFrameFinds)
{
    QRandomGenerator random(2718);
    const auto uniform = [&](double low, double high) { return low + random.generateDouble() * (high - low); };
    // Thin lines of every length, a few frames without area, huge and
    // infinite ones, at the scales of small and large magnifications.
    for (const double scale : { 0.25, 1.0, 40.0 }) {
        std::vector<QRectF> frames;
        for (int i = 0; i < 400; ++i) {
            const bool horizontal = i % 2 == 0;
            const double length = uniform(1, 600) * scale;
            const double thickness = uniform(0.5, 4) * scale;
            const QPointF origin(uniform(-100, 900) * scale, uniform(-100, 900) * scale);
            frames.push_back(horizontal ? QRectF(origin, QSizeF(length, thickness)) : QRectF(origin, QSizeF(thickness, length)));
        }
        frames.push_back(QRectF(10, 10, 0, 50));
        frames.push_back(QRectF(-1e12, 20 * scale, 2e12, 3));
        frames.push_back(QRectF(-infinity, 30 * scale, infinity, 3));
        frames.push_back(QRectF(std::nan(""), 40, 10, 10));
        const CanvasLayout::FrameIndex index(frames);

        std::vector<QRectF> queries;
        for (int i = 0; i < 300; ++i)
            queries.push_back(QRectF(uniform(-150, 950) * scale, uniform(-150, 950) * scale, uniform(0, 60) * scale, uniform(0, 700) * scale));
        queries.push_back(QRectF(-1e15, -1e15, 2e15, 2e15));
        queries.push_back(QRectF(0, 0, infinity, 10));
        std::vector<QRectF> found;
        for (const QRectF& query : queries) {
            std::vector<QRectF> expected;
            for (const QRectF& frame : frames) {
                if (CanvasLayout::intersects(frame, query))
                    expected.push_back(frame);
            }
            index.framesIntersecting(query, found);
            ASSERT_EQ(found, expected) << scale << " " << query.x() << " " << query.y();
            // Unordered, each exactly once.
            std::vector<QRectF> unordered;
            index.forEachFrameIntersectingUnordered(query, [&](const QRectF& frame) { unordered.push_back(frame); });
            const auto byEdges = [](const QRectF& a, const QRectF& b) {
                return std::tuple(a.x(), a.y(), a.width(), a.height()) < std::tuple(b.x(), b.y(), b.width(), b.height());
            };
            std::sort(unordered.begin(), unordered.end(), byEdges);
            std::sort(expected.begin(), expected.end(), byEdges);
            ASSERT_EQ(unordered, expected) << scale << " " << query.x() << " " << query.y();
        }
    }
    std::vector<QRectF> found { QRectF(1, 1, 1, 1) };
    CanvasLayout::FrameIndex(std::vector<QRectF>()).framesIntersecting(QRectF(0, 0, 10, 10), found);
    EXPECT_TRUE(found.empty()) << "the result is cleared first";
}

TEST(CanvasLayoutTest, HitTestsIncludeTheLeadingEdgesOnly)
{
    const QRectF rect(10, 10, 5, 5);
    EXPECT_TRUE(CanvasLayout::containsPoint(rect, QPointF(10, 10)));
    EXPECT_TRUE(CanvasLayout::containsPoint(rect, QPointF(14.9, 14.9)));
    EXPECT_FALSE(CanvasLayout::containsPoint(rect, QPointF(15, 12)));
    EXPECT_FALSE(CanvasLayout::containsPoint(rect, QPointF(12, 15)));
    EXPECT_FALSE(CanvasLayout::intersects(QRectF(0, 0, 10, 10), QRectF(10, 0, 10, 10)));
    EXPECT_FALSE(CanvasLayout::intersects(QRectF(0, 0, 0, 10), QRectF(-5, 0, 10, 10)));
    EXPECT_TRUE(CanvasLayout::intersects(QRectF(0, 0, 10, 10), QRectF(9.5, 9.5, 10, 10)));
}

TEST(ResizeKnobArithmeticTest, KnobsSitOnTheEdgesAndCornersOfTheRect)
{
    const QRectF rect(10, 20, 40, 30);
    const struct {
        int edge;
        QPointF position;
    } cases[] = {
        { 0, QPointF(30, 35) },
        { 1, QPointF(10, 20) },
        { 2, QPointF(30, 20) },
        { 3, QPointF(50, 20) },
        { 4, QPointF(10, 35) },
        { 5, QPointF(50, 35) },
        { 6, QPointF(10, 50) },
        { 7, QPointF(30, 50) },
        { 8, QPointF(50, 50) },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.edge);
        EXPECT_EQ(ResizeKnobView::knobPosition(rect, entry.edge), entry.position);
    }
}

TEST(ResizeKnobArithmeticTest, DraggingAKnobMovesItsSides)
{
    // The delta counts leftward and downward movement as positive.
    const QRectF rect(10, 10, 20, 20);
    const struct {
        int edge;
        QPointF delta;
        QRectF standardized;
    } cases[] = {
        // The bottom-right knob 4 pixels left and 6 down.
        { 8, QPointF(4, 6), QRectF(10, 10, 16, 26) },
        // The left knob 25 pixels right: past the right side, so it flips.
        { 4, QPointF(-25, 0), QRectF(30, 10, 5, 20) },
        { 1, QPointF(2, -3), QRectF(8, 7, 22, 23) },
        { 2, QPointF(7, 5), QRectF(10, 15, 20, 15) },
        { 3, QPointF(-4, 1), QRectF(10, 11, 24, 19) },
        { 5, QPointF(3, 9), QRectF(10, 10, 17, 20) },
        { 6, QPointF(1, 2), QRectF(9, 10, 21, 22) },
        { 7, QPointF(5, -30), QRectF(10, 0, 20, 10) },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.edge);
        EXPECT_EQ(ResizeKnobView::resizedRect(rect, entry.edge, entry.delta).normalized(), entry.standardized);
    }
}

TEST(RectangleDrawingTest, DrawsFromTheFixedCornerAndSquaresWithShift)
{
    const QPointF down(10, 10);
    EXPECT_EQ(RectangleDrawing::drawnRect(down, QPointF(30, 25), false, {}, {}, false), QRectF(10, 10, 20, 15));
    const struct {
        QPointF point;
        QRectF square;
    } squares[] = {
        { QPointF(20, 30), QRectF(10, 10, 20, 20) },
        { QPointF(0, 30), QRectF(10, 10, -20, 20) },
        { QPointF(40, 0), QRectF(10, 10, 30, -30) },
        { QPointF(5, 5), QRectF(10, 10, -5, -5) },
        { QPointF(10, 25), QRectF(10, 10, 15, 15) },
    };
    for (const auto& entry : squares)
        EXPECT_EQ(RectangleDrawing::drawnRect(down, entry.point, false, {}, {}, true), entry.square);
    // In move mode the rect held at the switch follows the mouse.
    EXPECT_EQ(RectangleDrawing::drawnRect(down, QPointF(50, 47), true, QRectF(10, 10, 20, 15), QPointF(30, 25), false),
        QRectF(30, 32, 20, 15));
}

TEST(RectangleDrawingTest, TheFarthestCornerBecomesTheFixedOne)
{
    const QRectF rect(10, 10, 20, 20);
    EXPECT_EQ(RectangleDrawing::farthestCorner(rect, QPointF(31, 29)), QPointF(10, 10));
    EXPECT_EQ(RectangleDrawing::farthestCorner(rect, QPointF(9, 29)), QPointF(30, 10));
    EXPECT_EQ(RectangleDrawing::farthestCorner(rect, QPointF(29, 9)), QPointF(10, 30));
    EXPECT_EQ(RectangleDrawing::farthestCorner(rect, QPointF(11, 11)), QPointF(30, 30));
    // At the centre every corner is as far; the first stays.
    EXPECT_EQ(RectangleDrawing::farthestCorner(rect, QPointF(20, 20)), QPointF(10, 10));
}

} // namespace
} // namespace tarvel
