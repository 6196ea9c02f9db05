/*
 * Chooses the X11 implementation under xcb and otherwise a base object that knows no identifier
 * and no profile, so callers need their own fallback.
 */
#include "DisplayInformation.h"

#include "X11DisplayInformation.h"

#include <QGuiApplication>

#include <memory>

namespace tarvel {

DisplayInformation::~DisplayInformation() = default;

DisplayInformation& DisplayInformation::forCurrentPlatform()
{
    // The choice is made once and kept, so the first call must come after QGuiApplication has set
    // the platform name.
    static const std::unique_ptr<DisplayInformation> information = []() -> std::unique_ptr<DisplayInformation> {
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            return std::make_unique<X11DisplayInformation>();
        return std::make_unique<DisplayInformation>();
    }();
    return *information;
}

std::optional<quint32> DisplayInformation::displayID(const QScreen*)
{
    return std::nullopt;
}

QByteArray DisplayInformation::iccProfile(const QScreen*)
{
    return {};
}

} // namespace tarvel
