/*
 * Turns rows of four-byte pixels into L*a*b* values, then the colour differences between
 * neighbouring pixels into bytes. convertRow fills the rows that rowMaximum and scaleRow read.
 * Scaling needs the maximum first, so scaleRow computes the differences again instead of having
 * them stored.
 */
#include "PortableDistanceKernel.h"

#include <algorithm>
#include <cstring>

namespace tarvel {

void PortableDistanceKernel::convertRow(const uchar* pixels, const uchar* pixelsAbove, const LabRow* labAbove,
    LabRow out, std::size_t begin, std::size_t width, PixelOrder order)
{
    const std::size_t redIndex = order == PixelOrder::Rgbx ? 0 : 2;
    // Red and blue share offsets 0 and 2: red at 2 puts blue at 0.
    const std::size_t blueIndex = 2 - redIndex;
    // A begin above 0 needs out already filled at begin - 1, which the first pixel may copy.
    for (std::size_t x = begin; x < width; ++x) {
        const uchar* pixel = pixels + 4 * x;
        // Screenshots are mostly flat areas: a pixel equal to its left or
        // upper neighbour has the same L*a*b* value.
        if (x > 0 && std::memcmp(pixel, pixel - 4, 3) == 0) {
            out.l[x] = out.l[x - 1];
            out.a[x] = out.a[x - 1];
            out.b[x] = out.b[x - 1];
            continue;
        }
        // labAbove must be given whenever pixelsAbove is; the fourth byte is not compared.
        if (pixelsAbove && std::memcmp(pixel, pixelsAbove + 4 * x, 3) == 0) {
            out.l[x] = labAbove->l[x];
            out.a[x] = labAbove->a[x];
            out.b[x] = labAbove->b[x];
            continue;
        }
        LabConversion::convert(pixel[redIndex], pixel[1], pixel[blueIndex], out.l[x], out.a[x], out.b[x]);
    }
}

float PortableDistanceKernel::rowMaximum(const LabRow& row, const LabRow& below, std::size_t begin, std::size_t width)
{
    float maximum = 0.0f;
    for (std::size_t x = begin; x < width; ++x) {
        // At x = width - 1 this reads index width, so row must hold width + 1 values.
        const float horizontal = LabConversion::difference(row.l[x], row.a[x], row.b[x], row.l[x + 1], row.a[x + 1], row.b[x + 1]);
        const float vertical = LabConversion::difference(row.l[x], row.a[x], row.b[x], below.l[x], below.a[x], below.b[x]);
        maximum = std::max(maximum, std::max(horizontal, vertical));
    }
    return maximum;
}

void PortableDistanceKernel::scaleRow(const LabRow& row, const LabRow& below, std::size_t begin, std::size_t width,
    float maximum, quint8* horizontal, quint8* vertical)
{
    for (std::size_t x = begin; x < width; ++x) {
        // Same differences as in rowMaximum, so none exceeds a maximum that covers this row.
        horizontal[x] = LabConversion::scaled(
            LabConversion::difference(row.l[x], row.a[x], row.b[x], row.l[x + 1], row.a[x + 1], row.b[x + 1]), maximum);
        vertical[x] = LabConversion::scaled(
            LabConversion::difference(row.l[x], row.a[x], row.b[x], below.l[x], below.a[x], below.b[x]), maximum);
    }
}

} // namespace tarvel
