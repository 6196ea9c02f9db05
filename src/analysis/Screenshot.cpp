#include "Screenshot.h"

#include "PngFileCheck.h"
#include "StripTiffReader.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>

#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <mutex>
#include <utility>

namespace tarvel {
namespace {

constexpr std::size_t cacheCountLimit = 3;

// Captures of several large screens exceed Qt's default limit of 256 MB.
constexpr int allocationLimitMegabytes = 2048;

struct ReadingState {
    std::mutex mutex;
    // Most recently used first.
    std::list<std::pair<QString, std::shared_ptr<const Screenshot>>> cache;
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
    std::lock_guard lock(state.mutex);

    const auto cached = std::find_if(state.cache.begin(), state.cache.end(),
        [&](const auto& entry) { return entry.first == path; });
    if (cached != state.cache.end()) {
        state.cache.splice(state.cache.begin(), state.cache, cached);
        return cached->second;
    }

    if (state.hasLastPath && state.lastPath == path)
        return state.lastResult;

    std::shared_ptr<const Screenshot> result = _readFileAtPath(path);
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
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBX8888;
    if (image.format() == format)
        return image;
    return image.convertToFormat(format);
}

std::shared_ptr<const Screenshot> Screenshot::_readFileAtPath(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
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
    int count = reader.imageCount();
    if (count <= 0)
        count = 1;

    // The largest image wins; among images of equal size the first.
    quint64 chosenWidth = 0;
    quint64 chosenHeight = 0;
    int chosenIndex = -1;
    for (int index = 0; index < count; ++index) {
        if (index > 0 && !reader.jumpToImage(index))
            break;
        const QSize size = reader.size();
        const quint64 width = nonNegative(size.width());
        const quint64 height = nonNegative(size.height());
        if (height > chosenHeight || width > chosenWidth) {
            chosenWidth = width;
            chosenHeight = height;
            chosenIndex = index;
        }
    }
    if (chosenIndex < 0)
        return nullptr;

    // Most captures are uncompressed RGB(A) strips, which this reads many
    // times faster with the same result; it declines every other page.
    QImage fastImage = StripTiffReader::read(path, chosenIndex, QSize(int(chosenWidth), int(chosenHeight)));
    if (!fastImage.isNull())
        return std::shared_ptr<const Screenshot>(new Screenshot(std::move(fastImage), chosenWidth, chosenHeight));

    QFile decodeFile(path);
    if (!decodeFile.open(QIODevice::ReadOnly))
        return nullptr;
    QImageReader decoder(&decodeFile);
    prepareReader(decoder);
    if (chosenIndex > 0 && !decoder.jumpToImage(chosenIndex))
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
