#include "window/ControllerResources.h"

// Qt resources of a static library must be registered by hand, and the
// registration function lives outside any namespace.
static void initializeControllerResources()
{
    Q_INIT_RESOURCE(controller);
}

namespace tarvel {

void ControllerResources::initialize()
{
    static const bool initialized = [] {
        initializeControllerResources();
        return true;
    }();
    (void)initialized;
}

QString ControllerResources::path(const QString& name)
{
    initialize();
    return QStringLiteral(":/window/") + name;
}

} // namespace tarvel
