#include "analysis/Avx2DistanceKernel.h"
#include "analysis/LabConversion.h"
#include "analysis/PortableDistanceKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace tarvel {
namespace {

// The vector kernel's cube root must give exactly what this machine's C
// library gives, for every float the L*a*b* conversion can meet: the
// conversion takes cube roots of values above 0.008856 and at most a little
// over 1, all inside [2^-7, 2).
TEST(ExactCubeRoot, EqualsCbrtfOnEveryFloatItMeets)
{
    if (!Avx2DistanceKernel::isAvailable())
        GTEST_SKIP() << "no AVX2 on this processor";
    const quint32 first = 0x3c000000u; // 2^-7
    const quint32 last = 0x40000000u; // 2
    constexpr std::size_t block = 1 << 16;
    std::vector<float> values(block), roots(block);
    quint64 mismatches = 0;
    float firstMismatch = 0;
    for (quint32 bits = first; bits < last; bits += block) {
        for (std::size_t index = 0; index < block; ++index) {
            const quint32 valueBits = bits + quint32(index);
            std::memcpy(&values[index], &valueBits, sizeof(float));
        }
        Avx2DistanceKernel::cubeRoots(values.data(), roots.data(), block);
        for (std::size_t index = 0; index < block; ++index) {
            const float expected = cbrtf(values[index]);
            if (std::memcmp(&expected, &roots[index], sizeof(float)) != 0) {
                if (mismatches++ == 0)
                    firstMismatch = values[index];
            }
        }
    }
    EXPECT_EQ(mismatches, 0u) << "first at " << firstMismatch;
}

// Every one of the 2^24 colours converts to the same L*a*b* value in both
// kernels.
TEST(ExactCubeRoot, BothKernelsConvertEveryColourAlike)
{
    if (!Avx2DistanceKernel::isAvailable())
        GTEST_SKIP() << "no AVX2 on this processor";
    const std::size_t width = 4096;
    const std::size_t stride = LabConversion::paddedLength(width);
    std::vector<uchar> pixels(width * 4);
    std::vector<float> vectorLab(3 * stride), portableLab(3 * stride);
    const LabRow vectorRow { vectorLab.data(), vectorLab.data() + stride, vectorLab.data() + 2 * stride };
    const LabRow portableRow { portableLab.data(), portableLab.data() + stride, portableLab.data() + 2 * stride };
    quint64 mismatches = 0;
    for (quint32 row = 0; row < 4096; ++row) {
        for (quint32 x = 0; x < width; ++x) {
            const quint32 colour = row * 4096 + x;
            pixels[4 * x] = uchar(colour);
            pixels[4 * x + 1] = uchar(colour >> 8);
            pixels[4 * x + 2] = uchar(colour >> 16);
            pixels[4 * x + 3] = 0xff;
        }
        Avx2DistanceKernel::convertRow(pixels.data(), nullptr, nullptr, vectorRow, width);
        PortableDistanceKernel::convertRow(pixels.data(), nullptr, nullptr, portableRow, 0, width);
        for (std::size_t component = 0; component < 3; ++component)
            if (std::memcmp(vectorLab.data() + component * stride, portableLab.data() + component * stride, width * sizeof(float)) != 0)
                ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
}

} // namespace
} // namespace tarvel
