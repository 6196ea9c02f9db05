#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tarvel {

// Computed coordinates and lengths made into the integers of widgets,
// scroll bars and images. Converting NaN, an infinity or anything beyond
// int's range to int is undefined, and stored shapes at high magnification
// reach such values; here NaN counts as 0 and all else is clamped.
class IntegerGeometry final {
public:
    // Truncated toward zero, like int(value).
    static int clampedInt(double value);
    // The nearest integer, halves away from zero, like std::lround.
    static int roundedInt(double value);
    static int floorInt(double value);
    static int ceilInt(double value);

    // The smallest integer rectangle holding rect, its edges kept within
    // ±(2^30 - 1) so that its width and height fit in int as well.
    static QRect enclosingRect(const QRectF& rect);
    // Each coordinate rounded to the nearest integer.
    static QPoint roundedPoint(const QPointF& point);
    // Each length rounded up.
    static QSize ceilSize(const QSizeF& size);
};

} // namespace tarvel
