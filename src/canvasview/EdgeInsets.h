#pragma once

#include <QRectF>

namespace tarvel {

// Padding around a rectangle, in points; positive values lie outside when a
// rectangle is grown and inside when it is shrunk.
struct EdgeInsets final {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    static constexpr EdgeInsets zero() { return {}; }

    constexpr bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    QRectF outset(const QRectF& rect) const { return rect.adjusted(-left, -top, right, bottom); }
    QRectF inset(const QRectF& rect) const { return rect.adjusted(left, top, -right, -bottom); }

    friend constexpr bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

} // namespace tarvel
