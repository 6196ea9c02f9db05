#pragma once

#include <QString>

namespace tarvel {

// The canvas window controller's own resources, under the "/window" prefix
// with names of their own: the grapple help text and the artwork of the
// menu button.
class ControllerResources final {
public:
    ControllerResources() = delete;

    // Registers the resources once; safe to call again.
    static void initialize();
    // The resource path of a file, e.g. ":/window/GrappleHelp.txt".
    static QString path(const QString& name);
};

} // namespace tarvel
