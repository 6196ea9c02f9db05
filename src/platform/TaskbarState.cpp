#include "platform/TaskbarState.h"

#include "platform/X11Connection.h"

#include <QByteArray>
#include <QList>
#include <QWindow>

#include <xcb/xcb.h>

namespace tarvel {

namespace {

xcb_window_t rootOf(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

QList<xcb_atom_t> atomsOfProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    QList<xcb_atom_t> atoms;
    X11ReplyPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM)
        return atoms;
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int index = 0; index < count; ++index)
        atoms.append(data[index]);
    return atoms;
}

bool isMapped(xcb_connection_t* connection, xcb_window_t window)
{
    X11ReplyPointer<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

bool hasWindowManager(xcb_connection_t* connection)
{
    const xcb_atom_t check = internAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE)
        return false;
    X11ReplyPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, rootOf(connection), check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4;
}

} // namespace

void TaskbarState::setWindowSkipsTaskbar(QWindow* window, bool skips)
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection || !window || !window->handle())
        return;
    const auto native = xcb_window_t(window->winId());
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = internAtom(connection, "_NET_WM_STATE_SKIP_PAGER");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE || skipPager == XCB_ATOM_NONE)
        return;

    // A window manager owns the state of a mapped window and is asked to
    // change it; otherwise the property itself is what it reads at the map.
    if (isMapped(connection, native) && hasWindowManager(connection)) {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = native;
        message.type = state;
        message.data.data32[0] = skips ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
        message.data.data32[1] = skipTaskbar;
        message.data.data32[2] = skipPager;
        message.data.data32[3] = 1; // from a normal application
        xcb_send_event(connection, 0, rootOf(connection),
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, reinterpret_cast<const char*>(&message));
    } else {
        QList<xcb_atom_t> atoms = atomsOfProperty(connection, native, state);
        atoms.removeAll(skipTaskbar);
        atoms.removeAll(skipPager);
        if (skips)
            atoms << skipTaskbar << skipPager;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, native, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
            atoms.constData());
    }
    xcb_flush(connection);
}

} // namespace tarvel
