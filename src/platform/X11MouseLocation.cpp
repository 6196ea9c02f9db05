#include "platform/X11MouseLocation.h"

#include "platform/CursorMouseLocation.h"
#include "platform/X11Connection.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

namespace tarvel {

namespace {

// A device pixel of the X screen in Qt's virtual-desktop points. Qt keeps
// each screen's top-left corner where it is in device pixels and scales
// distances from it by the screen's factor; events' global positions are
// converted the same way.
std::optional<QPointF> pointForDevicePixel(QPointF device)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRectF geometry(screen->geometry());
        const double scale = screen->devicePixelRatio();
        const QRectF native(geometry.topLeft(), geometry.size() * scale);
        if (scale > 0 && native.contains(device))
            return geometry.topLeft() + (device - geometry.topLeft()) / scale;
    }
    return std::nullopt;
}

} // namespace

std::unique_ptr<X11MouseLocation> X11MouseLocation::create()
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return nullptr;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!screens.rem || !screens.data)
        return nullptr;
    return std::unique_ptr<X11MouseLocation>(new X11MouseLocation(connection, screens.data->root));
}

X11MouseLocation::X11MouseLocation(xcb_connection_t* connection, quint32 root)
    : m_connection(connection)
    , m_root(root)
{
}

QPointF X11MouseLocation::globalLocation() const
{
    const X11ReplyPointer<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr));
    if (reply) {
        if (const auto point = pointForDevicePixel(QPointF(reply->root_x, reply->root_y)))
            return *point;
    }
    return CursorMouseLocation().globalLocation();
}

std::optional<QPointF> X11MouseLocation::locationInWindow(const QWindow& window) const
{
    // Asking for the native window of one that has none would make it.
    if (!window.handle())
        return std::nullopt;
    const X11ReplyPointer<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, xcb_window_t(window.winId())), nullptr));
    const double scale = window.devicePixelRatio();
    // Relative positions are only given while the pointer is on the
    // window's X screen.
    if (!reply || !reply->same_screen || !(scale > 0))
        return CursorMouseLocation().locationInWindow(window);
    return QPointF(reply->win_x, reply->win_y) / scale;
}

} // namespace tarvel
