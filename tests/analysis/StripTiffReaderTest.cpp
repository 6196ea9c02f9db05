/*
 * Holds the fast reader of uncompressed strip TIFFs to the results of Qt's own reader, pixel for
 * pixel and in resolution, colour space and pixel ratio. Files come from Qt, libtiff, ImageMagick
 * or a hand-built byte layout; each is read both ways and the images are compared, or the fast
 * reader must decline with a null image. Further tests go through Screenshot, which uses the fast
 * reader where it can and Qt elsewhere, and tell the two apart by the fast reader's counter. The
 * enabled switch, libtiff's handlers and the screenshot cache are process-wide, so their order of
 * change matters.
 */
#include "analysis/StripTiffReader.h"

#include "analysis/DistancePlaneBuilder.h"
#include "analysis/Screenshot.h"
#include "platform/WorkerPool.h"

#include "TestImages.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace tarvel {
namespace {

// Random bytes in every channel, alpha included, with fully transparent and
// fully opaque pixels among them; straight (not premultiplied) RGBA.
QImage alphaNoise(int width, int height, quint32 seed)
{
    // The seed alone determines the image, since std::mt19937 yields the same sequence everywhere;
    // a failing case can be repeated exactly.
    QImage image(width, height, QImage::Format_RGBA8888);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const quint32 value = random();
            // A second draw decides the alpha apart from the colours: on average one pixel in
            // eight is fully transparent, one in eight fully opaque, and the rest take a random
            // alpha. Purely random alpha would hit either extreme just once in 256 pixels.
            const quint32 kind = random() % 8;
            row[4 * x] = uchar(value);
            row[4 * x + 1] = uchar(value >> 8);
            row[4 * x + 2] = uchar(value >> 16);
            row[4 * x + 3] = kind == 0 ? 0 : kind == 1 ? 255 : uchar(value >> 24);
        }
    }
    return image;
}

// Every colour value with every alpha value: the pixel at (v, a) has red v,
// green 255 - v, blue 7v mod 256 and alpha a. Stored as associated alpha, the
// colours above alpha are not valid premultiplied values; they are passed on
// all the same.
QImage everyColourWithEveryAlpha()
{
    // For example, the pixel at (100, 50) has red 100, green 155, blue 700 - 512 = 188 and alpha
    // 50. The conversion to uchar does the wrapping.
    QImage image(256, 256, QImage::Format_RGBA8888);
    for (int alpha = 0; alpha < 256; ++alpha) {
        uchar* row = image.scanLine(alpha);
        for (int value = 0; value < 256; ++value) {
            row[4 * value] = uchar(value);
            row[4 * value + 1] = uchar(255 - value);
            row[4 * value + 2] = uchar(value * 7);
            row[4 * value + 3] = uchar(alpha);
        }
    }
    return image;
}

// What Screenshot gives for the page through Qt's reader alone.
QImage qtRead(const QString& path, int index = 0)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&file);
    // Gives the reader the same settings Screenshot uses, so that the comparison is with what
    // Screenshot would show and not with a differently configured reader.
    Screenshot::prepareImageReader(reader);
    // Page 0 needs no jump, as a new reader already stands there. A page that cannot be reached
    // gives a null image.
    if (index > 0 && !reader.jumpToImage(index))
        return {};
    return Screenshot::normalizedImage(reader.read());
}

::testing::AssertionResult identical(const QImage& actual, const QImage& expected)
{
    // Two null images count as a failure too; otherwise a test could pass when neither reader
    // produced anything.
    if (actual.isNull() || expected.isNull())
        return ::testing::AssertionFailure() << (actual.isNull() ? "the image" : "Qt's image") << " is null";
    // Format and size have to agree first, because the byte comparison below assumes rows of the
    // same length and meaning.
    if (actual.size() != expected.size() || actual.format() != expected.format())
        return ::testing::AssertionFailure() << "size or format differ: " << actual.width() << "x" << actual.height()
                                             << " format " << actual.format() << ", Qt's " << expected.width() << "x"
                                             << expected.height() << " format " << expected.format();
    // Both normalized formats take four bytes per pixel. In RGB32 this includes the unused fourth
    // byte, which must match as well.
    const qsizetype rowBytes = qsizetype(actual.width()) * 4;
    for (int y = 0; y < actual.height(); ++y) {
        const uchar* left = actual.constScanLine(y);
        const uchar* right = expected.constScanLine(y);
        if (std::memcmp(left, right, std::size_t(rowBytes)) == 0)
            continue;
        // Runs only on a row known to differ, to name the first wrong channel: byte 14 is channel
        // 2 of pixel 3.
        for (qsizetype byte = 0; byte < rowBytes; ++byte)
            if (left[byte] != right[byte])
                return ::testing::AssertionFailure() << "pixel (" << byte / 4 << ", " << y << ") channel " << byte % 4
                                                     << " is " << int(left[byte]) << ", Qt's " << int(right[byte]);
    }
    if (actual.dotsPerMeterX() != expected.dotsPerMeterX() || actual.dotsPerMeterY() != expected.dotsPerMeterY())
        return ::testing::AssertionFailure() << "resolution " << actual.dotsPerMeterX() << "x" << actual.dotsPerMeterY()
                                             << ", Qt's " << expected.dotsPerMeterX() << "x" << expected.dotsPerMeterY();
    if (actual.colorSpace() != expected.colorSpace())
        return ::testing::AssertionFailure() << "colour spaces differ";
    if (actual.devicePixelRatio() != expected.devicePixelRatio())
        return ::testing::AssertionFailure() << "device pixel ratio " << actual.devicePixelRatio() << ", Qt's "
                                             << expected.devicePixelRatio();
    return ::testing::AssertionSuccess();
}

// How libtiff is asked to store the pages. The bytes given are written as
// they are: RGB takes the first three of each straight RGBA pixel.
struct LibtiffLayout {
    // Three or four: the writers copy this many bytes from each four-byte pixel, so a larger
    // number would run into the next one.
    int samples = 3;
    int extraSample = -1; // the ExtraSamples value of a fourth sample; -1: no such tag
    quint32 rowsPerStrip = 0; // 0: libtiff's default, strips of about 8 kB
    quint16 compression = COMPRESSION_NONE;
    quint16 fillOrder = FILLORDER_MSB2LSB;
    // Counts only on the first page, as a file has a single byte order.
    bool bigEndian = false;
    quint16 planar = PLANARCONFIG_CONTIG;
    quint16 orientation = 0; // 0: no tag
    // The scanline writer handles 8 and 16, and widens the 8-bit source values for the latter.
    quint16 bits = 8;
    quint16 sampleFormat = SAMPLEFORMAT_UINT;
    // TIFF requires multiples of 16 here. Any other value than 0 makes the writer ignore
    // rowsPerStrip.
    quint32 tileSize = 0; // 0: strips
};

// Each page carries its own layout, so one file can mix, say, a compressed page with an
// uncompressed one.
struct LibtiffPage {
    QImage image;
    LibtiffLayout layout;
};

// Square tiles of 8-bit contiguous samples, zero beyond the image.
bool writeTiles(TIFF* tiff, const QImage& rgba, const LibtiffLayout& layout)
{
    const quint32 size = layout.tileSize;
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, size);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, size);
    const int samples = layout.samples;
    // One buffer is reused for all tiles. Tiles are stored at full size even where the image ends
    // inside them.
    std::vector<uchar> tile(std::size_t(size) * size * std::size_t(samples));
    for (quint32 top = 0; top < quint32(rgba.height()); top += size) {
        for (quint32 left = 0; left < quint32(rgba.width()); left += size) {
            // Without clearing, a tile at the right or bottom edge would keep pixels of the tile
            // before it in the part beyond the image.
            std::fill(tile.begin(), tile.end(), 0);
            // The bounds stop at the image's edge. A 45 × 70 image in tiles of 16 needs 3 × 5
            // tiles, the last column covering 13 pixels and the last row 6.
            for (quint32 y = top; y < std::min(top + size, quint32(rgba.height())); ++y)
                for (quint32 x = left; x < std::min(left + size, quint32(rgba.width())); ++x)
                    std::memcpy(&tile[((y - top) * size + (x - left)) * std::size_t(samples)],
                        rgba.constScanLine(int(y)) + 4 * x, std::size_t(samples));
            if (TIFFWriteTile(tiff, tile.data(), left, top, 0, 0) < 0)
                return false;
        }
    }
    return true;
}

// The byte order of the file is the first page's.
bool writeWithLibtiff(const QString& path, const QList<LibtiffPage>& pages)
{
    // libtiff takes a byte string, so the name has to be in the encoding of the file system.
    const QByteArray name = QFile::encodeName(path);
    // "wb" writes big-endian and "wl" little-endian, whatever the machine. value(0) gives a
    // default page for an empty list, where indexing would not be allowed.
    TIFF* tiff = TIFFOpen(name.constData(), pages.value(0).layout.bigEndian ? "wb" : "wl");
    if (!tiff)
        return false;
    bool written = true;
    for (const LibtiffPage& page : pages) {
        const LibtiffLayout& layout = page.layout;
        // Brings any source format to four straight bytes per pixel. Premultiplied images are
        // divided by their alpha here, so a test that wants premultiplied bytes in the file has to
        // relabel them first.
        const QImage rgba = page.image.convertToFormat(QImage::Format_RGBA8888);
        const int width = rgba.width();
        const int samples = layout.samples;
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, quint32(width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, quint32(rgba.height()));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, quint16(samples));
        TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, layout.sampleFormat);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, layout.planar);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
        TIFFSetField(tiff, TIFFTAG_FILLORDER, layout.fillOrder);
        if (layout.orientation)
            TIFFSetField(tiff, TIFFTAG_ORIENTATION, layout.orientation);
        // Zero is a valid value of this tag, EXTRASAMPLE_UNSPECIFIED, which is why its absence is
        // marked by -1.
        if (layout.extraSample >= 0) {
            const quint16 extra = quint16(layout.extraSample);
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        // Tiled pages write their own data and finish their directory here; the strip fields below
        // must not be set for them.
        if (layout.tileSize) {
            written = writeTiles(tiff, rgba, layout);
            written = written && TIFFWriteDirectory(tiff) == 1;
            continue;
        }
        // libtiff works out its default from the width, samples and bits, so those fields have to
        // be set before this point.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
            layout.rowsPerStrip ? layout.rowsPerStrip : TIFFDefaultStripSize(tiff, 0));

        const int bytesPerSample = layout.bits / 8;
        const bool separate = layout.planar == PLANARCONFIG_SEPARATE;
        // Sized for a row of interleaved samples. With separate planes each pass fills just the
        // first part of it, one sample per pixel.
        std::vector<uchar> line(std::size_t(width) * std::size_t(samples * bytesPerSample));
        // Separate planes are written one after the other, all rows of red, then green and so on;
        // interleaved data takes a single pass. The sample number tells libtiff which plane a row
        // belongs to.
        for (int sample = 0; sample < (separate ? samples : 1) && written; ++sample) {
            for (int y = 0; y < rgba.height() && written; ++y) {
                const uchar* pixels = rgba.constScanLine(y);
                std::size_t at = 0;
                for (int x = 0; x < width; ++x) {
                    for (int channel = separate ? sample : 0; channel < (separate ? sample + 1 : samples); ++channel) {
                        const uchar value = pixels[4 * x + channel];
                        if (bytesPerSample == 2) {
                            // Multiplying by 257 repeats the byte in both halves and so keeps the
                            // range: 0 stays 0, 128 becomes 32896 and 255 becomes 65535.
                            const quint16 wide = quint16(value * 257);
                            // Copied in the machine's own byte order; libtiff swaps it if the
                            // file's order is different.
                            std::memcpy(&line[at], &wide, 2);
                        } else {
                            line[at] = value;
                        }
                        at += std::size_t(bytesPerSample);
                    }
                }
                written = TIFFWriteScanline(tiff, line.data(), quint32(y), quint16(sample)) == 1;
            }
        }
        // Ends the page and starts the next with no fields set, so nothing of this page's layout
        // carries over.
        written = written && TIFFWriteDirectory(tiff) == 1;
    }
    // The file is closed after a failed write as well, which releases the handle.
    TIFFClose(tiff);
    return written;
}

// Writes all pages with one layout; the other overload takes a layout for each.
bool writeWithLibtiff(const QString& path, const QList<QImage>& pages, const LibtiffLayout& layout)
{
    QList<LibtiffPage> layoutPages;
    for (const QImage& image : pages)
        layoutPages.append({ image, layout });
    return writeWithLibtiff(path, layoutPages);
}

// Qt's TIFF writer takes 0 for no compression and 1 for LZW.
bool writeWithQt(const QString& path, const QImage& image, int compression = 0)
{
    QImageWriter writer(path, "tiff");
    writer.setCompression(compression);
    return writer.write(image);
}

void appendLittleEndian(QByteArray& data, quint32 value, int bytes)
{
    // The lowest byte goes first: the value 258 in two bytes is 2, then 1. Bytes above the
    // requested number are dropped.
    for (int index = 0; index < bytes; ++index)
        data.append(char((value >> (8 * index)) & 0xff));
}

// What is wrong with a TIFF built by hand.
struct Damage {
    // Taken off once the whole file is assembled, so the directory goes on promising the pixels
    // that are gone.
    qsizetype missingBytes = 0; // cut off the end of the file
    // The count changes alter only what the directory says, not the pixels. They add up: with a
    // single strip all three apply to the same count.
    qint64 everyByteCountChange = 0; // added to every strip's byte count
    qint64 firstByteCountChange = 0; // added to the first strip's byte count
    qint64 lastByteCountChange = 0; // added to the last strip's byte count
    bool lastStripPastTheEnd = false; // the last strip's offset lies beyond the file
};

// A little-endian TIFF of uncompressed strips with its directory before the
// pixels, so that a file cut short keeps its directory whole.
QByteArray handBuiltTiff(const QImage& page, int samples, quint32 rowsPerStrip, const Damage& damage = {})
{
    const QImage rgba = page.convertToFormat(QImage::Format_RGBA8888);
    const quint32 width = quint32(rgba.width());
    const quint32 height = quint32(rgba.height());
    const quint32 rowBytes = width * quint32(samples);
    // Rounds up, so that a partial last strip is counted: 40 rows at 7 per strip give 6 strips.
    const quint32 strips = (height + rowsPerStrip - 1) / rowsPerStrip;

    struct Entry {
        quint16 tag;
        quint16 type; // 3 short, 4 long
        quint32 count;
        quint32 value;
    };
    // All offsets below derive from this number, so it must equal the length of the entry list
    // built further down.
    const int entryCount = samples == 4 ? 11 : 10;
    // Two bytes for the count, twelve per entry and four for the offset of the next directory: 126
    // bytes for three samples, 138 for four.
    const quint32 directoryBytes = 2 + 12 * quint32(entryCount) + 4;
    // The parts follow one another without gaps. For three samples and five strips the directory
    // ends at 134, the strip offsets start at 140, the byte counts at 160 and the pixels at 180.
    const quint32 bitsOffset = 8 + directoryBytes;
    const quint32 offsetsOffset = bitsOffset + 2 * quint32(samples);
    const quint32 countsOffset = offsetsOffset + 4 * strips;
    const quint32 pixelOffset = countsOffset + 4 * strips;

    std::vector<quint32> offsets(strips), counts(strips);
    for (quint32 strip = 0; strip < strips; ++strip) {
        // The last strip holds only the rows left over: 5 of 40 rows where a strip takes 7.
        const quint32 rows = std::min(rowsPerStrip, height - strip * rowsPerStrip);
        offsets[strip] = pixelOffset + strip * rowsPerStrip * rowBytes;
        counts[strip] = rows * rowBytes;
    }
    // Computed in signed 64 bits, as most of the changes tried are negative, and converted back
    // afterwards.
    for (quint32& count : counts)
        count = quint32(qint64(count) + damage.everyByteCountChange);
    counts.front() = quint32(qint64(counts.front()) + damage.firstByteCountChange);
    counts.back() = quint32(qint64(counts.back()) + damage.lastByteCountChange);
    // The offset lies 4096 bytes after the end of the pixels, so the strip has no bytes in the
    // file at all.
    if (damage.lastStripPastTheEnd)
        offsets.back() = pixelOffset + height * rowBytes + 4096;

    // TIFF wants the entries sorted by tag. An entry has room for four bytes of value: longer
    // arrays are stored elsewhere and the entry holds their offset, while the single offset or
    // count of a one-strip file must stand in the entry itself.
    QList<Entry> entries = {
        { 256, 4, 1, width },
        { 257, 4, 1, height },
        { 258, 3, quint32(samples), bitsOffset },
        { 259, 3, 1, 1 },
        { 262, 3, 1, 2 },
        { 273, 4, strips, strips == 1 ? offsets[0] : offsetsOffset },
        { 277, 3, 1, quint32(samples) },
        { 278, 4, 1, rowsPerStrip },
        { 279, 4, strips, strips == 1 ? counts[0] : countsOffset },
        { 284, 3, 1, 1 },
    };
    // This tag is higher than all others, so appending keeps the order.
    if (samples == 4)
        entries.append({ 338, 3, 1, EXTRASAMPLE_UNASSALPHA });

    QByteArray data("II*\0", 4);
    // The directory follows directly after the eight-byte header.
    appendLittleEndian(data, 8, 4);
    appendLittleEndian(data, quint32(entries.size()), 2);
    for (const Entry& entry : entries) {
        appendLittleEndian(data, entry.tag, 2);
        appendLittleEndian(data, entry.type, 2);
        appendLittleEndian(data, entry.count, 4);
        // A short value occupies the first two bytes of this field. In little-endian order writing
        // all four puts it there, followed by zeros.
        appendLittleEndian(data, entry.value, 4);
    }
    // A next offset of zero ends the chain: the file has one page.
    appendLittleEndian(data, 0, 4);
    // The arrays go out in the order in which their offsets were computed above: bits, strip
    // offsets, byte counts, then pixels.
    for (int sample = 0; sample < samples; ++sample)
        appendLittleEndian(data, 8, 2);
    for (quint32 offset : offsets)
        appendLittleEndian(data, offset, 4);
    for (quint32 count : counts)
        appendLittleEndian(data, count, 4);
    for (quint32 y = 0; y < height; ++y) {
        const uchar* pixels = rgba.constScanLine(int(y));
        for (quint32 x = 0; x < width; ++x)
            data.append(reinterpret_cast<const char*>(pixels + 4 * x), samples);
    }
    // Happens last, so cuts smaller than the pixel data leave the directory and its arrays intact.
    data.chop(damage.missingBytes);
    return data;
}

class StripTiffReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt's reader would print libtiff's complaints about the unusual
        // files here; Screenshot quiets them too.
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        Screenshot::clearCache();
        // The switch is static and Screenshot consults the same reader, so each test starts with
        // it on.
        StripTiffReader::setEnabled(true);
        m_folder = test::makeTemporaryFolder();
    }
    void TearDown() override
    {
        // One test ends with the reader switched off and relies on this to turn it on again.
        StripTiffReader::setEnabled(true);
        Screenshot::clearCache();
    }

    QString path(const QString& name) const { return QDir(m_folder).filePath(name); }

    // Hands out a new name at each call. Screenshot remembers results by path, so reusing a name
    // could return the screenshot of an earlier file.
    QString nextPath(const QString& suffix = QStringLiteral(".tiff"))
    {
        return path(QStringLiteral("file%1%2").arg(m_files++).arg(suffix));
    }

    QString writeBytes(const QByteArray& data)
    {
        const QString file = nextPath();
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data);
        return file;
    }

    // The screenshot Screenshot gives with Qt's reader alone.
    static std::shared_ptr<const Screenshot> screenshotThroughQt(const QString& file)
    {
        // The cache is emptied before, so that a screenshot made by the fast reader does not
        // answer, and again after, so that the caller's next request decodes the file instead of
        // getting Qt's result back.
        Screenshot::clearCache();
        StripTiffReader::setEnabled(false);
        auto screenshot = Screenshot::screenshotWithContentsOfFile(file);
        StripTiffReader::setEnabled(true);
        Screenshot::clearCache();
        return screenshot;
    }

    // A pool of several threads on any machine, so that every read is split.
    WorkerPool m_pool { 4 };
    QString m_folder;
    int m_files = 0;
};

// In three-byte pixels none of these widths gives a row that is a multiple of four bytes, for
// example 3 × 3 = 9 and 131 × 3 = 393, so a mistaken assumption about row padding shows. The tall
// ones spread over strips when there are few rows in each.
const QSize odd[] = { { 1, 1 }, { 3, 7 }, { 37, 21 }, { 2, 300 }, { 131, 257 } };

TEST_F(StripTiffReaderTest, ReadsQtsOwnUncompressedTiffsExactlyAsQtDoes)
{
    // Opaque and translucent formats, the latter both straight and premultiplied, make Qt write
    // the different sample layouts it has for them.
    const QImage::Format formats[] = { QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_RGBX8888,
        QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888,
        QImage::Format_RGBA8888_Premultiplied };
    // Raised for each file, so that no two hold the same noise and stale pixels from an earlier
    // read would be noticed.
    quint32 seed = 1;
    for (QImage::Format format : formats) {
        for (QSize size : odd) {
            const QImage image = alphaNoise(size.width(), size.height(), seed++).convertToFormat(format);
            const QString file = nextPath();
            ASSERT_TRUE(writeWithQt(file, image));
            EXPECT_TRUE(identical(StripTiffReader::read(file, 0, size, m_pool), qtRead(file)))
                << "format " << format << ", " << size.width() << "x" << size.height();
        }
    }
}

TEST_F(StripTiffReaderTest, GivesTheResolutionColourSpaceAndPixelRatioQtGives)
{
    const struct {
        // The file name is part of the input: Qt takes the pixel ratio from an "@2x" suffix.
        const char* name;
        int dotsPerMeter;
        QColorSpace colourSpace;
        bool alpha;
        qreal pixelRatio;
    } cases[] = {
        { "plain.tiff", 3780, {}, false, 1 },
        { "centimetres.tiff", 5000, QColorSpace::SRgb, true, 1 },
        { "inches.tiff", 5669, QColorSpace::DisplayP3, false, 1 },
        { "retina@2x.tiff", 5669, QColorSpace::AdobeRgb, true, 2 },
        // Qt looks at the name before the first dot only.
        { "two.dots@2x.tiff", 3780, {}, false, 1 },
    };
    for (const auto& example : cases) {
        QImage image = alphaNoise(19, 11, 3).convertToFormat(example.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image.setDotsPerMeterX(example.dotsPerMeter);
        // The two directions differ by 100 dots per metre so that swapped axes are detected.
        image.setDotsPerMeterY(example.dotsPerMeter + 100);
        image.setColorSpace(example.colourSpace);
        const QString file = path(example.name);
        ASSERT_TRUE(writeWithQt(file, image));
        // One dot per inch is 39.37 per metre, so rounding to the nearest whole one shifts a value
        // by at most about 20, within the 30 allowed below. 5000 and 5100 are 50 and 51 per
        // centimetre and need no such rounding.
        const QImage expected = qtRead(file);
        // Qt's reader gives what was written, so that equality means something.
        EXPECT_EQ(expected.colorSpace().isValid(), example.colourSpace.isValid()) << example.name;
        // Written in whole dots per inch unless both are whole per centimetre.
        EXPECT_NEAR(expected.dotsPerMeterY(), example.dotsPerMeter + 100, 30) << example.name;
        EXPECT_EQ(expected.devicePixelRatio(), example.pixelRatio) << example.name;
        EXPECT_TRUE(identical(StripTiffReader::read(file, 0, image.size(), m_pool), expected)) << example.name;
    }
}

TEST_F(StripTiffReaderTest, ReadsTheCaptureLayoutsWrittenWithLibtiff)
{
    // Covers what may vary in a file the reader accepts: alpha declared in three ways or not at
    // all, strip heights, byte order and fill order. 100000 rows per strip exceeds every height
    // used, so the whole image lies in one strip.
    const struct {
        const char* name;
        LibtiffLayout layout;
    } layouts[] = {
        { "RGB", { .samples = 3 } },
        { "RGBA associated", { .samples = 4, .extraSample = EXTRASAMPLE_ASSOCALPHA } },
        { "RGBA unassociated", { .samples = 4, .extraSample = EXTRASAMPLE_UNASSALPHA } },
        { "RGBA unspecified", { .samples = 4, .extraSample = EXTRASAMPLE_UNSPECIFIED } },
        { "RGBA undeclared", { .samples = 4 } },
        { "RGB one row per strip", { .samples = 3, .rowsPerStrip = 1 } },
        { "RGB five rows per strip", { .samples = 3, .rowsPerStrip = 5 } },
        { "RGBA 13 rows per strip", { .samples = 4, .extraSample = EXTRASAMPLE_UNASSALPHA, .rowsPerStrip = 13 } },
        { "RGB one strip", { .samples = 3, .rowsPerStrip = 100000 } },
        { "RGBA one strip", { .samples = 4, .extraSample = EXTRASAMPLE_ASSOCALPHA, .rowsPerStrip = 100000 } },
        { "RGB big-endian", { .samples = 3, .rowsPerStrip = 3, .bigEndian = true } },
        { "RGBA big-endian", { .samples = 4, .extraSample = EXTRASAMPLE_UNASSALPHA, .bigEndian = true } },
        { "RGB reversed fill order", { .samples = 3, .rowsPerStrip = 4, .fillOrder = FILLORDER_LSB2MSB } },
        { "RGBA reversed fill order", { .samples = 4, .extraSample = EXTRASAMPLE_ASSOCALPHA, .fillOrder = FILLORDER_LSB2MSB } },
        { "RGB top-left orientation", { .samples = 3, .orientation = ORIENTATION_TOPLEFT } },
    };
    quint32 seed = 100;
    for (const auto& example : layouts) {
        for (QSize size : odd) {
            const QString file = nextPath();
            ASSERT_TRUE(writeWithLibtiff(file, { alphaNoise(size.width(), size.height(), seed++) }, example.layout))
                << example.name;
            EXPECT_TRUE(identical(StripTiffReader::read(file, 0, size, m_pool), qtRead(file)))
                << example.name << ", " << size.width() << "x" << size.height();
        }
    }
}

TEST_F(StripTiffReaderTest, PremultipliesEveryColourWithEveryAlphaAsQtDoes)
{
    const struct {
        const char* name;
        int extraSample;
    } alphas[] = {
        { "associated", EXTRASAMPLE_ASSOCALPHA },
        { "unassociated", EXTRASAMPLE_UNASSALPHA },
        { "unspecified", EXTRASAMPLE_UNSPECIFIED },
        { "undeclared", -1 },
    };
    // 65,536 pixels cover each pair of colour and alpha in the red channel, so a rounding that
    // differs from Qt's in a single pair is found.
    const QImage pairs = everyColourWithEveryAlpha();
    for (const auto& alpha : alphas) {
        const QString file = nextPath();
        // Only the declared meaning of the fourth sample changes between the files; the bytes are
        // the same. Associated colours are taken as already multiplied, even where they exceed
        // their alpha.
        ASSERT_TRUE(writeWithLibtiff(file, { pairs }, { .samples = 4, .extraSample = alpha.extraSample }));
        EXPECT_TRUE(identical(StripTiffReader::read(file, 0, pairs.size(), m_pool), qtRead(file))) << alpha.name;
    }
}

TEST_F(StripTiffReaderTest, ReadsImageMagickTiffsExactlyAsQtDoes)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    // The program is optional on a machine, so its absence skips the test and does not fail it.
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";

    const QString opaque = path("opaque.png");
    const QString translucent = path("translucent.png");
    ASSERT_TRUE(test::noiseImage(53, 149, 7).convertToFormat(QImage::Format_RGB32).save(opaque, "png"));
    ASSERT_TRUE(alphaNoise(53, 149, 8).convertToFormat(QImage::Format_ARGB32).save(translucent, "png"));

    const struct {
        const char* name;
        // A reference to one of the two paths above, which outlive the table.
        const QString& source;
        QStringList options;
    } cases[] = {
        { "RGB", opaque, { "-type", "TrueColor" } },
        { "RGB one row per strip", opaque, { "-type", "TrueColor", "-define", "tiff:rows-per-strip=1" } },
        { "RGB 10 rows per strip", opaque, { "-type", "TrueColor", "-define", "tiff:rows-per-strip=10" } },
        { "RGB one strip", opaque, { "-type", "TrueColor", "-define", "tiff:rows-per-strip=149" } },
        { "RGB big-endian", opaque, { "-type", "TrueColor", "-endian", "MSB" } },
        { "RGB reversed fill order", opaque, { "-type", "TrueColor", "-define", "tiff:fill-order=lsb" } },
        { "RGBA", translucent, {} },
        { "RGBA 7 rows per strip", translucent, { "-define", "tiff:rows-per-strip=7" } },
        { "RGBA one strip", translucent, { "-define", "tiff:rows-per-strip=149" } },
        { "RGBA associated", translucent, { "-define", "tiff:alpha=associated" } },
        { "RGBA unspecified", translucent, { "-define", "tiff:alpha=unspecified" } },
        { "RGBA big-endian", translucent, { "-endian", "MSB", "-define", "tiff:rows-per-strip=3" } },
    };
    for (const auto& example : cases) {
        const QString file = nextPath();
        QProcess process;
        // Depth and compression are fixed for all cases because the fast reader takes just
        // uncompressed 8-bit samples. The output name has to come last, after the options of the
        // case.
        process.start(convert, QStringList { example.source, "-depth", "8", "-compress", "None" } << example.options
                << file);
        // Fails if the program has not finished within a minute, before its exit code is looked
        // at.
        ASSERT_TRUE(process.waitForFinished(60000)) << example.name;
        ASSERT_EQ(process.exitCode(), 0) << example.name << ": " << process.readAllStandardError().toStdString();
        EXPECT_TRUE(identical(StripTiffReader::read(file, 0, QSize(53, 149), m_pool), qtRead(file))) << example.name;
    }
}

TEST_F(StripTiffReaderTest, LeavesEveryOtherKindOfTiffToQt)
{
    const QImage opaque = test::noiseImage(45, 70, 11).convertToFormat(QImage::Format_RGB32);
    const QImage translucent = alphaNoise(45, 70, 12).convertToFormat(QImage::Format_ARGB32);
    // The returned function runs later, when this call's parameters no longer exist, so it
    // captures them by value. Copying a QImage shares its pixels and costs little.
    const auto qt = [](const QImage& image, int compression = 0) {
        return [=](const QString& file) { return writeWithQt(file, image, compression); };
    };
    const auto libtiff = [](const QImage& image, LibtiffLayout layout) {
        return [=](const QString& file) { return writeWithLibtiff(file, { image }, layout); };
    };
    // Each case departs from the accepted layouts in compression, sample size or kind, planes,
    // orientation or tiling. In the case with an extra sample three samples are stored but one is
    // declared extra, leaving two for colour.
    const struct {
        const char* name;
        std::function<bool(const QString&)> write;
    } cases[] = {
        { "LZW RGB", qt(opaque, 1) },
        { "LZW RGBA", qt(translucent, 1) },
        { "grey", qt(opaque.convertToFormat(QImage::Format_Grayscale8)) },
        { "palette", qt(opaque.convertToFormat(QImage::Format_Indexed8)) },
        { "one bit", qt(opaque.convertToFormat(QImage::Format_Mono)) },
        { "16-bit RGB", qt(opaque.convertToFormat(QImage::Format_RGBX64)) },
        { "16-bit RGBA", qt(translucent.convertToFormat(QImage::Format_RGBA64)) },
        { "Deflate RGB", libtiff(opaque, { .samples = 3, .compression = COMPRESSION_ADOBE_DEFLATE }) },
        { "PackBits RGBA", libtiff(translucent, { .samples = 4, .extraSample = EXTRASAMPLE_UNASSALPHA, .compression = COMPRESSION_PACKBITS }) },
        { "planar RGB", libtiff(opaque, { .samples = 3, .planar = PLANARCONFIG_SEPARATE }) },
        { "planar RGBA", libtiff(translucent, { .samples = 4, .extraSample = EXTRASAMPLE_ASSOCALPHA, .planar = PLANARCONFIG_SEPARATE }) },
        { "bottom-right orientation", libtiff(opaque, { .samples = 3, .orientation = ORIENTATION_BOTRIGHT }) },
        { "bottom-left orientation", libtiff(translucent, { .samples = 4, .extraSample = EXTRASAMPLE_UNASSALPHA, .orientation = ORIENTATION_BOTLEFT }) },
        { "left-top orientation", libtiff(opaque, { .samples = 3, .orientation = ORIENTATION_LEFTTOP }) },
        { "signed samples", libtiff(opaque, { .samples = 3, .sampleFormat = SAMPLEFORMAT_INT }) },
        { "16-bit libtiff RGB", libtiff(opaque, { .samples = 3, .bits = 16 }) },
        { "RGB with an extra sample", libtiff(translucent, { .samples = 3, .extraSample = EXTRASAMPLE_UNASSALPHA }) },
        { "tiled RGB", libtiff(opaque, { .samples = 3, .tileSize = 16 }) },
        { "tiled RGBA", libtiff(translucent, { .samples = 4, .extraSample = EXTRASAMPLE_ASSOCALPHA, .tileSize = 32 }) },
    };
    for (const auto& example : cases) {
        const QString file = nextPath();
        ASSERT_TRUE(example.write(file)) << example.name;
        // Null means declined here, not failed: the caller then reads the file in another way.
        EXPECT_TRUE(StripTiffReader::read(file, 0, opaque.size(), m_pool).isNull()) << example.name;

        const QImage expected = qtRead(file);
        // An unchanged counter shows that the screenshot below was not made by the fast reader.
        const quint64 fastReads = StripTiffReader::readCount();
        const auto screenshot = Screenshot::screenshotWithContentsOfFile(file);
        EXPECT_EQ(StripTiffReader::readCount(), fastReads) << example.name;
        // Qt itself may be unable to read one of these kinds. Then Screenshot must give nothing
        // either, so the test asks for agreement and not for success.
        ASSERT_EQ(bool(screenshot), !expected.isNull()) << example.name;
        if (screenshot) {
            EXPECT_TRUE(identical(screenshot->image(), expected)) << example.name;
        }
    }
}

// libtiff's process-wide handlers print on standard error by default; the
// fast reader keeps its own handles quiet instead.
int libtiffComplaints = 0;
// Ignores the text and merely counts, so it can stand in for both the error and the warning
// handler.
void countComplaint(const char*, const char*, va_list)
{
    ++libtiffComplaints;
}

// For Qt's reader libtiff reads the first strip of a page through its strip
// buffer, which needs the strip's byte count to cover its rows, and every
// later strip straight from its offset, which needs only the file to hold its
// rows; Qt's reader fails wherever either is missing and succeeds otherwise.
// The fast reader must do the same.
TEST_F(StripTiffReaderTest, FailsOnDamagedFilesExactlyWhereQtDoes)
{
    const QImage page = alphaNoise(29, 40, 21);
    // The pixel data takes 3480 bytes for three samples, 87 per row. Cutting all but 10 bytes
    // reaches into the first strip; cutting half leaves two and a half strips of eight rows.
    const quint32 rgbBytes = 29 * 40 * 3;
    const struct {
        const char* name;
        int samples;
        quint32 rowsPerStrip;
        Damage damage;
        // Stated by hand and checked against Qt below, so a change in Qt's or libtiff's behaviour
        // shows up as such and is not mistaken for an error of the fast reader.
        bool readable;
    } cases[] = {
        { "RGB cut in the last strip", 3, 8, { .missingBytes = 1 }, false },
        { "RGB cut in the middle", 3, 8, { .missingBytes = rgbBytes / 2 }, false },
        { "RGB cut in the first strip", 3, 8, { .missingBytes = rgbBytes - 10 }, false },
        { "RGB one strip cut short", 3, 40, { .missingBytes = 100 }, false },
        { "RGB one row per strip cut short", 3, 1, { .missingBytes = 29 * 3 + 1 }, false },
        { "RGBA cut in the last strip", 4, 7, { .missingBytes = 3 }, false },
        { "RGBA one strip cut short", 4, 40, { .missingBytes = 29 * 4 * 20 }, false },
        { "RGB every strip count too small", 3, 8, { .everyByteCountChange = -1 }, false },
        { "RGBA every strip count too small", 4, 16, { .everyByteCountChange = -4 }, false },
        { "RGB last strip past the end", 3, 8, { .lastStripPastTheEnd = true }, false },
        { "RGBA last strip past the end", 4, 5, { .lastStripPastTheEnd = true }, false },
        { "RGB last strip count too small", 3, 8, { .lastByteCountChange = -1 }, true },
        { "RGBA last strip count too small", 4, 16, { .lastByteCountChange = -4 }, true },
        // libtiff recomputes every count when the first two differ.
        { "RGB first strip count too small", 3, 8, { .firstByteCountChange = -1 }, true },
        { "RGBA first strip count too large", 4, 8, { .firstByteCountChange = 7 }, true },
    };
    for (const auto& example : cases) {
        // The same layout without damage must be read by the fast reader. Otherwise a null image
        // for the damaged file might mean that it declines the layout altogether.
        const QString intact = writeBytes(handBuiltTiff(page, example.samples, example.rowsPerStrip));
        ASSERT_TRUE(identical(StripTiffReader::read(intact, 0, page.size(), m_pool), qtRead(intact))) << example.name;

        const QString damaged = writeBytes(handBuiltTiff(page, example.samples, example.rowsPerStrip, example.damage));
        // Qt reads the file before the counting handlers are installed, since its reader may well
        // call them.
        const QImage expected = qtRead(damaged);
        ASSERT_EQ(!expected.isNull(), example.readable) << example.name;
        const int complaintsBefore = libtiffComplaints;
        // The handlers are replaced for the fast read alone and put back at once, so that
        // complaints from anywhere else are not counted.
        const TIFFErrorHandler previousError = TIFFSetErrorHandler(&countComplaint);
        const TIFFErrorHandler previousWarning = TIFFSetWarningHandler(&countComplaint);
        const QImage fast = StripTiffReader::read(damaged, 0, page.size(), m_pool);
        TIFFSetErrorHandler(previousError);
        TIFFSetWarningHandler(previousWarning);
        EXPECT_EQ(libtiffComplaints, complaintsBefore) << example.name << ": libtiff's handlers were called";
        if (example.readable) {
            EXPECT_TRUE(identical(fast, expected)) << example.name;
        } else {
            EXPECT_TRUE(fast.isNull()) << example.name;
        }
        // Goes through Screenshot as well: if the fast reader gives up on a damaged file, the
        // final outcome must still be the one in the table.
        EXPECT_EQ(bool(Screenshot::screenshotWithContentsOfFile(damaged)), example.readable) << example.name;
    }
}

TEST_F(StripTiffReaderTest, DeclinesOtherFilesAndPagesAndSizes)
{
    const QImage image = test::noiseImage(20, 30, 4);
    const QString tiff = nextPath();
    ASSERT_TRUE(writeWithLibtiff(tiff, { image }, { .samples = 3 }));
    const QString png = nextPath(".png");
    ASSERT_TRUE(image.save(png, "png"));

    // Shows first that this file is accepted, so each null below is due to the one argument that
    // changed.
    EXPECT_FALSE(StripTiffReader::read(tiff, 0, image.size(), m_pool).isNull());
    // The caller states the size it expects, and a page one row shorter is declined, not cropped
    // or padded.
    EXPECT_TRUE(StripTiffReader::read(tiff, 0, QSize(20, 31), m_pool).isNull()) << "another size";
    EXPECT_TRUE(StripTiffReader::read(tiff, 1, image.size(), m_pool).isNull()) << "a page after the last";
    EXPECT_TRUE(StripTiffReader::read(tiff, -1, image.size(), m_pool).isNull()) << "a negative page";
    EXPECT_TRUE(StripTiffReader::read(png, 0, image.size(), m_pool).isNull()) << "a PNG file";
    EXPECT_TRUE(StripTiffReader::read(path("missing.tiff"), 0, image.size(), m_pool).isNull()) << "no file";
    EXPECT_TRUE(StripTiffReader::read(m_folder, 0, image.size(), m_pool).isNull()) << "a folder";
    EXPECT_TRUE(StripTiffReader::read(writeBytes(QByteArray("II*\0", 4)), 0, image.size(), m_pool).isNull())
        << "a header alone";

    // Comes last because the switch stays off until TearDown. The file and size are those that
    // were read at the start.
    StripTiffReader::setEnabled(false);
    EXPECT_TRUE(StripTiffReader::read(tiff, 0, image.size(), m_pool).isNull()) << "disabled";
}

TEST_F(StripTiffReaderTest, KeepsQtsAllocationLimit)
{
    const QImage image = test::noiseImage(600, 500, 9);
    const QString file = nextPath();
    ASSERT_TRUE(writeWithLibtiff(file, { image }, { .samples = 3 }));
    // The limit applies to the whole process and has to be restored for later tests.
    const int previous = QImageReader::allocationLimit();
    // 600 × 500 × 4 bytes is just over one megabyte.
    QImageReader::setAllocationLimit(1);
    // The file itself holds just 900,000 bytes of RGB. It is the decoded image, with four bytes
    // per pixel or 1,200,000 bytes, that passes the limit of 1,048,576.
    EXPECT_TRUE(StripTiffReader::read(file, 0, image.size(), m_pool).isNull());
    QFile device(file);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device);
    EXPECT_TRUE(reader.read().isNull()) << "Qt's reader refuses it too";
    QImageReader::setAllocationLimit(previous);
    // With the old limit back the same file is read, so nothing but the limit stood in the way.
    EXPECT_FALSE(StripTiffReader::read(file, 0, image.size(), m_pool).isNull());
}

TEST_F(StripTiffReaderTest, ScreenshotReadsCapturesHereAndTheChosenPageOfSeveral)
{
    // The second image is larger in both directions, which leaves no doubt about which page is
    // chosen wherever it occurs beside this one.
    const QImage small = alphaNoise(30, 20, 31);
    const QImage large = alphaNoise(40, 90, 32);
    const LibtiffLayout rgb { .samples = 3 };
    const LibtiffLayout rgba { .samples = 4, .extraSample = EXTRASAMPLE_UNASSALPHA };
    const LibtiffLayout lzw { .samples = 3, .compression = COMPRESSION_LZW };
    const struct {
        const char* name;
        std::function<bool(const QString&)> write;
        // Whether the fast reader is expected to deliver the chosen page. It depends on the layout
        // of that page alone: a compressed page before it does no harm, and an uncompressed one
        // does not help.
        bool fast;
    } cases[] = {
        { "RGB capture", [&](const QString& file) { return writeWithLibtiff(file, { large }, rgb); }, true },
        { "RGBA capture", [&](const QString& file) { return writeWithLibtiff(file, { large }, rgba); }, true },
        { "compressed capture", [&](const QString& file) { return writeWithLibtiff(file, { large }, lzw); }, false },
        { "larger second page", [&](const QString& file) { return writeWithLibtiff(file, { small, large }, rgba); }, true },
        { "larger first page", [&](const QString& file) { return writeWithLibtiff(file, { large, small }, rgb); }, true },
        { "equal pages", [&](const QString& file) { return writeWithLibtiff(file, { large, small.scaled(40, 90) }, rgb); }, true },
        { "three pages", [&](const QString& file) { return writeWithLibtiff(file, { small, large, small }, rgba); }, true },
        { "compressed first page, chosen second",
            [&](const QString& file) { return writeWithLibtiff(file, { { small, lzw }, { large, rgb } }); }, true },
        { "compressed chosen page after an uncompressed one",
            [&](const QString& file) { return writeWithLibtiff(file, { { small, rgb }, { large, lzw } }); }, false },
        { "RGB page after an RGBA one",
            [&](const QString& file) { return writeWithLibtiff(file, { { small, rgba }, { large, rgb } }); }, true },
    };
    for (const auto& example : cases) {
        const QString file = nextPath();
        ASSERT_TRUE(example.write(file)) << example.name;
        // Qt's result comes first; this helper leaves the cache empty, so the request below really
        // decodes the file.
        const auto expected = screenshotThroughQt(file);
        ASSERT_TRUE(expected) << example.name;

        const quint64 fastReads = StripTiffReader::readCount();
        const auto screenshot = Screenshot::screenshotWithContentsOfFile(file);
        ASSERT_TRUE(screenshot) << example.name;
        // Exactly one fast read is expected per accepted file, even with three pages: the pages
        // not chosen must not be decoded by it.
        EXPECT_EQ(StripTiffReader::readCount() - fastReads, example.fast ? 1u : 0u) << example.name;
        EXPECT_EQ(screenshot->width(), expected->width()) << example.name;
        EXPECT_EQ(screenshot->height(), expected->height()) << example.name;
        EXPECT_TRUE(identical(screenshot->image(), expected->image())) << example.name;
    }
}

TEST_F(StripTiffReaderTest, DistancePlanesOfTheFastImageEqualThoseOfQtsImage)
{
    QImage translucent = test::userInterfaceImage(333, 207, 17).convertToFormat(QImage::Format_ARGB32);
    {
        // The inner block ends the painter before the image is copied or converted.
        QPainter painter(&translucent);
        // The source mode replaces pixels together with their alpha. With normal blending, filling
        // with transparent would change nothing, and the second rectangle would come out opaque
        // over an opaque ground.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(10, 20, 100, 60), Qt::transparent);
        painter.fillRect(QRect(150, 5, 90, 190), QColor(250, 120, 30, 90));
    }
    // The writer stores the bytes of straight RGBA; these are premultiplied.
    const auto premultipliedBytes = [](const QImage& image) {
        QImage bytes = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        // Relabels the bytes without changing them, so that the writer's own conversion to
        // straight RGBA leaves the premultiplied values as they are.
        bytes.reinterpretAsFormat(QImage::Format_RGBA8888);
        return bytes;
    };
    const struct {
        const char* name;
        QImage image;
        LibtiffLayout layout;
    } cases[] = {
        { "RGB", test::userInterfaceImage(333, 207, 16), { .samples = 3 } },
        { "RGBA unassociated", translucent, { .samples = 4, .extraSample = EXTRASAMPLE_UNASSALPHA } },
        { "RGBA associated", premultipliedBytes(translucent), { .samples = 4, .extraSample = EXTRASAMPLE_ASSOCALPHA } },
    };
    for (const auto& example : cases) {
        const QString file = nextPath();
        ASSERT_TRUE(writeWithLibtiff(file, { example.image }, example.layout)) << example.name;
        const QImage fast = StripTiffReader::read(file, 0, example.image.size(), m_pool);
        const QImage qt = qtRead(file);
        // Checked apart from the comparison because both images are handed to the plane builder,
        // and two missing images should not reach it.
        ASSERT_FALSE(fast.isNull()) << example.name;
        ASSERT_FALSE(qt.isNull()) << example.name;

        // Each plane takes one byte per pixel, here 333 × 207 = 68,931, and the builder writes
        // into memory the caller provides.
        const std::size_t bytes = std::size_t(fast.width()) * std::size_t(fast.height());
        std::vector<quint8> fastHorizontal(bytes), fastVertical(bytes), qtHorizontal(bytes), qtVertical(bytes);
        DistancePlaneBuilder::build(fast, fastHorizontal.data(), fastVertical.data());
        DistancePlaneBuilder::build(qt, qtHorizontal.data(), qtVertical.data());
        EXPECT_EQ(fastHorizontal, qtHorizontal) << example.name;
        EXPECT_EQ(fastVertical, qtVertical) << example.name;
        // Guards against an empty success: planes of nothing but zeros would be equal too, so the
        // vertical one must contain some other value.
        EXPECT_NE(std::count(fastVertical.begin(), fastVertical.end(), 0), qsizetype(bytes)) << example.name;
    }
}

} // namespace
} // namespace tarvel
