/*
 * Decides which service sharedInstance() answers: a testing service when set, else one that
 * registers nothing while there is no application object, else the platform's, chosen once and
 * then kept.
 */
#include "platform/HotKeyService.h"

#include "platform/NullHotKeyService.h"
#include "platform/X11HotKeyService.h"

#include <QGuiApplication>

namespace tarvel {

namespace {

std::shared_ptr<HotKeyService>& testingService()
{
    static std::shared_ptr<HotKeyService> service;
    return service;
}

// X11 is tried first; a null answer from create() leads to the service that registers nothing.
std::shared_ptr<HotKeyService> chooseService()
{
    if (std::shared_ptr<HotKeyService> x11 = X11HotKeyService::create())
        return x11;
    return std::make_shared<NullHotKeyService>(QGuiApplication::platformName());
}

} // namespace

std::shared_ptr<HotKeyService> HotKeyService::sharedInstance()
{
    // Asked at every call, so a testing service takes effect even after the platform's was chosen,
    // and null uncovers that choice again.
    if (const std::shared_ptr<HotKeyService>& service = testingService())
        return service;
    // Without the application object there is no window system to ask yet;
    // the choice waits until there is one.
    if (!qGuiApp) {
        // A separate static, so an early call does not settle the later choice.
        static const std::shared_ptr<HotKeyService> beforeApplication = std::make_shared<NullHotKeyService>(QString());
        return beforeApplication;
    }
    static const std::shared_ptr<HotKeyService> chosen = chooseService();
    return chosen;
}

void HotKeyService::setSharedInstanceForTesting(std::shared_ptr<HotKeyService> service)
{
    testingService() = std::move(service);
}

} // namespace tarvel
