#pragma once

namespace tarvel {

// Which measurement a canvas object view's label shows. The values are
// those the views answer and must not change.
enum class MeasurementLabelStyle : long {
    None = 0, // guides, the marquee, knobs
    Width = 1, // a line that is not vertical
    Height = 2, // a vertical line
    Size = 3, // a rectangle: width and height
};

} // namespace tarvel
