#include "StripTiffReader.h"

#include "platform/WorkerPool.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include <unistd.h>

namespace tarvel {
namespace {

std::atomic<quint64> reads { 0 };
std::atomic<bool> enabled { true };

// How the stored samples become the bytes Screenshot hands out. Qt's reader
// goes through libtiff's RGBA interface, which premultiplies unassociated
// alpha itself and passes every other alpha on as stored; Qt then calls
// associated and unassociated alpha premultiplied, and anything else
// straight, which Screenshot::normalizedImage premultiplies in Qt's way.
enum class Alpha {
    None, // RGB: a fourth byte of 255
    Associated, // the four bytes as stored
    Unassociated, // colours premultiplied as libtiff rounds
    Unspecified, // colours premultiplied as Qt rounds
};

struct Layout {
    quint32 width = 0;
    quint32 height = 0;
    int samples = 0;
    Alpha alpha = Alpha::None;

    bool operator==(const Layout&) const = default;
};

std::optional<Alpha> alphaOf(TIFF* tiff, int samples)
{
    quint16 count = 0;
    quint16* types = nullptr;
    const bool declared = TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &types) == 1 && count > 0;
    if (samples == 3)
        return declared ? std::nullopt : std::optional(Alpha::None);
    // libtiff counts an undeclared fourth sample as an unspecified extra
    // sample, which its RGBA reading takes for alpha.
    if (!declared)
        return Alpha::Unspecified;
    if (count != 1 || !types)
        return std::nullopt;
    switch (types[0]) {
    case EXTRASAMPLE_UNSPECIFIED:
        return Alpha::Unspecified;
    case EXTRASAMPLE_ASSOCALPHA:
        return Alpha::Associated;
    case EXTRASAMPLE_UNASSALPHA:
        return Alpha::Unassociated;
    default:
        return std::nullopt;
    }
}

// The layout of the current page when it is one this reader handles exactly
// as Qt's reader would; anything unusual is left to Qt.
std::optional<Layout> layoutOf(TIFF* tiff)
{
    quint32 width = 0;
    quint32 height = 0;
    quint16 photometric = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height)
        || !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        return std::nullopt;
    if (photometric != PHOTOMETRIC_RGB || TIFFIsTiled(tiff) || width == 0 || height == 0
        || width > quint32(std::numeric_limits<int>::max()) || height > quint32(std::numeric_limits<int>::max()))
        return std::nullopt;

    quint16 bits = 0, samples = 0, sampleFormat = 0, planar = 0, compression = 0, orientation = 0;
    quint16 subsamplingHorizontal = 0, subsamplingVertical = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    // libtiff's RGBA reading refuses a zero vertical subsampling even for
    // RGB pages, so Qt's reader fails on them.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &subsamplingHorizontal, &subsamplingVertical);
    if (bits != 8 || (samples != 3 && samples != 4) || sampleFormat != SAMPLEFORMAT_UINT
        || planar != PLANARCONFIG_CONTIG || compression != COMPRESSION_NONE || orientation != ORIENTATION_TOPLEFT
        || subsamplingVertical == 0)
        return std::nullopt;
    if (TIFFScanlineSize64(tiff) != quint64(width) * samples)
        return std::nullopt;

    const std::optional<Alpha> alpha = alphaOf(tiff, samples);
    if (!alpha)
        return std::nullopt;
    return Layout { width, height, int(samples), *alpha };
}

// Premultiplies straight alpha in place, red and blue of a pixel in one
// word and green in another, rounding colour × alpha / 255 either as
// libtiff's RGBA reading does for unassociated alpha, (c·a + 127) / 255, or
// as Qt's qPremultiply does, which Screenshot::normalizedImage applies to
// alpha that Qt's reader calls straight. The two differ for 24 pairs.
enum class Rounding { Libtiff, Qt };

template<Rounding rounding>
void premultiplyInPlace(uchar* rgba, std::size_t count)
{
    for (std::size_t x = 0; x < count; ++x) {
        uchar* pixel = rgba + 4 * x;
        const quint32 value = qFromLittleEndian<quint32>(pixel);
        const quint32 alpha = value >> 24;
        quint32 redBlue = (value & 0xff00ffu) * alpha;
        quint32 green = ((value >> 8) & 0xffu) * alpha;
        if constexpr (rounding == Rounding::Libtiff) {
            redBlue += 0x800080u;
            green += 0x80u;
            redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
            green = ((green + (green >> 8)) >> 8) & 0xffu;
        } else {
            redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
            green = ((green + (green >> 8) + 0x80u) >> 8) & 0xffu;
        }
        qToLittleEndian<quint32>(redBlue | (green << 8) | (alpha << 24), pixel);
    }
}

// The file, opened once and shared by every handle, so that all of them
// read the same file even if another one is renamed over the path meanwhile.
struct SharedFile {
    int descriptor = -1;
    toff_t size = 0;
};

// One libtiff handle over the shared file with its own read position; reads
// are positioned (pread), so several handles can read at once. Like Qt's
// reader, it offers libtiff no memory mapping: libtiff's reading of
// uncompressed strips differs between mapped and unmapped files for damaged
// ones, and this reader must succeed and fail exactly where Qt's does.
class PageHandle final {
public:
    explicit PageHandle(const SharedFile& file)
        : m_file(file)
    {
    }
    ~PageHandle()
    {
        if (m_tiff)
            TIFFClose(m_tiff);
    }
    PageHandle(const PageHandle&) = delete;
    PageHandle& operator=(const PageHandle&) = delete;

    // Opens the file as Qt's reader does and makes page index current.
    bool open(int index)
    {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (!options)
            return false;
        TIFFOpenOptionsSetErrorHandlerExtR(options, &quiet, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, &quiet, nullptr);
        m_tiff = TIFFClientOpenExt("capture", "r", this, &readProc, &writeProc, &seekProc, &closeProc, &sizeProc,
            &mapProc, &unmapProc, options);
        TIFFOpenOptionsFree(options);
        return m_tiff && TIFFSetDirectory(m_tiff, tdir_t(index)) == 1;
    }

    TIFF* tiff() const { return m_tiff; }

private:
    static int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

    static tsize_t readProc(thandle_t handle, tdata_t buffer, tsize_t size)
    {
        auto* self = static_cast<PageHandle*>(handle);
        if (size < 0)
            return -1;
        const toff_t available = self->m_position < self->m_file.size ? self->m_file.size - self->m_position : 0;
        const std::size_t wanted = std::size_t(std::min<toff_t>(available, toff_t(size)));
        std::size_t done = 0;
        while (done < wanted) {
            const ssize_t count = ::pread(self->m_file.descriptor, static_cast<char*>(buffer) + done, wanted - done,
                off_t(self->m_position + done));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            done += std::size_t(count);
        }
        self->m_position += done;
        return tsize_t(done);
    }

    static tsize_t writeProc(thandle_t, tdata_t, tsize_t) { return -1; }

    static toff_t seekProc(thandle_t handle, toff_t offset, int whence)
    {
        auto* self = static_cast<PageHandle*>(handle);
        toff_t base = 0;
        if (whence == SEEK_CUR)
            base = self->m_position;
        else if (whence == SEEK_END)
            base = self->m_file.size;
        else if (whence != SEEK_SET)
            return toff_t(-1);
        // Offsets are unsigned; a backward seek arrives as a wrapped value.
        self->m_position = base + offset;
        return self->m_position;
    }

    static int closeProc(thandle_t) { return 0; }

    static toff_t sizeProc(thandle_t handle) { return static_cast<PageHandle*>(handle)->m_file.size; }

    static int mapProc(thandle_t, tdata_t*, toff_t*) { return 0; }

    static void unmapProc(thandle_t, tdata_t, toff_t) { }

    const SharedFile& m_file;
    toff_t m_position = 0;
    TIFF* m_tiff = nullptr;
};

// Qt's reader allocates its image under the reader's allocation limit and
// fails above it; so does this one.
bool isWithinAllocationLimit(quint32 width, quint32 height)
{
    const int limitMegabytes = QImageReader::allocationLimit();
    if (limitMegabytes <= 0)
        return true;
    const quint64 bytes = quint64(width) * 4 * quint64(height);
    return bytes <= (quint64(limitMegabytes) << 20);
}

// The resolution and colour space Qt's reader gives its image.
void copyMetadata(TIFF* tiff, QImage& image)
{
    quint16 unit = 0;
    if (!TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit))
        unit = RESUNIT_INCH;
    float resolutionX = 0;
    float resolutionY = 0;
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &resolutionX) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &resolutionY)) {
        if (unit == RESUNIT_CENTIMETER) {
            image.setDotsPerMeterX(qRound(resolutionX * 100));
            image.setDotsPerMeterY(qRound(resolutionY * 100));
        } else if (unit == RESUNIT_INCH) {
            image.setDotsPerMeterX(qRound(resolutionX * (100 / 2.54)));
            image.setDotsPerMeterY(qRound(resolutionY * (100 / 2.54)));
        }
    }
    quint32 profileSize = 0;
    void* profile = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profileSize, &profile) && profile)
        image.setColorSpace(QColorSpace::fromIccProfile(QByteArray(static_cast<const char*>(profile), qsizetype(profileSize))));
}

// QImageReader marks images from files named like "name@2x.tiff" as drawn
// at twice the device pixel ratio.
void copyDevicePixelRatio(const QString& path, QImage& image)
{
    static const bool disabled = !qEnvironmentVariableIsEmpty("QT_HIGHDPI_DISABLE_2X_IMAGE_LOADING");
    if (!disabled && QFileInfo(path).baseName().endsWith(QLatin1String("@2x")))
        image.setDevicePixelRatio(2.0);
}

// Widens packed RGB to RGB32's bytes (blue, green, red, 0xff) in place: the
// count pixels of RGB sit at the end of the 4 × count bytes, where writing
// from the front never overtakes them. Four pixels at a time are three
// 32-bit words in and four out.
void expandInPlace(uchar* bytes, std::size_t count)
{
    constexpr quint32 opaque = 0xff000000u;
    // Red in the low byte to red in the third, blue the other way.
    const auto swapRedBlue = [](quint32 rgb) { return ((rgb & 0xffu) << 16) | (rgb & 0xff00u) | ((rgb >> 16) & 0xffu); };
    const uchar* rgb = bytes + count;
    std::size_t x = 0;
    for (; x + 4 <= count; x += 4) {
        const quint32 first = qFromLittleEndian<quint32>(rgb + 3 * x);
        const quint32 second = qFromLittleEndian<quint32>(rgb + 3 * x + 4);
        const quint32 third = qFromLittleEndian<quint32>(rgb + 3 * x + 8);
        qToLittleEndian<quint32>(swapRedBlue(first & 0xffffffu) | opaque, bytes + 4 * x);
        qToLittleEndian<quint32>(swapRedBlue((first >> 24) | ((second & 0xffffu) << 8)) | opaque, bytes + 4 * x + 4);
        qToLittleEndian<quint32>(swapRedBlue((second >> 16) | ((third & 0xffu) << 16)) | opaque, bytes + 4 * x + 8);
        qToLittleEndian<quint32>(swapRedBlue(third >> 8) | opaque, bytes + 4 * x + 12);
    }
    for (; x < count; ++x) {
        const uchar red = rgb[3 * x];
        const uchar green = rgb[3 * x + 1];
        const uchar blue = rgb[3 * x + 2];
        bytes[4 * x] = blue;
        bytes[4 * x + 1] = green;
        bytes[4 * x + 2] = red;
        bytes[4 * x + 3] = 0xff;
    }
}

struct Strips {
    quint32 rowsPerStrip = 0;
    quint32 count = 0;

    bool operator==(const Strips&) const = default;
};

// The strips as libtiff's RGBA reading walks them for Qt's reader.
Strips stripsOf(TIFF* tiff, quint32 height)
{
    quint32 rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<quint32>(rowsPerStrip, 1, height);
    return { rowsPerStrip, quint32((quint64(height) + rowsPerStrip - 1) / rowsPerStrip) };
}

// Reads strips [begin, end) into the image's bytes, whose rows follow each
// other without gaps.
//
// The calls are those libtiff's RGBA reading makes for Qt's reader: the
// first strip through libtiff's strip buffer, which needs the strip's byte
// count to cover its rows, every other strip straight from its offset,
// which needs only the file to hold its rows. Both fail where Qt's do.
bool readStrips(TIFF* tiff, const Layout& layout, const Strips& strips, uchar* bits, quint32 begin, quint32 end)
{
    const std::size_t width = layout.width;
    const std::size_t storedRowBytes = width * std::size_t(layout.samples);
    for (quint32 strip = begin; strip < end; ++strip) {
        const quint32 firstRow = strip * strips.rowsPerStrip;
        const std::size_t rows = std::min<quint32>(strips.rowsPerStrip, layout.height - firstRow);
        uchar* target = bits + std::size_t(firstRow) * width * 4;
        const std::size_t storedBytes = rows * storedRowBytes;
        // Packed RGB goes to the end of its rows, to be widened in place.
        uchar* stored = layout.alpha == Alpha::None ? target + rows * width : target;
        const tmsize_t size = strip == 0 ? tmsize_t(-1) : tmsize_t(storedBytes);
        if (TIFFReadEncodedStrip(tiff, strip, stored, size) != tmsize_t(storedBytes))
            return false;
        switch (layout.alpha) {
        case Alpha::None:
            expandInPlace(target, rows * width);
            break;
        case Alpha::Associated:
            break;
        case Alpha::Unassociated:
            premultiplyInPlace<Rounding::Libtiff>(target, rows * width);
            break;
        case Alpha::Unspecified:
            premultiplyInPlace<Rounding::Qt>(target, rows * width);
            break;
        }
    }
    return true;
}

// Enough rows per share that opening a handle costs little beside them.
constexpr quint32 minimumRowsPerShare = 64;

} // namespace

QImage StripTiffReader::read(const QString& path, int index, QSize expectedSize, WorkerPool& pool)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return read(file, index, expectedSize, pool);
}

QImage StripTiffReader::read(QFile& file, int index, QSize expectedSize)
{
    return read(file, index, expectedSize, WorkerPool::shared());
}

QImage StripTiffReader::read(QFile& file, int index, QSize expectedSize, WorkerPool& pool)
{
    if (index < 0 || !isEnabled() || !file.isOpen() || file.handle() < 0 || file.size() < 8)
        return {};
    const QByteArray header = file.peek(4);
    if (header != QByteArray("II*\0", 4) && header != QByteArray("MM\0*", 4))
        return {};
    // The pixels are written as RGB32 holds them on little-endian machines.
    if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
        return {};
    const SharedFile shared { file.handle(), toff_t(file.size()) };

    PageHandle first(shared);
    if (!first.open(index))
        return {};
    const std::optional<Layout> layout = layoutOf(first.tiff());
    if (!layout || QSize(int(layout->width), int(layout->height)) != expectedSize)
        return {};
    if (!isWithinAllocationLimit(layout->width, layout->height))
        return {};

    QImage image(int(layout->width), int(layout->height),
        layout->alpha == Alpha::None ? QImage::Format_RGB32 : QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull() || image.bytesPerLine() != qsizetype(layout->width) * 4)
        return {};
    // Taken once here: scanLine() on the workers would detach concurrently.
    uchar* bits = image.bits();

    const Strips strips = stripsOf(first.tiff(), layout->height);
    const std::size_t shares = std::clamp<std::size_t>(
        std::min<std::size_t>(strips.count, layout->height / minimumRowsPerShare), 1, pool.threadCount());
    std::atomic<bool> failed { false };
    pool.parallelFor(shares, 1, [&](std::size_t share, std::size_t) {
        const quint32 begin = quint32(quint64(strips.count) * share / shares);
        const quint32 end = quint32(quint64(strips.count) * (share + 1) / shares);
        if (failed.load(std::memory_order_relaxed))
            return;
        // libtiff handles are not thread-safe: each share but the first
        // opens its own.
        std::unique_ptr<PageHandle> own;
        TIFF* tiff = first.tiff();
        if (share > 0) {
            own = std::make_unique<PageHandle>(shared);
            if (!own->open(index) || layoutOf(own->tiff()) != layout || stripsOf(own->tiff(), layout->height) != strips) {
                failed = true;
                return;
            }
            tiff = own->tiff();
        }
        if (!readStrips(tiff, *layout, strips, bits, begin, end))
            failed = true;
    });
    if (failed)
        return {};

    copyMetadata(first.tiff(), image);
    copyDevicePixelRatio(file.fileName(), image);
    ++reads;
    return image;
}

quint64 StripTiffReader::readCount()
{
    return reads.load();
}

void StripTiffReader::setEnabled(bool isOn)
{
    enabled = isOn;
}

bool StripTiffReader::isEnabled()
{
    return enabled.load();
}

} // namespace tarvel
