#include "app/AboutResources.h"

#include <QtGlobal>

// Qt resources of a static library must be registered by name from the
// global namespace before their first use.
static void registerAboutResources()
{
    Q_INIT_RESOURCE(about);
}

namespace tarvel {

void initializeAboutResources()
{
    static const bool initialized = [] {
        registerAboutResources();
        return true;
    }();
    (void)initialized;
}

} // namespace tarvel
