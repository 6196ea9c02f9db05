/*
 * Decodes a TIFF through libtiff into a TiffContents, so that tests can check the stored tags as
 * well as the samples. The tags are copied first; the rows are read only for 8-bit interleaved RGB
 * or RGBA. A file that fails later keeps the tags it gave, but isValid turns true only once the
 * rows have all been read.
 */
#include "TiffReading.h"

#include <QFile>

#include <tiffio.h>

#include <vector>

namespace tarvel::test {

TiffContents readTiff(const QString& path)
{
    TiffContents contents;
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return contents;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &contents.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &contents.height);
    // The Defaulted calls fill in libtiff's default for an absent tag, such as 1 bit per sample;
    // plain TIFFGetField leaves the field at 0.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &contents.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &contents.samplesPerPixel);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &contents.photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &contents.compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &contents.planarConfiguration);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &contents.rowsPerStrip);
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    // libtiff owns the array behind extra, so the first entry is copied out before TIFFClose.
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0)
        contents.extraSample = extra[0];
    contents.strips = TIFFNumberOfStrips(tiff);
    const bool alpha = contents.samplesPerPixel == 4;
    if (contents.bitsPerSample == 8 && (contents.samplesPerPixel == 3 || alpha) && contents.planarConfiguration == PLANARCONFIG_CONTIG) {
        const QImage::Format format = !alpha ? QImage::Format_RGB888
            : contents.extraSample == EXTRASAMPLE_ASSOCALPHA ? QImage::Format_RGBA8888_Premultiplied
                                                              : QImage::Format_RGBA8888;
        QImage pixels(int(contents.width), int(contents.height), format);
        bool complete = true;
        // QImage pads its rows to four bytes, so each row is placed through scanLine().
        for (uint32_t row = 0; row < contents.height && complete; ++row)
            complete = TIFFReadScanline(tiff, pixels.scanLine(int(row)), row) == 1;
        if (complete) {
            contents.pixels = pixels;
            contents.isValid = true;
        }
    }
    TIFFClose(tiff);
    return contents;
}

} // namespace tarvel::test
