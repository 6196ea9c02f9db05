#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QFile;

namespace tarvel {

class WorkerPool;

// Reads the commonest capture files many times faster than Qt's reader:
// uncompressed TIFF pages of 8-bit RGB or RGBA samples, contiguous, in
// strips, top-left orientation. The strips go straight from the file into
// the image Screenshot hands out, a share of them on each thread of the
// worker pool, each share with its own libtiff handle over the one open file.
//
// The result is exactly what Qt's reader followed by
// Screenshot::normalizedImage gives: the same format, bytes, resolution,
// colour space and device pixel ratio. Every other page, and every page that
// cannot be read completely, is declined with a null image, so that the
// caller reads it with Qt's reader as before.
class StripTiffReader final {
public:
    // The page with the given index (as QImageReader::jumpToImage counts),
    // when it is expectedSize pixels large. Safe to call from any thread but
    // a job of the worker pool.
    static QImage read(const QString& path, int index, QSize expectedSize, WorkerPool& pool);
    // The same from a file opened for reading; its position is not changed.
    static QImage read(QFile& file, int index, QSize expectedSize);
    static QImage read(QFile& file, int index, QSize expectedSize, WorkerPool& pool);

    // How many pages this process has read here; lets tests see which
    // reader answered.
    static quint64 readCount();

    // While disabled, read() declines everything, so that benchmarks and
    // tests can compare with Qt's reader through Screenshot. Enabled at start.
    static void setEnabled(bool enabled);
    static bool isEnabled();
};

} // namespace tarvel
