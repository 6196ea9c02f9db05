#pragma once

#include <QImage>

#include <cstddef>

namespace tarvel {

class WorkerPool;

// Computes the two distance planes of an image: for every pixel the CIE 1976
// difference to its right-hand neighbour (horizontal) and to the pixel below
// (vertical), scaled so that the largest difference becomes 254. Rows run in
// bands on the worker pool; each band converts one row at a time and keeps
// only two rows of L*a*b* values, so the memory needed beyond the planes is
// a few rows per thread. The differences are computed twice, once for their
// maximum and once for the bytes, instead of being stored.
class DistancePlaneBuilder final {
public:
    enum class Kernel { Fastest, Portable };

    struct Options {
        std::size_t maxThreads = 0; // 0: every thread of the pool
        Kernel kernel = Kernel::Fastest;
    };

    // Fills horizontal and vertical, width × height bytes each. Images in
    // other formats than Screenshot::normalizedImage's are converted first.
    static void build(const QImage& image, quint8* horizontal, quint8* vertical, WorkerPool& pool, Options options);
    static void build(const QImage& image, quint8* horizontal, quint8* vertical);

    static bool isVectorKernelAvailable();
};

} // namespace tarvel
