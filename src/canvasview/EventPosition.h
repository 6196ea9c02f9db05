#pragma once

#include <QPointF>

class QSinglePointEvent;
class QWidget;

namespace tarvel {

// The event's position in the receiver's coordinates, to the device pixel.
// Qt hands widgets their mouse events at whole points (on a screen of scale
// 2, device pixels 101 and 102 both arrive as point 51), but keeps the
// exact position in the window (scenePosition()); the receiver's position
// in its window is whole points, so the difference is exact. An event
// whose window position does not belong with its widget position (one made
// by hand and sent to the widget, one forwarded from another window) is
// taken at its widget position.
QPointF EventPositionInWidget(const QSinglePointEvent& event, const QWidget& receiver);

} // namespace tarvel
