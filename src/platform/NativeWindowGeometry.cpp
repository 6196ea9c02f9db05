/*
 * Asks the X server for a window's size and its origin on the root window in two blocking round
 * trips, then divides both by the scale.
 */
#include "platform/NativeWindowGeometry.h"

#include "platform/X11Connection.h"

#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>

namespace tarvel {

QRect NativeWindowGeometry::globalRect(QWindow* window)
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection || !window || !window->handle())
        return {};
    // winId() creates a native window where there is none, so handle() is checked first.
    const auto native = xcb_window_t(window->winId());
    X11ReplyPointer<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, native), nullptr));
    if (!geometry)
        return {};
    // The position in the geometry reply counts from the parent, so the window's corner (0, 0) is
    // translated to the root instead.
    X11ReplyPointer<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(connection,
        xcb_translate_coordinates(connection, native, geometry->root, 0, 0), nullptr));
    if (!origin)
        return {};
    // The server counts device pixels.
    const qreal scale = window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0;
    return QRect(int(std::lround(origin->dst_x / scale)), int(std::lround(origin->dst_y / scale)),
        int(std::lround(geometry->width / scale)), int(std::lround(geometry->height / scale)));
}

} // namespace tarvel
