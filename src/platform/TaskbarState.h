#pragma once

class QWindow;

namespace tarvel {

// Whether a window shows in the desktop's task bar and window switcher,
// through the window manager's "skip taskbar" and "skip pager" states
// (X11). The window keeps its type, flags and place on screen. Does nothing
// off X11 or for a window without a native window yet.
class TaskbarState final {
public:
    TaskbarState() = delete;

    static void setWindowSkipsTaskbar(QWindow* window, bool skips);
};

} // namespace tarvel
