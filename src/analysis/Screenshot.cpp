#include "Screenshot.h"

#include "PngFileCheck.h"
#include "StripTiffReader.h"
#include "platform/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>

#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <utility>

namespace tarvel {
namespace {

constexpr std::size_t cacheCountLimit = 3;

// Captures of several large screens exceed Qt's default limit of 256 MB.
constexpr int allocationLimitMegabytes = 2048;

// Every capture is decoded, copied for display and measured in two planes,
// so an image is refused from its header when it has more pixels than the
// largest screens together: a small file can claim a huge picture.
constexpr quint64 maximumPixelCount = quint64(16384) * 16384;
constexpr quint64 maximumSideLength = 65536;

// Files with more images than this are examined only up to it; no capture
// has more than a few.
constexpr int maximumImageCount = 1024;

// A decode under way; those who ask for the same path meanwhile wait for its
// result instead of decoding the file again.
struct PendingRead {
    bool done = false;
    std::shared_ptr<const Screenshot> result;
};

struct ReadingState {
    std::mutex mutex;
    std::condition_variable readFinished;
    // Most recently used first.
    std::list<std::pair<QString, std::shared_ptr<const Screenshot>>> cache;
    std::map<QString, std::shared_ptr<PendingRead>> pendingReads;
    // Counts the clearings, so that a decode that began before one does not
    // put its result back into the cache.
    quint64 generation = 0;
    bool hasLastPath = false;
    QString lastPath;
    std::shared_ptr<const Screenshot> lastResult;
};

ReadingState& readingState()
{
    static ReadingState state;
    return state;
}

std::atomic<quint64> decodes { 0 };

QLoggingCategory::CategoryFilter previousCategoryFilter = nullptr;

// Qt passes the PNG library's warnings about damaged data on in this
// category; a file that cannot be read is answered with null, silently.
void imageInputCategoryFilter(QLoggingCategory* category)
{
    if (previousCategoryFilter)
        previousCategoryFilter(category);
    if (qstrcmp(category->categoryName(), "qt.gui.imageio") == 0) {
        category->setEnabled(QtInfoMsg, false);
        category->setEnabled(QtWarningMsg, false);
    }
}

void quietImageLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        previousCategoryFilter = QLoggingCategory::installFilter(&imageInputCategoryFilter);
    });
}

quint64 nonNegative(int value)
{
    return value > 0 ? quint64(value) : 0;
}

void prepareReader(QImageReader& reader)
{
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    reader.setAllocationLimit(allocationLimitMegabytes);
}

struct ImageChoice {
    int index = -1;
    quint64 width = 0;
    quint64 height = 0;
};

// The largest image wins; among images of equal size the first.
void consider(ImageChoice& choice, int index, quint64 width, quint64 height)
{
    if (height > choice.height || width > choice.width) {
        choice.width = width;
        choice.height = height;
        choice.index = index;
    }
}

bool hasTiffSignature(QIODevice& device)
{
    const QByteArray start = device.peek(4);
    return start == QByteArrayLiteral("II*\0") || start == QByteArrayLiteral("MM\0*")
        || start == QByteArrayLiteral("II+\0") || start == QByteArrayLiteral("MM\0+");
}

tsize_t readDevice(thandle_t handle, tdata_t buffer, tsize_t size)
{
    return tsize_t(static_cast<QIODevice*>(handle)->read(static_cast<char*>(buffer), qint64(size)));
}

tsize_t writeNothing(thandle_t, tdata_t, tsize_t)
{
    return -1;
}

toff_t seekDevice(thandle_t handle, toff_t offset, int whence)
{
    QIODevice* device = static_cast<QIODevice*>(handle);
    qint64 position = qint64(offset);
    if (whence == SEEK_CUR)
        position += device->pos();
    else if (whence == SEEK_END)
        position += device->size();
    if (position < 0 || !device->seek(position))
        return toff_t(-1);
    return toff_t(position);
}

int closeNothing(thandle_t)
{
    return 0;
}

toff_t deviceSize(thandle_t handle)
{
    return toff_t(static_cast<QIODevice*>(handle)->size());
}

int mapNothing(thandle_t, tdata_t*, toff_t*)
{
    return 0;
}

void unmapNothing(thandle_t, tdata_t, toff_t) { }

// TIFF pages in one pass over the directories: asking the reader for each
// page in turn would walk the directory list from the start every time.
ImageChoice chooseTiffPage(QIODevice& device)
{
    ImageChoice choice;
    TIFF* tiff = TIFFClientOpen("capture", "rm", &device, readDevice, writeNothing, seekDevice, closeNothing,
        deviceSize, mapNothing, unmapNothing);
    if (!tiff)
        return choice;
    int index = 0;
    do {
        uint32_t width = 0;
        uint32_t height = 0;
        if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height))
            break;
        consider(choice, index, width, height);
    } while (++index < maximumImageCount && TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    device.seek(0);
    return choice;
}

ImageChoice chooseImage(QIODevice& device, QImageReader& reader)
{
    if (hasTiffSignature(device))
        return chooseTiffPage(device);
    ImageChoice choice;
    const int count = std::clamp(reader.imageCount(), 1, maximumImageCount);
    for (int index = 0; index < count; ++index) {
        if (index > 0 && !reader.jumpToImage(index))
            break;
        const QSize size = reader.size();
        consider(choice, index, nonNegative(size.width()), nonNegative(size.height()));
    }
    return choice;
}

bool isWithinPixelLimit(const ImageChoice& choice)
{
    return choice.width <= maximumSideLength && choice.height <= maximumSideLength
        && choice.width * choice.height <= maximumPixelCount;
}

} // namespace

void Screenshot::prepareImageReader(QImageReader& reader)
{
    prepareReader(reader);
}

Screenshot::Screenshot(QImage image, quint64 width, quint64 height)
    : m_image(std::move(image))
    , m_width(width)
    , m_height(height)
{
}

std::shared_ptr<const Screenshot> Screenshot::screenshotWithContentsOfFile(const QString& path)
{
    ReadingState& state = readingState();
    std::unique_lock lock(state.mutex);

    const auto cached = std::find_if(state.cache.begin(), state.cache.end(),
        [&](const auto& entry) { return entry.first == path; });
    if (cached != state.cache.end()) {
        state.cache.splice(state.cache.begin(), state.cache, cached);
        return cached->second;
    }

    if (state.hasLastPath && state.lastPath == path)
        return state.lastResult;

    if (const auto pending = state.pendingReads.find(path); pending != state.pendingReads.end()) {
        const std::shared_ptr<PendingRead> read = pending->second;
        state.readFinished.wait(lock, [&] { return read->done; });
        return read->result;
    }

    // The file is decoded without the lock, so that other paths are served
    // from the cache meanwhile.
    auto read = std::make_shared<PendingRead>();
    state.pendingReads.emplace(path, read);
    const quint64 generation = state.generation;
    lock.unlock();
    std::shared_ptr<const Screenshot> result = _readFileAtPath(path);
    lock.lock();

    state.pendingReads.erase(path);
    read->done = true;
    read->result = result;
    state.readFinished.notify_all();
    if (generation != state.generation)
        return result;
    if (result) {
        state.cache.emplace_front(path, result);
        if (state.cache.size() > cacheCountLimit)
            state.cache.pop_back();
    }
    state.hasLastPath = true;
    state.lastPath = path;
    state.lastResult = result;
    return result;
}

void Screenshot::rememberScreenshot(const QString& path, const std::shared_ptr<const Screenshot>& screenshot)
{
    if (path.isEmpty() || !screenshot)
        return;
    ReadingState& state = readingState();
    std::lock_guard lock(state.mutex);
    state.cache.remove_if([&](const auto& entry) { return entry.first == path; });
    state.cache.emplace_front(path, screenshot);
    if (state.cache.size() > cacheCountLimit)
        state.cache.pop_back();
    if (state.hasLastPath && state.lastPath == path) {
        state.hasLastPath = false;
        state.lastPath.clear();
        state.lastResult.reset();
    }
}

std::shared_ptr<const Screenshot> Screenshot::screenshotWithImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    return std::shared_ptr<const Screenshot>(
        new Screenshot(normalizedImage(image), quint64(image.width()), quint64(image.height())));
}

void Screenshot::clearCache()
{
    ReadingState& state = readingState();
    std::lock_guard lock(state.mutex);
    ++state.generation;
    state.cache.clear();
    state.hasLastPath = false;
    state.lastPath.clear();
    state.lastResult.reset();
}

quint64 Screenshot::decodeCount()
{
    return decodes.load();
}

QImage Screenshot::normalizedImage(const QImage& image)
{
    if (image.isNull())
        return image;
    // RGB32's bytes are blue, green, red only on little-endian machines,
    // which the distance map's kernels read.
    constexpr QImage::Format opaqueFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? QImage::Format_RGB32 : QImage::Format_RGBX8888;
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_RGBA8888_Premultiplied : opaqueFormat;
    if (image.format() == format)
        return image;
    return image.convertToFormat(format);
}

std::shared_ptr<const Screenshot> Screenshot::_readFileAtPath(const QString& path)
{
    QFile file;
    if (!RegularFile::open(file, path, maximumFileSize))
        return nullptr;
    return _decode(file);
}

std::shared_ptr<const Screenshot> Screenshot::screenshotWithOpenedFile(QFile& file)
{
    if (!file.isOpen() || !file.seek(0))
        return nullptr;
    return _decode(file);
}

QSize Screenshot::headerImageSizeOfFileAtPath(const QString& path)
{
    QFile file;
    if (!RegularFile::open(file, path, maximumFileSize) || file.size() == 0)
        return QSize();
    quietImageLibraries();
    QImageReader reader(&file);
    prepareReader(reader);
    if (!reader.canRead())
        return QSize();
    const ImageChoice choice = chooseImage(file, reader);
    if (choice.index < 0)
        return QSize();
    const auto clampedSide = [](quint64 side) { return int(std::min<quint64>(side, quint64(INT_MAX))); };
    return QSize(clampedSide(choice.width), clampedSide(choice.height));
}

bool Screenshot::isTooLargeToShow(const QSize& size)
{
    if (size.isEmpty())
        return false;
    ImageChoice choice;
    choice.width = quint64(size.width());
    choice.height = quint64(size.height());
    return !isWithinPixelLimit(choice);
}

std::shared_ptr<const Screenshot> Screenshot::screenshotWithData(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return nullptr;
    return _decode(buffer);
}

// The image is chosen from the headers, then the chosen one is decoded from
// the start of the same opened file, in the format found the first time.
std::shared_ptr<const Screenshot> Screenshot::_decode(QIODevice& file)
{
    if (file.size() == 0)
        return nullptr;
    if (PngFileCheck::hasSignature(file.peek(8))) {
        if (!PngFileCheck::isComplete(file.readAll()) || !file.seek(0))
            return nullptr;
    }

    quietImageLibraries();
    ++decodes;

    QImageReader reader(&file);
    prepareReader(reader);
    if (!reader.canRead())
        return nullptr;
    const ImageChoice choice = chooseImage(file, reader);
    if (choice.index < 0 || !isWithinPixelLimit(choice))
        return nullptr;
    const quint64 chosenWidth = choice.width;
    const quint64 chosenHeight = choice.height;

    // Most captures are uncompressed RGB(A) strips, which this reads many
    // times faster with the same result; it declines every other page.
    if (!file.seek(0))
        return nullptr;
    if (auto* opened = qobject_cast<QFile*>(&file)) {
        QImage fastImage = StripTiffReader::read(*opened, choice.index, QSize(int(chosenWidth), int(chosenHeight)));
        if (!fastImage.isNull())
            return std::shared_ptr<const Screenshot>(new Screenshot(std::move(fastImage), chosenWidth, chosenHeight));
    }

    const QByteArray format = reader.format();
    QImageReader decoder(&file, format);
    prepareReader(decoder);
    decoder.setDecideFormatFromContent(format.isEmpty());
    if (choice.index > 0 && !decoder.jumpToImage(choice.index))
        return nullptr;
    const QImage image = decoder.read();
    if (image.isNull())
        return nullptr;
    // Pixels that disagree with the size the file reported would not line up
    // with the canvas and the distance planes.
    if (quint64(image.width()) != chosenWidth || quint64(image.height()) != chosenHeight)
        return nullptr;
    return std::shared_ptr<const Screenshot>(new Screenshot(normalizedImage(image), chosenWidth, chosenHeight));
}

} // namespace tarvel
