/*
 * Checks the arithmetic behind a ruler: which intervals between numbers and ticks suit a
 * magnification, which marks result, and what text a number gets. The magnification picks a
 * spacing, and RulerMarks then walks the pixels in steps of that spacing and gives each mark a
 * kind and a position. Marks depend on offset, magnification, screen scale and length, but not on
 * the scale mode in the preferences, which changes the number text alone. That mode is shared
 * state, so the text tests reset it.
 */
#include "canvasview/RulerTicks.h"
#include "settings/MeasurementText.h"
#include "settings/Preferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace tarvel {
namespace {

// The spacing lists the intervals of numbers, long ticks and short ticks, then the walk step, in
// canvas pixels. An interval of 0 means that the row has no ticks of that kind.
struct SpacingCase {
    double magnification;
    RulerTickSpacing spacing;
};

TEST(RulerTickSpacing, ChosenByTheMagnificationAndItsNearestWholeNumber)
{
    // The small magnifications are compared exactly: 0.25 and 0.5 still belong to the coarser row,
    // while 1/3 already starts the finer one and 0.33 does not. Larger ones are rounded first, so
    // 3.49 counts as 3 and 3.5 as 4.
    const SpacingCase cases[] = {
        { 0.01, { 1000, 500, 100, 100 } },
        { 0.25, { 1000, 500, 100, 100 } },
        { 0.2501, { 200, 0, 40, 40 } },
        { 0.3, { 200, 0, 40, 40 } },
        { 0.33, { 200, 0, 40, 40 } },
        { 1.0 / 3, { 200, 100, 20, 20 } },
        { 0.5, { 200, 100, 20, 20 } },
        { 0.5001, { 100, 50, 10, 10 } },
        { 1, { 100, 50, 10, 10 } },
        { 1.49, { 100, 50, 10, 10 } },
        { 1.5, { 50, 25, 5, 5 } }, // halves round away from zero
        { 3.49, { 50, 25, 5, 5 } },
        { 3.5, { 20, 10, 2, 2 } },
        { 6.49, { 20, 10, 2, 2 } },
        { 6.5, { 10, 0, 2, 2 } },
        { 7.49, { 10, 0, 2, 2 } },
        { 7.5, { 10, 5, 1, 1 } },
        { 15.49, { 10, 5, 1, 1 } },
        { 15.5, { 5, 0, 1, 1 } },
        { 31.49, { 5, 0, 1, 1 } },
        { 31.5, { 2, 1, 0, 1 } },
        { 48, { 2, 1, 0, 1 } },
        { 63.49, { 2, 1, 0, 1 } },
        { 63.5, { 1, 0, 0, 1 } },
        { 256, { 1, 0, 0, 1 } },
    };
    for (const SpacingCase& c : cases)
        EXPECT_EQ(RulerTickSpacingForMagnification(c.magnification), c.spacing) << c.magnification;
}

TEST(RulerTickSpacing, EveryIntervalOfARowIsAMultipleOfItsWalkStep)
{
    // Growing by 7 percent samples each row at least once, since even the narrow one from 6.5 to
    // 7.5 spans about 15 percent.
    for (double magnification = 0.05; magnification < 100; magnification *= 1.07) {
        const RulerTickSpacing spacing = RulerTickSpacingForMagnification(magnification);
        // The walk visits multiples of its step, so an interval that is not a multiple would lose
        // marks. An interval of 0 passes as well. The step itself must not be 0, or this would
        // divide by zero.
        for (const qint64 interval : { spacing.numberInterval, spacing.longTickInterval, spacing.shortTickInterval })
            EXPECT_EQ(interval % spacing.walkStep, 0) << magnification;
    }
}

// Gives lookup by pixel, so a test can ask whether a pixel is marked at all. If a pixel occurred
// twice, the first mark would be kept.
std::map<qint64, RulerMark> marksByPixel(const std::vector<RulerMark>& marks)
{
    std::map<qint64, RulerMark> byPixel;
    for (const RulerMark& mark : marks)
        byPixel.emplace(mark.pixel, mark);
    return byPixel;
}

TEST(RulerMarks, AtMagnificationOneOnAScaleTwoScreen)
{
    // The arguments are offset, magnification, screen scale and length. A position is pixel *
    // magnification / scale + offset, so 400 points on this screen hold 800 pixels.
    const auto marks = marksByPixel(RulerMarks(0, 1, 2, 400));
    for (qint64 pixel = 0; pixel <= 800; pixel += 10) {
        ASSERT_TRUE(marks.count(pixel)) << pixel;
        const RulerMark& mark = marks.at(pixel);
        EXPECT_EQ(mark.position, pixel / 2.0) << "every 50 points per 100 pixels";
        // Pixel 100 is a multiple of all three intervals, so the order of the tests matters: a
        // number wins over a long tick, and a long tick over a short one.
        const RulerMarkKind expected = pixel % 100 == 0 ? RulerMarkKind::Number
            : pixel % 50 == 0                           ? RulerMarkKind::LongTick
                                                        : RulerMarkKind::ShortTick;
        EXPECT_EQ(mark.kind, expected) << pixel;
    }
    for (const auto& [pixel, mark] : marks)
        EXPECT_EQ(pixel % 10, 0) << "nothing between the short ticks";
}

TEST(RulerMarks, AtMagnificationPointThreeThereAreNoLongTicks)
{
    const auto marks = RulerMarks(0, 0.3, 1, 600);
    ASSERT_FALSE(marks.empty());
    for (const RulerMark& mark : marks) {
        EXPECT_NE(mark.kind, RulerMarkKind::LongTick);
        EXPECT_EQ(mark.pixel % 40, 0);
        // With long ticks ruled out above, this makes each mark off the multiples of 200 a short
        // tick.
        EXPECT_EQ(mark.kind == RulerMarkKind::Number, mark.pixel % 200 == 0) << mark.pixel;
        EXPECT_NEAR(mark.position, mark.pixel * 0.3, 1e-9);
    }
}

TEST(RulerMarks, AtMagnificationFortyEightEveryPixelIsMarked)
{
    const auto marks = RulerMarks(0, 48, 1, 480);
    const auto byPixel = marksByPixel(marks);
    for (qint64 pixel = 0; pixel <= 10; ++pixel) {
        ASSERT_TRUE(byPixel.count(pixel)) << pixel;
        // This row has no short ticks: the long tick interval is 1, so the odd pixels between the
        // numbers become long ticks.
        EXPECT_EQ(byPixel.at(pixel).kind, pixel % 2 == 0 ? RulerMarkKind::Number : RulerMarkKind::LongTick) << pixel;
        EXPECT_EQ(byPixel.at(pixel).position, pixel * 48.0);
    }
}

TEST(RulerMarks, TheWalkReachesOneNumberIntervalBeyondBothEnds)
{
    // first = trunc((floor(-offset / m) - N) * s), last = trunc((N + ceil((len - offset) / m)) * s).
    struct Case {
        double offset, magnification, scale, length;
        qint64 first, last;
    };
    // For offset -37.5, N is 100: floor(37.5) - 100 = -63 and 100 + ceil(137.5) = 238. In the next
    // row N is 50, giving -7 - 50 = -57 and 50 + 44 = 94.
    const Case cases[] = {
        { 0, 1, 1, 100, -100, 200 },
        { 0, 1, 2, 100, -200, 400 },
        { -37.5, 1, 1, 100, -63, 238 },
        { 12.25, 2, 1, 100, -57, 94 },
        { 0, 0.2, 1, 100, -1000, 1500 },
    };
    for (const Case& c : cases) {
        const auto marks = RulerMarks(c.offset, c.magnification, c.scale, c.length);
        ASSERT_FALSE(marks.empty());
        const RulerTickSpacing spacing = RulerTickSpacingForMagnification(c.magnification);
        // The first mark is the first multiple of the walk step at or after the start.
        const qint64 firstMark = qint64(std::ceil(double(c.first) / spacing.walkStep)) * spacing.walkStep;
        // The last mark is rounded down to the step. With a step of 10, the range -63 to 238 has
        // its marks from -60 to 230.
        const qint64 lastMark = qint64(std::floor(double(c.last) / spacing.walkStep)) * spacing.walkStep;
        EXPECT_EQ(marks.front().pixel, firstMark) << c.offset << " " << c.magnification;
        EXPECT_EQ(marks.back().pixel, lastMark) << c.offset << " " << c.magnification;
        EXPECT_TRUE(std::is_sorted(marks.begin(), marks.end(), [](const auto& a, const auto& b) { return a.pixel < b.pixel; }));
    }
}

TEST(RulerMarks, PositionsFollowTheOffsetUnrounded)
{
    const auto marks = marksByPixel(RulerMarks(-13.25, 8, 2, 100));
    // One pixel spans 8 / 2 = 4 points.
    ASSERT_TRUE(marks.count(10));
    // The fraction of the offset is kept: 40 - 13.25 = 26.75.
    EXPECT_EQ(marks.at(10).position, 10 * 4 - 13.25);
    EXPECT_EQ(marks.at(10).kind, RulerMarkKind::Number);
    EXPECT_EQ(marks.at(5).kind, RulerMarkKind::LongTick);
    EXPECT_EQ(marks.at(3).kind, RulerMarkKind::ShortTick);
}

TEST(RulerMarks, PixelsBeforeCoordinateZeroAreMarkedToo)
{
    const auto marks = marksByPixel(RulerMarks(250, 1, 1, 500));
    ASSERT_TRUE(marks.count(-200));
    EXPECT_EQ(marks.at(-200).kind, RulerMarkKind::Number);
    // With offset 250, pixel -200 lies at 50 and is inside the ruler, so kinds must also come out
    // right for negative pixels.
    EXPECT_EQ(marks.at(-200).position, 50);
    EXPECT_EQ(marks.at(-150).kind, RulerMarkKind::LongTick);
    EXPECT_EQ(marks.at(-10).kind, RulerMarkKind::ShortTick);
}

TEST(RulerMarks, NoneForValuesThatCannotBeDrawn)
{
    EXPECT_TRUE(RulerMarks(0, 0, 1, 100).empty());
    EXPECT_TRUE(RulerMarks(0, -1, 1, 100).empty());
    EXPECT_TRUE(RulerMarks(0, 1, 0, 100).empty());
    EXPECT_TRUE(RulerMarks(qQNaN(), 1, 1, 100).empty());
    EXPECT_TRUE(RulerMarks(0, qInf(), 1, 100).empty());
    // This offset is finite, but the pixel numbers it leads to are far beyond the range of qint64.
    EXPECT_TRUE(RulerMarks(-1e300, 1, 1, 100).empty());
}

class RulerNumberTextTest : public ::testing::Test {
protected:
    // Runs after a failed test too, so a scale mode of 2 does not leak into other tests.
    void TearDown() override { Preferences::sharedInstance()->setScaleMode(1); }
};

TEST_F(RulerNumberTextTest, NumbersHaveNoMinusSignAndFollowTheScale)
{
    Preferences::sharedInstance()->setScaleMode(1);
    EXPECT_EQ(RulerNumberText(-200), QStringLiteral("200"));
    EXPECT_EQ(RulerNumberText(-200), RulerNumberText(200));
    EXPECT_EQ(RulerNumberText(0), QStringLiteral("0"));

    Preferences::sharedInstance()->setScaleMode(2);
    // Mode 2 halves the number, and the sign is dropped as before.
    EXPECT_EQ(RulerNumberText(100), QStringLiteral("50"));
    EXPECT_EQ(RulerNumberText(-100), QStringLiteral("50"));
    // The marks themselves do not depend on the scale setting.
    const auto halved = RulerMarks(0, 1, 1, 300);
    Preferences::sharedInstance()->setScaleMode(1);
    EXPECT_EQ(RulerMarks(0, 1, 1, 300), halved);
}

} // namespace
} // namespace tarvel
