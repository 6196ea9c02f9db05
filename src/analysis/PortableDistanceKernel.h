#pragma once

#include "LabConversion.h"

namespace tarvel {

// The distance-plane rows in plain C++, for processors without AVX2. The
// AVX2 kernel produces the same bytes.
class PortableDistanceKernel final {
public:
    // Converts one row of four-byte pixels in the given order. When the row
    // above and its L*a*b* values are given, pixels equal to the one above
    // are copied from it.
    static void convertRow(const uchar* pixels, const uchar* pixelsAbove, const LabRow* labAbove, LabRow out,
        std::size_t begin, std::size_t width, PixelOrder order = PixelOrder::Rgbx);

    // The largest horizontal or vertical difference of the row (0 at least).
    static float rowMaximum(const LabRow& row, const LabRow& below, std::size_t begin, std::size_t width);

    static void scaleRow(const LabRow& row, const LabRow& below, std::size_t begin, std::size_t width, float maximum,
        quint8* horizontal, quint8* vertical);
};

} // namespace tarvel
