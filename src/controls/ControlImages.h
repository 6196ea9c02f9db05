#pragma once

#include "controls/VectorImage.h"

#include <QString>

namespace tarvel {

// The artwork of the dark controls, by resource name: "RadioNormal",
// "RadioSelected", "RadioHighlighted", "SliderKnobNormal",
// "SliderKnobHighlighted", "SliderWell", "HelpButtonNormal",
// "HelpButtonPressed". Each is read once and shared.
class ControlImages final {
public:
    ControlImages() = delete;

    // The null image for an unknown name.
    static VectorImage imageNamed(const QString& name);
};

} // namespace tarvel
