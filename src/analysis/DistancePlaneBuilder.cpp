#include "DistancePlaneBuilder.h"

#include "Avx2DistanceKernel.h"
#include "LabConversion.h"
#include "PortableDistanceKernel.h"
#include "Screenshot.h"
#include "platform/WorkerPool.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace tarvel {
namespace {

struct RowKernel {
    void (*convertRow)(const uchar*, const uchar*, const LabRow*, LabRow, std::size_t, PixelOrder);
    float (*rowMaximum)(const LabRow&, const LabRow&, std::size_t);
    void (*scaleRow)(const LabRow&, const LabRow&, std::size_t, float, quint8*, quint8*);
};

const RowKernel portableKernel {
    [](const uchar* pixels, const uchar* above, const LabRow* labAbove, LabRow out, std::size_t width, PixelOrder order) {
        PortableDistanceKernel::convertRow(pixels, above, labAbove, out, 0, width, order);
    },
    [](const LabRow& row, const LabRow& below, std::size_t width) {
        return PortableDistanceKernel::rowMaximum(row, below, 0, width);
    },
    [](const LabRow& row, const LabRow& below, std::size_t width, float maximum, quint8* horizontal, quint8* vertical) {
        PortableDistanceKernel::scaleRow(row, below, 0, width, maximum, horizontal, vertical);
    },
};

const RowKernel vectorKernel {
    &Avx2DistanceKernel::convertRow,
    &Avx2DistanceKernel::rowMaximum,
    &Avx2DistanceKernel::scaleRow,
};

// Two rows of L*a*b* values for one band: the row being measured and the
// row below it.
class BandRows final {
public:
    explicit BandRows(std::size_t width)
        : m_width(width)
        , m_stride(LabConversion::paddedLength(width))
        , m_storage(new float[6 * m_stride]())
    {
        m_current = { m_storage.get(), m_storage.get() + m_stride, m_storage.get() + 2 * m_stride };
        m_next = { m_storage.get() + 3 * m_stride, m_storage.get() + 4 * m_stride, m_storage.get() + 5 * m_stride };
    }

    LabRow& current() { return m_current; }
    LabRow& next() { return m_next; }

    void clearNext()
    {
        std::fill_n(m_next.l, m_stride, 0.0f);
        std::fill_n(m_next.a, m_stride, 0.0f);
        std::fill_n(m_next.b, m_stride, 0.0f);
    }

    // Flat indices run on into the next row: the last pixel's right-hand
    // neighbour is the first pixel below.
    void linkRows()
    {
        m_current.l[m_width] = m_next.l[0];
        m_current.a[m_width] = m_next.a[0];
        m_current.b[m_width] = m_next.b[0];
    }

    void advance() { std::swap(m_current, m_next); }

private:
    std::size_t m_width;
    std::size_t m_stride;
    std::unique_ptr<float[]> m_storage;
    LabRow m_current;
    LabRow m_next;
};

// Walks the rows [begin, end) of the image with the row below each, calling
// measure(y, row, below) once per row.
template<typename Measure>
void walkBand(const QImage& image, const RowKernel& kernel, std::size_t begin, std::size_t end, Measure measure)
{
    const std::size_t width = std::size_t(image.width());
    const std::size_t height = std::size_t(image.height());
    // Opaque screenshots are kept in the painter's own format, RGB32.
    const PixelOrder order = image.format() == QImage::Format_RGB32 ? PixelOrder::Bgrx : PixelOrder::Rgbx;
    BandRows rows(width);
    kernel.convertRow(image.constScanLine(int(begin)), nullptr, nullptr, rows.current(), width, order);
    for (std::size_t y = begin; y < end; ++y) {
        // A row of zero L*a*b* values follows the last image row.
        if (y + 1 < height)
            kernel.convertRow(image.constScanLine(int(y + 1)), image.constScanLine(int(y)), &rows.current(), rows.next(), width, order);
        else
            rows.clearNext();
        rows.linkRows();
        measure(y, rows.current(), rows.next());
        rows.advance();
    }
}

std::size_t bandHeight(std::size_t height, std::size_t threads)
{
    // A few bands per thread balance the load; each band converts one row
    // more than it measures, so bands should not be too thin either.
    return std::clamp<std::size_t>(height / (threads * 4), 8, 256);
}

} // namespace

bool DistancePlaneBuilder::isVectorKernelAvailable()
{
    return Avx2DistanceKernel::isAvailable();
}

void DistancePlaneBuilder::build(const QImage& image, quint8* horizontal, quint8* vertical)
{
    build(image, horizontal, vertical, WorkerPool::shared(), {});
}

void DistancePlaneBuilder::build(const QImage& givenImage, quint8* horizontal, quint8* vertical, WorkerPool& pool,
    Options options)
{
    // Costs nothing for a screenshot's own pixels.
    const QImage image = Screenshot::normalizedImage(givenImage);
    const std::size_t width = std::size_t(std::max(0, image.width()));
    const std::size_t height = std::size_t(std::max(0, image.height()));
    if (width == 0 || height == 0)
        return;

    const bool useVector = options.kernel == Kernel::Fastest && isVectorKernelAvailable();
    const RowKernel& kernel = useVector ? vectorKernel : portableKernel;
    const std::size_t threads = options.maxThreads > 0 ? std::min(options.maxThreads, pool.threadCount()) : pool.threadCount();
    const std::size_t band = bandHeight(height, threads);

    std::vector<float> rowMaxima(height, 0.0f);
    pool.parallelFor(height, band, [&](std::size_t begin, std::size_t end) {
        walkBand(image, kernel, begin, end, [&](std::size_t y, const LabRow& row, const LabRow& below) {
            rowMaxima[y] = kernel.rowMaximum(row, below, width);
        });
    }, threads);

    const float maximum = *std::max_element(rowMaxima.begin(), rowMaxima.end());
    rowMaxima = {};
    // Only an all-black image has no difference at all.
    if (maximum == 0.0f) {
        std::memset(horizontal, 0, width * height);
        std::memset(vertical, 0, width * height);
        return;
    }

    pool.parallelFor(height, band, [&](std::size_t begin, std::size_t end) {
        walkBand(image, kernel, begin, end, [&](std::size_t y, const LabRow& row, const LabRow& below) {
            kernel.scaleRow(row, below, width, maximum, horizontal + y * width, vertical + y * width);
        });
    }, threads);
}

} // namespace tarvel
