#include "app/ApplicationResources.h"

#include <QtGlobal>

// Qt resources of a static library must be registered by hand, and the
// registration function lives outside any namespace.
static void initializeApplicationResources()
{
    Q_INIT_RESOURCE(app);
    Q_INIT_RESOURCE(about);
    Q_INIT_RESOURCE(preferences);
}

namespace tarvel {

void registerApplicationResources()
{
    static const bool registered = [] {
        initializeApplicationResources();
        return true;
    }();
    (void)registered;
}

} // namespace tarvel
