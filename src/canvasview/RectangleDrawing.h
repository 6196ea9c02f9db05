#pragma once

#include <QPointF>
#include <QRectF>

namespace tarvel {

// The arithmetic of drawing a rectangle or the marquee from corner to corner
// with the mouse: the space bar moves the whole rectangle, shift squares it.
class RectangleDrawing final {
public:
    RectangleDrawing() = delete;

    // The rect from the fixed corner to the point (sizes may be negative),
    // or in move mode the rect held when move mode began shifted by how far
    // the point has moved since; squared when square is set.
    static QRectF drawnRect(QPointF fixedCorner, QPointF point, bool inMoveMode, const QRectF& rectWhenEnteredMoveMode,
        QPointF pointWhenEnteredMoveMode, bool square);

    // The longer side wins: both sides take its length, each keeping its
    // direction from the fixed corner (10 × 20 becomes 20 × 20, -10 × 20
    // becomes -20 × 20).
    static QRectF squared(const QRectF& rect);

    // The corner of rect farthest from the point, trying top-left,
    // top-right, bottom-left and bottom-right; a later corner wins only
    // when strictly farther.
    static QPointF farthestCorner(const QRectF& rect, QPointF point);
};

} // namespace tarvel
