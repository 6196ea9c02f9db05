#include "platform/CompositingManager.h"

#include "platform/X11Connection.h"

#include <QByteArray>

#include <xcb/xcb.h>


namespace tarvel {

namespace {

// The X screen of the display name, as in ":0.1"; 0 without one.
int screenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    const int dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (dot < 0)
        return 0;
    bool ok = false;
    const int number = display.mid(dot + 1).toInt(&ok);
    return ok && number >= 0 ? number : 0;
}

} // namespace

bool CompositingManager::isCompositing()
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection)
        return true;
    // A compositing manager owns the selection _NET_WM_CM_Sn of its screen.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber());
    const xcb_atom_t selection = internAtom(connection, name.constData());
    if (selection == XCB_ATOM_NONE)
        return false;
    X11ReplyPointer<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace tarvel
