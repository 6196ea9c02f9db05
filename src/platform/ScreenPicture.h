#pragma once

#include <QPixmap>

class QScreen;

namespace tarvel {

// A picture of what a screen shows now, in its device pixels. On X11 it is
// read through shared memory when the server offers it, which for a large
// screen takes a fraction of the time of Qt's grab, whose pixels travel
// through the connection; elsewhere, or when that fails, it is Qt's grab.
class ScreenPicture final {
public:
    ScreenPicture() = delete;

    // Null for a null screen.
    static QPixmap grab(QScreen* screen);
};

} // namespace tarvel
