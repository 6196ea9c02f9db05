/*
 * Works out rectangles from mouse points and keeps no state, so a result depends on the arguments
 * alone. In drawnRect the squaring comes last, after the choice between drawing and moving, so it
 * applies in both modes.
 */
#include "canvasview/RectangleDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarvel {

QRectF RectangleDrawing::drawnRect(QPointF fixedCorner, QPointF point, bool inMoveMode,
    const QRectF& rectWhenEnteredMoveMode, QPointF pointWhenEnteredMoveMode, bool square)
{
    QRectF rect = inMoveMode ? rectWhenEnteredMoveMode.translated(point - pointWhenEnteredMoveMode)
                             : QRectF(fixedCorner, QSizeF(point.x() - fixedCorner.x(), point.y() - fixedCorner.y()));
    return square ? squared(rect) : rect;
}

QRectF RectangleDrawing::squared(const QRectF& rect)
{
    const double width = rect.width();
    const double height = rect.height();
    if (std::abs(width) == std::abs(height))
        return rect;
    const double side = std::max(std::abs(width), std::abs(height));
    // The origin stays put and only the size changes. A plain zero side counts as positive, so 0 ×
    // -20 becomes 20 × -20.
    return QRectF(rect.topLeft(), QSizeF(std::copysign(side, width), std::copysign(side, height)));
}

QPointF RectangleDrawing::farthestCorner(const QRectF& rect, QPointF point)
{
    const std::array<QPointF, 4> corners { rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight() };
    QPointF farthest = corners[0];
    // Below any real distance, so the first corner is taken even when the point lies on it. For a
    // 10 × 20 rect at (0, 0) and the point (9, 19), top-left wins at about 21.
    double farthestDistance = -1;
    for (const QPointF& corner : corners) {
        const double distance = std::hypot(corner.x() - point.x(), corner.y() - point.y());
        if (distance > farthestDistance) {
            farthest = corner;
            farthestDistance = distance;
        }
    }
    return farthest;
}

} // namespace tarvel
