#include "controls/ControlImages.h"

#include <QHash>

// Qt resources of a static library must be registered by hand, and the
// registration function lives outside any namespace.
static void initializeControlsResources()
{
    static const bool initialized = [] {
        Q_INIT_RESOURCE(controls);
        return true;
    }();
    (void)initialized;
}

namespace tarvel {

VectorImage ControlImages::imageNamed(const QString& name)
{
    initializeControlsResources();
    static QHash<QString, VectorImage> images;
    const auto found = images.constFind(name);
    if (found != images.constEnd())
        return *found;
    const VectorImage image = VectorImage::fromSvgFile(":/controls/" + name + ".svg");
    images.insert(name, image);
    return image;
}

} // namespace tarvel
