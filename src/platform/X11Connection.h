#pragma once

#include <cstdlib>
#include <memory>

struct xcb_connection_t;

namespace tarvel {

// Qt's own connection to the X server; null when the application does not
// run on X11 (offscreen, Wayland) or before the application object exists.
xcb_connection_t* qtX11Connection();

// xcb replies are malloc'ed and freed by the caller; this owns one.
struct FreeX11Reply {
    void operator()(void* reply) const { std::free(reply); }
};

template <typename Reply>
using X11ReplyPointer = std::unique_ptr<Reply, FreeX11Reply>;

} // namespace tarvel
