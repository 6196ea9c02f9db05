#pragma once

#include <QImage>
#include <QString>

namespace tarvel {

// Writes pictures as the simplest TIFF files to read back fast: 8 bits per
// sample, RGB, uncompressed, samples contiguous, rows in strips of about
// 512 KiB so that a reader can decode strips in parallel. A picture with an
// alpha channel becomes RGBA with associated (premultiplied) alpha: screens
// with alpha hold premultiplied pixels, and Qt's reader gives premultiplied
// pixels, so they go through the file unchanged.
//
// The file appears at its path complete or not at all: it is written to a
// temporary file in the same folder and renamed over the path, and the
// temporary file is removed when anything fails.
class TiffWriter final {
public:
    TiffWriter() = delete;

    // On failure answers false with the reason in error.
    static bool write(const QImage& picture, const QString& path, QString* error);

    // The rows of one strip for rows of that many bytes.
    static int rowsPerStrip(qsizetype bytesPerRow);
};

} // namespace tarvel
