/*
 * Converts sRGB bytes to L*a*b* by table lookup, a matrix to XYZ relative to white, and
 * labFunction; the order of the float operations matters, since the vector kernel must give the
 * same bytes.
 */
#include "LabConversion.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarvel {

const float* LabConversion::linearTable()
{
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values {};
        for (int byte = 0; byte < 256; ++byte) {
            const float v = float(byte) / 255.0f;
            const float linear = v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
            // The factor matches whiteY: for white, y is 100 / 100 = 1, which gives an l of 116 −
            // 16 = 100.
            values[std::size_t(byte)] = linear * 100.0f;
        }
        return values;
    }();
    return table.data();
}

float LabConversion::labFunction(float t)
{
    return t > cubeRootThreshold ? std::cbrt(t) : (903.3f * t + 16.0f) / 116.0f;
}

void LabConversion::convert(uchar red, uchar green, uchar blue, float& l, float& a, float& b)
{
    const float* linear = linearTable();
    const float r = linear[red];
    const float g = linear[green];
    const float bl = linear[blue];
    const float x = (xFromRed * r + xFromGreen * g + xFromBlue * bl) / whiteX;
    const float y = (yFromRed * r + yFromGreen * g + yFromBlue * bl) / whiteY;
    const float z = (zFromRed * r + zFromGreen * g + zFromBlue * bl) / whiteZ;
    const float fx = labFunction(x);
    const float fy = labFunction(y);
    const float fz = labFunction(z);
    // Black has fy = 16 / 116, so l is 0 but for rounding, which the clamp keeps from going
    // negative.
    l = std::max(116.0f * fy - 16.0f, 0.0f);
    a = 500.0f * (fx - fy);
    b = 200.0f * (fy - fz);
}

} // namespace tarvel
