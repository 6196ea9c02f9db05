#pragma once

#include <QtGlobal>

#include <cstddef>

namespace tarvel {

// One row of L*a*b* values, each component in its own array. Every array
// holds at least paddedLength(width) floats; the element at index width
// holds the first pixel of the row below, so that the horizontal neighbour
// of every pixel is simply the next element.
// The order of the colour bytes in a pixel's four: RGBX8888's, or RGB32's
// on a little-endian machine (blue first). The fourth byte is never read.
enum class PixelOrder { Rgbx, Bgrx };

struct LabRow {
    float* l = nullptr;
    float* a = nullptr;
    float* b = nullptr;
};

// The colour arithmetic of the distance planes, in single precision: sRGB
// bytes to CIE L*a*b* (D65), and the CIE 1976 difference of two colours.
class LabConversion final {
public:
    static constexpr float xFromRed = 0.4124f, xFromGreen = 0.3576f, xFromBlue = 0.1805f;
    static constexpr float yFromRed = 0.2126f, yFromGreen = 0.7152f, yFromBlue = 0.0722f;
    static constexpr float zFromRed = 0.0193f, zFromGreen = 0.1192f, zFromBlue = 0.9505f;
    static constexpr float whiteX = 95.047f, whiteY = 100.0f, whiteZ = 108.883f;
    static constexpr float cubeRootThreshold = 0.008856f;

    static std::size_t paddedLength(std::size_t width) { return (width + 7) / 8 * 8 + 8; }

    // 256 entries: the linear value of each sRGB byte, times 100.
    static const float* linearTable();

    static float labFunction(float t);
    static void convert(uchar red, uchar green, uchar blue, float& l, float& a, float& b);

    static float difference(float l0, float a0, float b0, float l1, float a1, float b1)
    {
        const float dl = l0 - l1;
        const float da = a0 - a1;
        const float db = b0 - b1;
        return __builtin_sqrtf((dl * dl + da * da) + db * db);
    }

    static quint8 scaled(float difference, float maximum)
    {
        return quint8(__builtin_ceilf((difference / maximum) * 254.0f));
    }
};

} // namespace tarvel
