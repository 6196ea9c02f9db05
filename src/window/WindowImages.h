#pragma once

#include "controls/VectorImage.h"

#include <QString>

namespace tarvel {

// The canvas window's artwork, by resource name: "WindowResizer",
// "BottomShadow", "DeleteNormal", "DeletePressed", the tool picker's
// "ToolbarArrow", "ToolbarHand", "ToolbarMarquee", "ToolbarRectangle",
// "ToolbarLine", "ToolbarGrapple", "ToolbarZoom" and the scale picker's
// "Toolbar1x", "Toolbar2x", "Toolbar3x", "ToolbarCx". Each is read once and
// shared.
class WindowImages final {
public:
    WindowImages() = delete;

    // The null image for an unknown name.
    static VectorImage imageNamed(const QString& name);
};

} // namespace tarvel
