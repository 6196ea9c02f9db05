/*
 * Holds the AVX2 kernel to bit-for-bit agreement with scalar arithmetic, by exhaustion rather than
 * by sampling. The first test feeds consecutive float bit patterns to the kernel's cube root and
 * compares each result with cbrtf. The second converts rows of 4096 colours and takes the portable
 * kernel's RGBX result as the reference for three further conversions. Both count mismatches,
 * assert once at the end, and skip where AVX2 is unavailable.
 */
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
    // The range holds 0x04000000 bit patterns, which is 2^26 floats or 1024 full blocks, so the
    // last block ends one pattern below 2. A block size that did not divide the range would run
    // past it.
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
// kernels, whether its bytes come in RGBX8888's order or in RGB32's.
TEST(ExactCubeRoot, BothKernelsConvertEveryColourAlikeInEitherByteOrder)
{
    if (!Avx2DistanceKernel::isAvailable())
        GTEST_SKIP() << "no AVX2 on this processor";
    const std::size_t width = 4096;
    // The three components lie stride floats apart. sameAsExpected compares the first width floats
    // of each and ignores the padding after them.
    const std::size_t stride = LabConversion::paddedLength(width);
    std::vector<uchar> rgbx(width * 4), bgrx(width * 4);
    std::vector<float> expectedLab(3 * stride), lab(3 * stride);
    const LabRow expectedRow { expectedLab.data(), expectedLab.data() + stride, expectedLab.data() + 2 * stride };
    const LabRow row { lab.data(), lab.data() + stride, lab.data() + 2 * stride };
    const auto sameAsExpected = [&] {
        for (std::size_t component = 0; component < 3; ++component)
            if (std::memcmp(expectedLab.data() + component * stride, lab.data() + component * stride, width * sizeof(float)) != 0)
                return false;
        return true;
    };
    quint64 mismatches = 0;
    for (quint32 line = 0; line < 4096; ++line) {
        for (quint32 x = 0; x < width; ++x) {
            const quint32 colour = line * 4096 + x;
            const uchar red = uchar(colour), green = uchar(colour >> 8), blue = uchar(colour >> 16);
            const uchar rgbxPixel[4] = { red, green, blue, 0xff };
            const uchar bgrxPixel[4] = { blue, green, red, 0xff };
            std::memcpy(rgbx.data() + 4 * x, rgbxPixel, 4);
            std::memcpy(bgrx.data() + 4 * x, bgrxPixel, 4);
        }
        // The reference must be written first. The three conversions after it overwrite lab in
        // turn, so each is compared before the next begins, and a mismatch stands for a whole row.
        PortableDistanceKernel::convertRow(rgbx.data(), nullptr, nullptr, expectedRow, 0, width, PixelOrder::Rgbx);
        Avx2DistanceKernel::convertRow(rgbx.data(), nullptr, nullptr, row, width, PixelOrder::Rgbx);
        mismatches += sameAsExpected() ? 0 : 1;
        Avx2DistanceKernel::convertRow(bgrx.data(), nullptr, nullptr, row, width, PixelOrder::Bgrx);
        mismatches += sameAsExpected() ? 0 : 1;
        PortableDistanceKernel::convertRow(bgrx.data(), nullptr, nullptr, row, 0, width, PixelOrder::Bgrx);
        mismatches += sameAsExpected() ? 0 : 1;
    }
    EXPECT_EQ(mismatches, 0u);
}

} // namespace
} // namespace tarvel
