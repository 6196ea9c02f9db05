#pragma once

#include <QByteArray>

#include <optional>

class QScreen;

namespace tarvel {

// What the window system knows of a screen's monitor beyond Qt's QScreen.
// The base answers nothing, which is right for platforms without such
// knowledge; the X11 form reads RandR.
class DisplayInformation {
public:
    virtual ~DisplayInformation();

    // The one for the platform Qt runs on, made on first use.
    static DisplayInformation& forCurrentPlatform();

    // The window system's own stable identifier of the screen's monitor.
    virtual std::optional<quint32> displayID(const QScreen* screen);
    // The ICC profile the colour-management service set for the monitor.
    virtual QByteArray iccProfile(const QScreen* screen);
};

} // namespace tarvel
