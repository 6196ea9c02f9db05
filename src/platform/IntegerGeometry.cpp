/*
 * Rounds in double first and converts to int only after clamping, so that no conversion sees a
 * value int cannot hold.
 */
#include "platform/IntegerGeometry.h"

#include <cmath>
#include <limits>

namespace tarvel {

namespace {

// Both limits are exact doubles, so the clamp itself cannot overflow.
constexpr double lowestInt = double(std::numeric_limits<int>::min());
constexpr double highestInt = double(std::numeric_limits<int>::max());

// Edges within ±(2^30 - 1) are at most 2^31 - 2 apart.
constexpr double edgeLimit = double((1 << 30) - 1);

// NaN must be tested first: fmax ignores a NaN argument, so it would otherwise come out as the
// lower limit instead of 0.
double clampedEdge(double value)
{
    if (std::isnan(value))
        return 0;
    return std::fmin(std::fmax(value, -edgeLimit), edgeLimit);
}

} // namespace

int IntegerGeometry::clampedInt(double value)
{
    if (std::isnan(value))
        return 0;
    // These two comparisons also catch the infinities, so the final conversion only meets values
    // strictly between the limits.
    if (value <= lowestInt)
        return std::numeric_limits<int>::min();
    if (value >= highestInt)
        return std::numeric_limits<int>::max();
    return int(value);
}

int IntegerGeometry::roundedInt(double value)
{
    return clampedInt(std::round(value));
}

int IntegerGeometry::floorInt(double value)
{
    // Differs from truncation below zero: -0.5 gives -1, not 0.
    return clampedInt(std::floor(value));
}

int IntegerGeometry::ceilInt(double value)
{
    return clampedInt(std::ceil(value));
}

QRect IntegerGeometry::enclosingRect(const QRectF& rect)
{
    // The edges are rounded outward and the size is taken from them. From 0.4 to 2.2 the edges
    // become 0 and 3, a width of 3; rounding up the width 1.8 to 2 would leave the right end
    // uncovered.
    const double left = clampedEdge(std::floor(rect.left()));
    const double top = clampedEdge(std::floor(rect.top()));
    const double right = clampedEdge(std::ceil(rect.right()));
    const double bottom = clampedEdge(std::ceil(rect.bottom()));
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

QPoint IntegerGeometry::roundedPoint(const QPointF& point)
{
    return QPoint(roundedInt(point.x()), roundedInt(point.y()));
}

QSize IntegerGeometry::ceilSize(const QSizeF& size)
{
    return QSize(ceilInt(size.width()), ceilInt(size.height()));
}

} // namespace tarvel
