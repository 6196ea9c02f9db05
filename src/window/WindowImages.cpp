#include "window/WindowImages.h"

#include <QHash>

// Qt resources of a static library must be registered by hand, and the
// registration function lives outside any namespace.
static void initializeWindowResources()
{
    static const bool initialized = [] {
        Q_INIT_RESOURCE(window);
        return true;
    }();
    (void)initialized;
}

namespace tarvel {

VectorImage WindowImages::imageNamed(const QString& name)
{
    initializeWindowResources();
    static QHash<QString, VectorImage> images;
    const auto found = images.constFind(name);
    if (found != images.constEnd())
        return *found;
    const VectorImage image = VectorImage::fromSvgFile(":/window/" + name + ".svg");
    images.insert(name, image);
    return image;
}

} // namespace tarvel
