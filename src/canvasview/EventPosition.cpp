#include "canvasview/EventPosition.h"

#include "style/DevicePixels.h"

#include <QMouseEvent>
#include <QWidget>

#include <cmath>

namespace tarvel {

QPointF EventPositionInWidget(const QSinglePointEvent& event, const QWidget& receiver)
{
    const QPointF position = event.position();
    const QPointF exact = event.scenePosition() - OriginInWindow(receiver);
    // Qt rounds the window position to the nearest point before it takes the
    // widget's origin away, so the two differ by at most half a point.
    constexpr double roundingReach = 0.5 + 1e-9;
    if (std::abs(exact.x() - position.x()) > roundingReach || std::abs(exact.y() - position.y()) > roundingReach)
        return position;
    return exact;
}

} // namespace tarvel
