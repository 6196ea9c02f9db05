#pragma once

#include "LabConversion.h"

namespace tarvel {

// The distance-plane rows with AVX2, eight pixels at a time. Every value is
// computed with the same single-precision operations in the same order as
// the portable kernel, and the cube root reproduces the C library's cbrtf
// exactly, so the bytes are the same.
class Avx2DistanceKernel final {
public:
    static bool isAvailable();

    static void convertRow(const uchar* pixels, const uchar* pixelsAbove, const LabRow* labAbove, LabRow out,
        std::size_t width, PixelOrder order = PixelOrder::Rgbx);
    static float rowMaximum(const LabRow& row, const LabRow& below, std::size_t width);
    static void scaleRow(const LabRow& row, const LabRow& below, std::size_t width, float maximum,
        quint8* horizontal, quint8* vertical);

    // cbrtf of positive normal floats, eight at a time; count is any number.
    static void cubeRoots(const float* values, float* results, std::size_t count);
};

} // namespace tarvel
