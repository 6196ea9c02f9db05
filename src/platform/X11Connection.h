#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tarvel {

// Qt's own connection to the X server; null when the application does not
// run on X11 (offscreen, Wayland) or before the application object exists.
xcb_connection_t* qtX11Connection();

// The atom of the name, asked of the server and waited for; XCB_ATOM_NONE
// when the server fails the request or, with onlyIfExists, when no client
// has made the name an atom yet.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name, bool onlyIfExists = false);

// xcb replies are malloc'ed and freed by the caller; this owns one.
struct FreeX11Reply {
    void operator()(void* reply) const { std::free(reply); }
};

template <typename Reply>
using X11ReplyPointer = std::unique_ptr<Reply, FreeX11Reply>;

} // namespace tarvel
