#pragma once

namespace tarvel {

// Whether the window system composes windows, so that the parts of a window
// left transparent show what lies behind it. On X11 that takes a
// compositing manager; without one the overlay paints a picture of the
// screen behind it instead of letting it show through.
class CompositingManager final {
public:
    CompositingManager() = delete;

    // True on platforms other than X11, which compose windows themselves.
    static bool isCompositing();
};

} // namespace tarvel
