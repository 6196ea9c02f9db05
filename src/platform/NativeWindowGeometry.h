#pragma once

#include <QRect>

class QWindow;

namespace tarvel {

// Where a window really is on the screen, asked of the window system: for
// a window another program has taken in (a tray icon embedded in a panel),
// Qt's own idea of its place is wrong.
class NativeWindowGeometry final {
public:
    NativeWindowGeometry() = delete;

    // In Qt's global coordinates; an empty rectangle off X11, for a window
    // without a native window or when the server does not answer.
    static QRect globalRect(QWindow* window);
};

} // namespace tarvel
