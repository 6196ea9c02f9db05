#include "platform/MouseLocation.h"

#include "platform/CursorMouseLocation.h"
#include "platform/X11MouseLocation.h"

#include <QGuiApplication>

namespace tarvel {

namespace {

std::shared_ptr<const MouseLocation>& testingLocation()
{
    static std::shared_ptr<const MouseLocation> location;
    return location;
}

std::unique_ptr<MouseLocation> chooseLocation()
{
    if (auto location = X11MouseLocation::create())
        return location;
    return std::make_unique<CursorMouseLocation>();
}

} // namespace

const MouseLocation& MouseLocation::current()
{
    if (const auto& location = testingLocation())
        return *location;
    // Before the application object exists there is no X connection to ask;
    // the choice waits until there is one.
    static const CursorMouseLocation beforeApplication;
    if (!qGuiApp)
        return beforeApplication;
    static const std::unique_ptr<MouseLocation> chosen = chooseLocation();
    return *chosen;
}

void MouseLocation::setCurrentForTesting(std::shared_ptr<const MouseLocation> location)
{
    testingLocation() = std::move(location);
}

} // namespace tarvel
