#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

namespace tarvel::test {

// A TIFF file as libtiff reads it, independently of Qt's reader.
struct TiffContents {
    bool isValid = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitsPerSample = 0;
    uint16_t samplesPerPixel = 0;
    uint16_t photometric = 0;
    uint16_t compression = 0;
    uint16_t planarConfiguration = 0;
    uint16_t extraSample = 0;
    uint32_t rowsPerStrip = 0;
    uint32_t strips = 0;
    // The samples as read: Format_RGB888, or Format_RGBA8888 (_Premultiplied
    // for associated alpha).
    QImage pixels;
};

TiffContents readTiff(const QString& path);

} // namespace tarvel::test
