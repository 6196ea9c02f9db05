#pragma once

#include <QPointF>

#include <memory>
#include <optional>

class QWindow;

namespace tarvel {

// Where the mouse pointer is now, to the device pixel. Qt answers the
// current pointer position (QCursor::pos()) in whole points, which on a
// screen of scale 1.5 or 2 cannot name every device pixel; the window
// system knows the device pixel.
class MouseLocation {
public:
    virtual ~MouseLocation() = default;

    // In Qt's virtual-desktop coordinates (points), with a fraction where
    // the pointer is on a device pixel between two points.
    virtual QPointF globalLocation() const = 0;

    // From the window's top-left corner, in the window's points: the
    // coordinates of the window-level (scene) positions of Qt's mouse
    // events. Nothing for a window that has no native window yet.
    virtual std::optional<QPointF> locationInWindow(const QWindow& window) const = 0;

    // The X server's pointer when running on X11, else Qt's cursor
    // position; chosen on first use after the application object is made.
    static const MouseLocation& current();

    // Replaces what current() answers; null returns to the chosen one.
    static void setCurrentForTesting(std::shared_ptr<const MouseLocation> location);

protected:
    MouseLocation() = default;
    MouseLocation(const MouseLocation&) = default;
    MouseLocation& operator=(const MouseLocation&) = default;
};

} // namespace tarvel
