/*
 * Checks how doubles, points, sizes and rectangles become integer ones, including input that is
 * out of range, infinite or NaN. Values past the int range stop at its ends and NaN counts as 0.
 * The rectangle and point tests show the same rules carried over to Qt's types, with a tighter
 * limit for rectangle edges.
 */
#include "platform/IntegerGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvel {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

TEST(IntegerGeometryTest, NumbersBecomeTheNearestIntegerInRange)
{
    struct Case {
        double value;
        int truncated;
        int rounded;
        int floored;
        int ceiled;
    };
    // Rounding takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3. 2147483646.6 lies
    // just inside the range: truncating and flooring keep 2147483646, while rounding and ceiling
    // reach the largest int.
    const Case cases[] = {
        { 0, 0, 0, 0, 0 },
        { 2.5, 2, 3, 2, 3 },
        { -2.5, -2, -3, -3, -2 },
        { 7.2, 7, 7, 7, 8 },
        { -7.2, -7, -7, -8, -7 },
        { 2147483646.6, 2147483646, intMax, 2147483646, intMax },
        { 2147483647.5, intMax, intMax, intMax, intMax },
        { -2147483648.5, intMin, intMin, intMin, intMin },
        { 1e300, intMax, intMax, intMax, intMax },
        { -1e300, intMin, intMin, intMin, intMin },
        { infinity, intMax, intMax, intMax, intMax },
        { -infinity, intMin, intMin, intMin, intMin },
        { nan, 0, 0, 0, 0 },
        { -nan, 0, 0, 0, 0 },
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(IntegerGeometry::clampedInt(entry.value), entry.truncated) << entry.value;
        EXPECT_EQ(IntegerGeometry::roundedInt(entry.value), entry.rounded) << entry.value;
        EXPECT_EQ(IntegerGeometry::floorInt(entry.value), entry.floored) << entry.value;
        EXPECT_EQ(IntegerGeometry::ceilInt(entry.value), entry.ceiled) << entry.value;
    }
}

TEST(IntegerGeometryTest, EnclosingRectanglesKeepTheirSizeInRange)
{
    // Edges stop here rather than at the int limits so that the widest span, 2 * edge =
    // 2147483646, still fits in an int.
    constexpr int edge = (1 << 30) - 1;
    struct Case {
        QRectF rect;
        QRect expected;
    };
    // Left and top are floored, right and bottom ceiled, and the size is their difference: x 0.5
    // with width 2 ends at 2.5, so the result runs from 0 to 3. In the last row 3 + NaN counts as
    // 0, which makes the width 0 - 3 = -3.
    const Case cases[] = {
        { QRectF(0.5, 1.5, 2, 3), QRect(0, 1, 3, 4) },
        { QRectF(-0.5, -1.25, 1, 0.5), QRect(-1, -2, 2, 2) },
        { QRectF(10, 20, 0, 0), QRect(10, 20, 0, 0) },
        { QRectF(-1e300, -1e300, 2e300, 2e300), QRect(-edge, -edge, 2 * edge, 2 * edge) },
        { QRectF(1e300, 5, 10, 10), QRect(edge, 5, 0, 10) },
        // The right edge of -inf + inf is NaN, taken as 0.
        { QRectF(-infinity, 0, infinity, 4), QRect(-edge, 0, edge, 4) },
        { QRectF(nan, nan, nan, 8), QRect(0, 0, 0, 0) },
        { QRectF(3, 4, nan, 2), QRect(3, 4, -3, 2) },
    };
    for (const Case& entry : cases)
        EXPECT_EQ(IntegerGeometry::enclosingRect(entry.rect), entry.expected) << entry.rect.x() << " " << entry.rect.width();
}

TEST(IntegerGeometryTest, PointsRoundAndSizesRoundUp)
{
    EXPECT_EQ(IntegerGeometry::roundedPoint(QPointF(1.5, -1.4)), QPoint(2, -1));
    EXPECT_EQ(IntegerGeometry::roundedPoint(QPointF(nan, -1e300)), QPoint(0, intMin));
    EXPECT_EQ(IntegerGeometry::ceilSize(QSizeF(10.1, 3)), QSize(11, 3));
    EXPECT_EQ(IntegerGeometry::ceilSize(QSizeF(infinity, nan)), QSize(intMax, 0));
}

} // namespace
} // namespace tarvel
