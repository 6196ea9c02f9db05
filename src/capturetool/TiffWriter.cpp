/*
 * Writes a picture as an uncompressed TIFF with 8 bits per sample, RGB or RGB with premultiplied
 * alpha, which appears under its path only once complete. TiffWriter::write() brings the picture
 * into a format convertRow() knows and creates a temporary file beside the target; writeTiff()
 * sets the tags, has StripPipeline convert and write the strips, and adds the directory. Closing
 * and renaming come last, and a failure after the temporary file was created removes it. All
 * libtiff calls stay on the calling thread, so the thread-local error text is found where it is
 * read.
 */
#include "capturetool/TiffWriter.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <tiffio.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tarvel {

namespace {

// A target size for one strip: strips hold whole rows, so most are a little smaller, and a single
// row longer than this still makes a strip.
constexpr qsizetype StripBytes = 512 * 1024;

// libtiff reports errors through a process-wide handler; the last one is
// kept for the caller's message.
thread_local QString lastTiffError;

// Text beyond 511 characters is cut off by vsnprintf.
void keepTiffError(const char* module, const char* format, va_list arguments)
{
    char message[512];
    std::vsnprintf(message, sizeof message, format, arguments);
    lastTiffError = module ? QString::fromLocal8Bit(module) + ": " + QString::fromLocal8Bit(message) : QString::fromLocal8Bit(message);
}

// Call it directly after the failing system call, before another one overwrites errno.
QString systemError(const QString& what)
{
    return what + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

// How one row of the picture becomes the file's samples.
enum class RowKind { Rgb32, Argb32, Argb32Premultiplied, Rgb888, Rgbx8888, Rgba8888, Rgba8888Premultiplied };

// No value tells write() to convert the picture first. The kinds with alpha must be those for
// which hasAlphaChannel() is true, as writeTiff() takes the 3 or 4 samples per pixel from that,
// and the row buffers are sized by it.
std::optional<RowKind> rowKind(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
        return RowKind::Rgb32;
    case QImage::Format_ARGB32:
        return RowKind::Argb32;
    case QImage::Format_ARGB32_Premultiplied:
        return RowKind::Argb32Premultiplied;
    case QImage::Format_RGB888:
        return RowKind::Rgb888;
    case QImage::Format_RGBX8888:
        return RowKind::Rgbx8888;
    case QImage::Format_RGBA8888:
        return RowKind::Rgba8888;
    case QImage::Format_RGBA8888_Premultiplied:
        return RowKind::Rgba8888Premultiplied;
    default:
        return std::nullopt;
    }
}

// The out row must hold 3 bytes per pixel, or 4 for kinds with alpha. The 32-bit RGB kinds are
// native-endian words and are read through qRed() and its like; the 888 and 8888 kinds are bytes
// already in file order.
void convertRow(RowKind kind, const uchar* source, int width, uchar* out)
{
    const auto* pixels = reinterpret_cast<const QRgb*>(source);
    switch (kind) {
    case RowKind::Rgb32:
        for (int x = 0; x < width; ++x, out += 3) {
            const QRgb pixel = pixels[x];
            out[0] = uchar(qRed(pixel));
            out[1] = uchar(qGreen(pixel));
            out[2] = uchar(qBlue(pixel));
        }
        break;
    case RowKind::Argb32:
    case RowKind::Argb32Premultiplied:
        for (int x = 0; x < width; ++x, out += 4) {
            // The file declares its alpha as premultiplied, so straight colours are scaled here:
            // red 200 at alpha 128 becomes 100.
            const QRgb pixel = kind == RowKind::Argb32 ? qPremultiply(pixels[x]) : pixels[x];
            out[0] = uchar(qRed(pixel));
            out[1] = uchar(qGreen(pixel));
            out[2] = uchar(qBlue(pixel));
            out[3] = uchar(qAlpha(pixel));
        }
        break;
    case RowKind::Rgba8888:
        for (int x = 0; x < width; ++x, out += 4, source += 4) {
            const QRgb pixel = qPremultiply(qRgba(source[0], source[1], source[2], source[3]));
            out[0] = uchar(qRed(pixel));
            out[1] = uchar(qGreen(pixel));
            out[2] = uchar(qBlue(pixel));
            out[3] = uchar(qAlpha(pixel));
        }
        break;
    case RowKind::Rgb888:
    case RowKind::Rgba8888Premultiplied:
        // These rows already match the file's samples; copying by width leaves out the padding at
        // the end of a scan line.
        std::memcpy(out, source, size_t(width) * (kind == RowKind::Rgb888 ? 3 : 4));
        break;
    case RowKind::Rgbx8888:
        for (int x = 0; x < width; ++x, out += 3, source += 4) {
            out[0] = source[0];
            out[1] = source[1];
            out[2] = source[2];
        }
        break;
    }
}

// Strips are converted on worker threads a few ahead of the one being
// written, so that writing, which has to go in order, hardly waits for
// them: the conversion takes as long as the writing itself on one thread.
class StripPipeline {
public:
    // Each size is computed from the one before, so the members must stay declared in this order.
    // The strip count rounds up: 1080 rows at 91 a strip give 12 strips, the last with 79 rows.
    // The picture is held by reference and must outlive the pipeline.
    StripPipeline(const QImage& picture, RowKind kind, int samplesPerPixel)
        : m_picture(picture)
        , m_kind(kind)
        , m_rowBytes(qsizetype(picture.width()) * samplesPerPixel)
        , m_stripRows(TiffWriter::rowsPerStrip(m_rowBytes))
        , m_strips((picture.height() + m_stripRows - 1) / m_stripRows)
    {
    }

    // Slots form a ring: strip n goes through buffer n % slotCount. Workers fill slots ahead while
    // this thread writes them out in order.
    bool write(TIFF* tiff, QString* error)
    {
        // Fewer than 4 strips are converted right here without threads. hardware_concurrency() may
        // return 0, which the clamp raises to 1.
        const int workers = m_strips < 4 ? 0 : int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
        const int slotCount = std::max(1, workers * 2);
        // Sized before the threads start, since workers then use the buffers without the lock.
        m_buffers.assign(size_t(slotCount), std::vector<uchar>(size_t(m_rowBytes) * size_t(m_stripRows)));
        m_converted.assign(size_t(slotCount), -1);
        std::vector<std::thread> threads;
        for (int worker = 0; worker < workers; ++worker)
            threads.emplace_back([this, slotCount] { convertStrips(slotCount); });
        bool written = true;
        for (int strip = 0; strip < m_strips; ++strip) {
            const size_t slot = size_t(strip % slotCount);
            if (workers == 0) {
                convert(strip, m_buffers[slot]);
            } else {
                std::unique_lock lock(m_mutex);
                // The slot may still hold an earlier strip, so it is compared with this very
                // number: with 8 slots, strip 10 waits until slot 2 no longer says 2.
                m_changed.wait(lock, [&] { return m_converted[slot] == strip; });
            }
            const tmsize_t bytes = tmsize_t(rows(strip) * m_rowBytes);
            // Raw strips go out as they are, which fits a file without compression. No lock is
            // needed: a worker refills this slot only after m_writtenStrips has moved past the
            // strip.
            if (TIFFWriteRawStrip(tiff, uint32_t(strip), m_buffers[slot].data(), bytes) != bytes) {
                *error = lastTiffError.isEmpty() ? QStringLiteral("the strips could not be written") : lastTiffError;
                written = false;
            }
            {
                // Changed under the mutex, so that a worker about to wait cannot miss the news.
                std::lock_guard lock(m_mutex);
                m_writtenStrips = strip + 1;
                m_stopped = !written;
            }
            m_changed.notify_all();
            if (!written)
                break;
        }
        // Needed on both ways out, as the threads use this object's buffers. They end when the
        // strips run out or, after a failed write, when they see m_stopped.
        for (std::thread& thread : threads)
            thread.join();
        return written;
    }

private:
    int rows(int strip) const { return std::min(m_stripRows, m_picture.height() - strip * m_stripRows); }

    void convert(int strip, std::vector<uchar>& buffer) const
    {
        const int top = strip * m_stripRows;
        for (int row = 0; row < rows(strip); ++row)
            convertRow(m_kind, m_picture.constScanLine(top + row), m_picture.width(), buffer.data() + row * m_rowBytes);
    }

    void convertStrips(int slotCount)
    {
        for (;;) {
            // The atomic counter gives each strip to exactly one worker.
            const int strip = m_nextStrip++;
            if (strip >= m_strips)
                return;
            {
                // A slot is free once the strip it held has been written.
                std::unique_lock lock(m_mutex);
                // With 8 slots, strip 10 needs the slot of strip 2 and waits until 3 strips are
                // written: 10 - 3 = 7 is below 8. The next strip to be written always passes this
                // test, so writer and workers cannot block each other.
                m_changed.wait(lock, [&] { return m_stopped || strip - m_writtenStrips < slotCount; });
                if (m_stopped)
                    return;
            }
            const size_t slot = size_t(strip % slotCount);
            // Done outside the lock so that workers run in parallel; the slot belongs to this
            // worker until it is marked converted.
            convert(strip, m_buffers[slot]);
            {
                std::lock_guard lock(m_mutex);
                m_converted[slot] = strip;
            }
            // The writer and the workers share one condition variable, so waking a single thread
            // could pick one that cannot go on.
            m_changed.notify_all();
        }
    }

    const QImage& m_picture;
    const RowKind m_kind;
    const qsizetype m_rowBytes;
    const int m_stripRows;
    const int m_strips;
    std::vector<std::vector<uchar>> m_buffers;
    std::vector<int> m_converted;
    std::atomic<int> m_nextStrip { 0 };
    int m_writtenStrips = 0;
    bool m_stopped = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

bool writeTiff(int descriptor, const QString& name, const QImage& picture, RowKind kind, QString* error)
{
    const bool alpha = picture.hasAlphaChannel();
    const int samplesPerPixel = alpha ? 4 : 3;
    // Classic TIFF offsets end at 4 GiB.
    const bool big = qint64(picture.width()) * picture.height() * samplesPerPixel > (qint64(1) << 32) - (qint64(1) << 24);
    // TIFFClose() closes the descriptor it was given. With a duplicate, write() keeps its own and
    // can check the result of closing it.
    const int libtiffDescriptor = dup(descriptor);
    if (libtiffDescriptor < 0) {
        *error = systemError(QStringLiteral("cannot write ") + name);
        return false;
    }
    // "w8" selects BigTIFF with 64-bit offsets. The limit stays 16 MiB below 4 GiB to leave room
    // for the header and directory: 40000x40000 RGB is 4.8 billion bytes and goes over it.
    TIFF* tiff = TIFFFdOpen(libtiffDescriptor, name.toLocal8Bit().constData(), big ? "w8" : "w");
    if (!tiff) {
        close(libtiffDescriptor);
        *error = lastTiffError.isEmpty() ? QStringLiteral("libtiff cannot write ") + name : lastTiffError;
        return false;
    }
    // The tags describe the layout of the strips and have to be set before the first one is
    // written.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(picture.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(picture.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samplesPerPixel));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_NONE));
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    // Must be the same number StripPipeline works with; both get it from rowsPerStrip() with the
    // same row size.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(TiffWriter::rowsPerStrip(qsizetype(picture.width()) * samplesPerPixel)));
    if (alpha) {
        const uint16_t extra[] = { EXTRASAMPLE_ASSOCALPHA };
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    }
    bool written = StripPipeline(picture, kind, samplesPerPixel).write(tiff, error);
    // Written explicitly because TIFFClose() returns no result that could report a failure.
    if (written && !TIFFWriteDirectory(tiff)) {
        *error = lastTiffError.isEmpty() ? QStringLiteral("the TIFF directory could not be written") : lastTiffError;
        written = false;
    }
    TIFFClose(tiff);
    return written;
}

// A new file beside path that no one else has opened; -1 on failure.
int createTemporaryFile(const QString& path, QByteArray* temporaryPath)
{
    // In the target's own directory, so that the later rename stays within one file system.
    const QFileInfo info(path);
    const QString prefix = info.absolutePath() + "/." + info.fileName() + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporaryPath = QFile::encodeName(prefix + QString::number(QRandomGenerator::global()->generate(), 36));
        // O_EXCL makes open fail if the name exists, and then another random name is tried; other
        // errors end the search at once. The umask narrows mode 0666, as for ordinary new files.
        const int descriptor = open(temporaryPath->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

} // namespace

// For 1920 RGB pixels, 5760 bytes a row, 524288 / 5760 gives 91 rows. A row of 600000 bytes would
// give 0, which is raised to 1.
int TiffWriter::rowsPerStrip(qsizetype bytesPerRow)
{
    if (bytesPerRow <= 0)
        return 1;
    return int(std::clamp<qsizetype>(StripBytes / bytesPerRow, 1, 1 << 20));
}

// On false, error holds the reason; it is written through without a check, so it must not be null.
bool TiffWriter::write(const QImage& picture, const QString& path, QString* error)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        *error = QStringLiteral("there are no pixels to write");
        return false;
    }
    if (path.isEmpty()) {
        *error = QStringLiteral("no path to write to");
        return false;
    }
    QImage source = picture;
    std::optional<RowKind> kind = rowKind(source.format());
    if (!kind) {
        // Other formats become one of two that rowKind() accepts, keeping alpha where there is
        // some.
        source = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        kind = rowKind(source.format());
    }

    // The handlers are process-wide and stay in place after this call; warnings are silenced. The
    // old text is cleared so that it cannot pass for this write's error.
    TIFFSetErrorHandler(keepTiffError);
    TIFFSetWarningHandler(nullptr);
    lastTiffError.clear();

    QByteArray temporaryPath;
    const int descriptor = createTemporaryFile(path, &temporaryPath);
    if (descriptor < 0) {
        *error = systemError(QStringLiteral("cannot create a file beside ") + path);
        return false;
    }
    bool written = writeTiff(descriptor, QFile::decodeName(temporaryPath), source, *kind, error);
    if (!written)
        *error = QStringLiteral("cannot write %1: %2").arg(path, *error);
    // Closing can report a write error that was delayed until now, so it comes before the rename.
    // If writing had already failed, that first message is kept.
    if (close(descriptor) != 0 && written) {
        *error = systemError(QStringLiteral("cannot write ") + path);
        written = false;
    }
    // rename() replaces an existing file in one step, so a reader finds either the old file or the
    // complete new one.
    if (written && rename(temporaryPath.constData(), QFile::encodeName(path).constData()) != 0) {
        *error = systemError(QStringLiteral("cannot put the picture at ") + path);
        written = false;
    }
    // After a successful rename the temporary name is gone, so only failures have something to
    // remove.
    if (!written)
        unlink(temporaryPath.constData());
    return written;
}

} // namespace tarvel
