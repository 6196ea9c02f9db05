/*
 * Turns rows of 32-bit pixels into L*a*b* values, finds the largest colour difference between
 * neighbouring pixels and scales all differences to bytes, eight pixels at a time. The rows must
 * be converted first, then their maximum found, because scaling divides by it. Each row function
 * covers the largest multiple of eight and hands the remaining pixels to PortableDistanceKernel,
 * so the arithmetic here and there has to stay in step or a seam appears within a row. No state is
 * kept between calls apart from the cached answer about the processor, which must be yes before
 * any other function here runs.
 */
#include "Avx2DistanceKernel.h"

#include "PortableDistanceKernel.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// Only these functions use AVX2; the rest of the program runs on any x86-64.
#define TARVEL_AVX2 __attribute__((target("avx2")))

namespace tarvel {
namespace {

constexpr double cubeRootOfTwo = 1.2599210498948731648;
constexpr double squaredCubeRootOfTwo = 1.5874010519681994748;
// Entry r + 2 holds 2 to the power r / 3, for remainders r from -2 to 2.
alignas(64) constexpr double cubeRootFactors[5] = {
    1.0 / squaredCubeRootOfTwo, 1.0 / cubeRootOfTwo, 1.0, cubeRootOfTwo, squaredCubeRootOfTwo
};

// The masked gathers with an explicit source avoid the plain gathers'
// undefined source register, which GCC reports as uninitialized.
TARVEL_AVX2 inline __m256 gather8(const float* table, __m256i indices)
{
    // A mask of all ones loads every lane, so the zero source never shows in the result. The final
    // 4 is the size of a float in bytes.
    return _mm256_mask_i32gather_ps(_mm256_setzero_ps(), table, indices, _mm256_castsi256_ps(_mm256_set1_epi32(-1)), 4);
}

TARVEL_AVX2 inline __m256d gather4(const double* table, __m128i indices)
{
    return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), table, indices, _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), 8);
}

// A quadratic in nested form, meant for mantissas from 0.5 to 1. For 0.5 it gives about 0.7936,
// where the true root is 0.7937.
TARVEL_AVX2 inline __m256d cubeRootEstimate(__m256d mantissa)
{
    const __m256d scaled = _mm256_mul_pd(_mm256_set1_pd(0.191502161678719066), mantissa);
    const __m256d inner = _mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(0.697570460207922770), scaled), mantissa);
    return _mm256_add_pd(_mm256_set1_pd(0.492659620528969547), inner);
}

// Multiplies the estimate by (cube + 2m) / (2 cube + m), which is 1 when the estimate is already
// exact. For m = 0.5 and an estimate of 0.79357 the cube is 0.49975, the ratio 1.00016 and the
// result 0.79370.
TARVEL_AVX2 inline __m256d cubeRootRefinement(__m256d estimate, __m256d cube, __m256d mantissa, __m256d factor)
{
    const __m256d two = _mm256_set1_pd(2.0);
    const __m256d numerator = _mm256_add_pd(cube, _mm256_mul_pd(two, mantissa));
    const __m256d denominator = _mm256_add_pd(_mm256_mul_pd(two, cube), mantissa);
    return _mm256_mul_pd(_mm256_div_pd(_mm256_mul_pd(estimate, numerator), denominator), factor);
}

// The C library's cbrtf step by step: split into mantissa [0.5, 1) and
// exponent, a quadratic estimate in double rounded to float, one rational
// refinement in double with the factor for the exponent modulo 3, and the
// exponent divided by 3 put back. Valid for positive normal floats.
TARVEL_AVX2 inline __m256 cubeRoot8(__m256 value)
{
    const __m256i bits = _mm256_castps_si256(value);
    // The bias is 126 instead of the usual 127 because the mantissa is taken from [0.5, 1). For
    // 8.0 the stored exponent 130 gives 4 and the mantissa is 0.5, as 0.5 × 2^4 = 8.
    const __m256i exponent = _mm256_sub_epi32(
        _mm256_and_si256(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(0xff)), _mm256_set1_epi32(126));
    const __m256 mantissa = _mm256_castsi256_ps(_mm256_or_si256(
        _mm256_and_si256(bits, _mm256_set1_epi32(0x007fffff)), _mm256_set1_epi32(126 << 23)));

    // Division by 3 truncating toward zero, and its remainder, as C does.
    const __m256i magnitude = _mm256_abs_epi32(exponent);
    // 43691 / 2^17 is just above one third, so the shift gives the exact quotient for the
    // magnitudes up to 128 that occur here. Working on the magnitude and restoring the sign
    // truncates toward zero: -4 gives -1 with remainder -1, where a plain arithmetic shift would
    // round down.
    const __m256i quotient = _mm256_sign_epi32(
        _mm256_srli_epi32(_mm256_mullo_epi32(magnitude, _mm256_set1_epi32(43691)), 17), exponent);
    const __m256i remainder = _mm256_sub_epi32(exponent, _mm256_mullo_epi32(quotient, _mm256_set1_epi32(3)));
    const __m256i factorIndex = _mm256_add_epi32(remainder, _mm256_set1_epi32(2));

    const __m256d mantissaLow = _mm256_cvtps_pd(_mm256_castps256_ps128(mantissa));
    const __m256d mantissaHigh = _mm256_cvtps_pd(_mm256_extractf128_ps(mantissa, 1));
    // Rounding the estimate to float, and cubing it in float, is part of the result: keeping
    // doubles here could change the last bit. The intrinsic takes the high half first.
    const __m256 estimate = _mm256_set_m128(
        _mm256_cvtpd_ps(cubeRootEstimate(mantissaHigh)), _mm256_cvtpd_ps(cubeRootEstimate(mantissaLow)));
    const __m256 cube = _mm256_mul_ps(_mm256_mul_ps(estimate, estimate), estimate);

    const __m256d factorLow = gather4(cubeRootFactors, _mm256_castsi256_si128(factorIndex));
    const __m256d factorHigh = gather4(cubeRootFactors, _mm256_extracti128_si256(factorIndex, 1));
    const __m256d refinedLow = cubeRootRefinement(_mm256_cvtps_pd(_mm256_castps256_ps128(estimate)),
        _mm256_cvtps_pd(_mm256_castps256_ps128(cube)), mantissaLow, factorLow);
    const __m256d refinedHigh = cubeRootRefinement(_mm256_cvtps_pd(_mm256_extractf128_ps(estimate, 1)),
        _mm256_cvtps_pd(_mm256_extractf128_ps(cube, 1)), mantissaHigh, factorHigh);
    const __m256 refined = _mm256_set_m128(_mm256_cvtpd_ps(refinedHigh), _mm256_cvtpd_ps(refinedLow));

    // Adding to the exponent field multiplies by 2^quotient. The refined value lies between about
    // 0.5 and 1.6 and the quotient within ±42, so the field cannot overflow. For 8.0 the quotient
    // is 1 and the remainder 1: 0.7937 × 1.26 is 1, and doubling it gives 2.
    return _mm256_castsi256_ps(_mm256_add_epi32(_mm256_castps_si256(refined), _mm256_slli_epi32(quotient, 23)));
}

// Chooses per lane between the cube root and the straight line for small values. The root is the
// costly part, so it is skipped when no lane needs it.
TARVEL_AVX2 inline __m256 labFunction8(__m256 t)
{
    const __m256 aboveThreshold = _mm256_cmp_ps(t, _mm256_set1_ps(LabConversion::cubeRootThreshold), _CMP_GT_OQ);
    const int above = _mm256_movemask_ps(aboveThreshold);
    if (above == 0xff)
        return cubeRoot8(t);
    const __m256 linear = _mm256_div_ps(
        _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(903.3f), t), _mm256_set1_ps(16.0f)), _mm256_set1_ps(116.0f));
    if (above == 0)
        return linear;
    // In a mixed block cubeRoot8 also runs on lanes below its valid range, such as 0. Their
    // results are meaningless but harmless, since the blend takes the linear value there.
    return _mm256_blendv_ps(linear, cubeRoot8(t), aboveThreshold);
}

TARVEL_AVX2 inline __m256 weightedSum(__m256 red, __m256 green, __m256 blue, float redWeight, float greenWeight,
    float blueWeight)
{
    // Red and green are added first, then blue. Float addition depends on the order, so regrouping
    // or fusing these steps can change the last bits.
    const __m256 sum = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(redWeight), red),
        _mm256_mul_ps(_mm256_set1_ps(greenWeight), green));
    return _mm256_add_ps(sum, _mm256_mul_ps(_mm256_set1_ps(blueWeight), blue));
}

TARVEL_AVX2 inline void convert8(__m256i pixels, PixelOrder order, float* l, float* a, float* b)
{
    const float* linear = LabConversion::linearTable();
    const __m256i byteMask = _mm256_set1_epi32(0xff);
    const __m256 first = gather8(linear, _mm256_and_si256(pixels, byteMask));
    const __m256 green = gather8(linear, _mm256_and_si256(_mm256_srli_epi32(pixels, 8), byteMask));
    const __m256 third = gather8(linear, _mm256_and_si256(_mm256_srli_epi32(pixels, 16), byteMask));
    // Green is the middle byte in both pixel orders, so just the outer two change places. The
    // fourth byte is ignored.
    const __m256 red = order == PixelOrder::Rgbx ? first : third;
    const __m256 blue = order == PixelOrder::Rgbx ? third : first;

    using C = LabConversion;
    const __m256 x = _mm256_div_ps(weightedSum(red, green, blue, C::xFromRed, C::xFromGreen, C::xFromBlue),
        _mm256_set1_ps(C::whiteX));
    const __m256 y = _mm256_div_ps(weightedSum(red, green, blue, C::yFromRed, C::yFromGreen, C::yFromBlue),
        _mm256_set1_ps(C::whiteY));
    const __m256 z = _mm256_div_ps(weightedSum(red, green, blue, C::zFromRed, C::zFromGreen, C::zFromBlue),
        _mm256_set1_ps(C::whiteZ));
    const __m256 fx = labFunction8(x);
    const __m256 fy = labFunction8(y);
    const __m256 fz = labFunction8(z);
    // Black gives 16 / 116 for fy, and 116 times that minus 16 can round to slightly below zero;
    // the maximum keeps L* from going negative.
    _mm256_storeu_ps(l, _mm256_max_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(116.0f), fy), _mm256_set1_ps(16.0f)),
                            _mm256_setzero_ps()));
    _mm256_storeu_ps(a, _mm256_mul_ps(_mm256_set1_ps(500.0f), _mm256_sub_ps(fx, fy)));
    _mm256_storeu_ps(b, _mm256_mul_ps(_mm256_set1_ps(200.0f), _mm256_sub_ps(fy, fz)));
}

TARVEL_AVX2 inline bool allEqual(__m256i left, __m256i right)
{
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(left, right)) == -1;
}

// Both members hold squared distances. rowMaximum takes one root at the end, while scaleRow needs
// the root of each.
struct Differences {
    __m256 horizontal;
    __m256 vertical;
};

TARVEL_AVX2 inline __m256 squaredDifference8(__m256 l0, __m256 a0, __m256 b0, __m256 l1, __m256 a1, __m256 b1)
{
    const __m256 dl = _mm256_sub_ps(l0, l1);
    const __m256 da = _mm256_sub_ps(a0, a1);
    const __m256 db = _mm256_sub_ps(b0, b1);
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dl, dl), _mm256_mul_ps(da, da)), _mm256_mul_ps(db, db));
}

// The right-hand neighbours are read from x + 1 to x + 8. With a width of 16 the last block reads
// entry 16, so the arrays of row must hold one entry more than the width; those of below are read
// up to the width.
TARVEL_AVX2 inline Differences squaredDifferences8(const LabRow& row, const LabRow& below, std::size_t x)
{
    const __m256 l = _mm256_loadu_ps(row.l + x);
    const __m256 a = _mm256_loadu_ps(row.a + x);
    const __m256 b = _mm256_loadu_ps(row.b + x);
    return {
        squaredDifference8(l, a, b, _mm256_loadu_ps(row.l + x + 1), _mm256_loadu_ps(row.a + x + 1), _mm256_loadu_ps(row.b + x + 1)),
        squaredDifference8(l, a, b, _mm256_loadu_ps(below.l + x), _mm256_loadu_ps(below.a + x), _mm256_loadu_ps(below.b + x)),
    };
}

// Rounds up, so that a small difference stays apart from none: with a maximum of 100, a difference
// of 0.1 becomes 1, 50 becomes 127 and 100 becomes 254. If difference and maximum are both 0, the
// division gives NaN, which converts to a negative integer and is packed to 0.
TARVEL_AVX2 inline void storeScaled8(__m256 difference, __m256 maximum, quint8* destination)
{
    const __m256 scaled = _mm256_mul_ps(_mm256_div_ps(difference, maximum), _mm256_set1_ps(254.0f));
    const __m256i integers = _mm256_cvttps_epi32(_mm256_round_ps(scaled, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC));
    // The halves are packed as 128-bit registers because the 256-bit pack works within each half
    // and would mix up the pixel order. Exactly eight bytes are stored.
    const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(integers), _mm256_extracti128_si256(integers, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(destination), _mm_packus_epi16(words, words));
}

} // namespace

bool Avx2DistanceKernel::isAvailable()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

TARVEL_AVX2 void Avx2DistanceKernel::convertRow(const uchar* pixels, const uchar* pixelsAbove, const LabRow* labAbove,
    LabRow out, std::size_t width, PixelOrder order)
{
    // Keeps the three colour bytes. The fourth does not affect the conversion, and left in it
    // could make equal colours compare as different.
    const __m256i colourMask = _mm256_set1_epi32(0x00ffffff);
    const std::size_t vectorWidth = width / 8 * 8;
    for (std::size_t x = 0; x < vectorWidth; x += 8) {
        const __m256i block = _mm256_and_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 4 * x)), colourMask);
        // Screenshots are mostly flat areas: whole blocks equal to the pixel
        // before them or to the block above copy their L*a*b* values.
        if (x > 0) {
            quint32 previous;
            std::memcpy(&previous, pixels + 4 * (x - 1), 4);
            // Blocks run from left to right, so the values at x - 1 are already written. All eight
            // pixels must match the previous one; a single different pixel sends the block on to
            // the next test.
            if (allEqual(block, _mm256_set1_epi32(int(previous & 0x00ffffffu)))) {
                _mm256_storeu_ps(out.l + x, _mm256_set1_ps(out.l[x - 1]));
                _mm256_storeu_ps(out.a + x, _mm256_set1_ps(out.a[x - 1]));
                _mm256_storeu_ps(out.b + x, _mm256_set1_ps(out.b[x - 1]));
                continue;
            }
        }
        // pixelsAbove may be null, as for a row with nothing above it, and labAbove is then not
        // touched. Otherwise labAbove must hold the values already converted from that very row,
        // since they are copied unchecked.
        if (pixelsAbove) {
            const __m256i above = _mm256_and_si256(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixelsAbove + 4 * x)), colourMask);
            if (allEqual(block, above)) {
                _mm256_storeu_ps(out.l + x, _mm256_loadu_ps(labAbove->l + x));
                _mm256_storeu_ps(out.a + x, _mm256_loadu_ps(labAbove->a + x));
                _mm256_storeu_ps(out.b + x, _mm256_loadu_ps(labAbove->b + x));
                continue;
            }
        }
        convert8(block, order, out.l + x, out.a + x, out.b + x);
    }
    // Continues at vectorWidth: a width of 20 leaves pixels 16 to 19, and a width below 8 leaves
    // the whole row.
    PortableDistanceKernel::convertRow(pixels, pixelsAbove, labAbove, out, vectorWidth, width, order);
}

TARVEL_AVX2 float Avx2DistanceKernel::rowMaximum(const LabRow& row, const LabRow& below, std::size_t width)
{
    // The square root is monotonic, so the largest difference is the root
    // of the largest squared difference, taken once.
    const std::size_t vectorWidth = width / 8 * 8;
    // Starting at zero suits squares, which cannot be negative, and lets the remaining pixels
    // decide alone when the row is narrower than eight.
    __m256 maximum = _mm256_setzero_ps();
    for (std::size_t x = 0; x < vectorWidth; x += 8) {
        const Differences squared = squaredDifferences8(row, below, x);
        maximum = _mm256_max_ps(maximum, _mm256_max_ps(squared.horizontal, squared.vertical));
    }
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, maximum);
    float largestSquare = 0.0f;
    for (float lane : lanes)
        largestSquare = std::max(largestSquare, lane);
    return std::max(std::sqrt(largestSquare), PortableDistanceKernel::rowMaximum(row, below, vectorWidth, width));
}

// The maximum has to cover every row scaled with it. A smaller one gives values above 254, which
// the packing caps at 255, so large differences would become indistinguishable.
TARVEL_AVX2 void Avx2DistanceKernel::scaleRow(const LabRow& row, const LabRow& below, std::size_t width, float maximum,
    quint8* horizontal, quint8* vertical)
{
    const std::size_t vectorWidth = width / 8 * 8;
    const __m256 maximumVector = _mm256_set1_ps(maximum);
    for (std::size_t x = 0; x < vectorWidth; x += 8) {
        const Differences squared = squaredDifferences8(row, below, x);
        // Bytes are proportional to the distance itself, so the root is taken per pixel before
        // dividing; the maximum is a distance, not a square.
        storeScaled8(_mm256_sqrt_ps(squared.horizontal), maximumVector, horizontal + x);
        storeScaled8(_mm256_sqrt_ps(squared.vertical), maximumVector, vertical + x);
    }
    PortableDistanceKernel::scaleRow(row, below, vectorWidth, width, maximum, horizontal, vertical);
}

TARVEL_AVX2 void Avx2DistanceKernel::cubeRoots(const float* values, float* results, std::size_t count)
{
    std::size_t index = 0;
    // The condition is written as a sum because count - 8 would wrap around for counts below 8.
    for (; index + 8 <= count; index += 8)
        _mm256_storeu_ps(results + index, cubeRoot8(_mm256_loadu_ps(values + index)));
    if (index == count)
        return;
    // Padding with ones keeps the unused lanes within the range cubeRoot8 accepts and avoids
    // reading past the end of values. For a count of 11, three values are copied in and just three
    // roots are copied out.
    float padded[8] = { 1, 1, 1, 1, 1, 1, 1, 1 };
    float rooted[8];
    std::memcpy(padded, values + index, (count - index) * sizeof(float));
    _mm256_storeu_ps(rooted, cubeRoot8(_mm256_loadu_ps(padded)));
    std::memcpy(results + index, rooted, (count - index) * sizeof(float));
}

} // namespace tarvel
