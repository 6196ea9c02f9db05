#include "window/ThumbnailMaker.h"

#include "analysis/Screenshot.h"
#include "library/LibraryItem.h"
#include "platform/ImageEncoding.h"
#include "platform/RegularFile.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QMetaObject>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvel {

namespace {

constexpr double boxWidth = 256;
constexpr double boxHeight = 128;
constexpr double pixelsPerPoint = 2;
constexpr int maximumThumbnailSide = 1024;
constexpr qint64 maximumThumbnailFileSize = 16 << 20;

// Halves go up, so an odd side becomes the next even number.
int evenLength(double length)
{
    return std::max(2, int(std::round(length * 0.5)) * 2);
}

} // namespace

ThumbnailMaker::ThumbnailMaker(std::shared_ptr<LibraryItem> item, QObject* receiver, Delivery delivery)
    : m_item(std::move(item))
    , m_receiver(receiver)
    , m_delivery(std::move(delivery))
{
}

void ThumbnailMaker::start(const std::shared_ptr<LibraryItem>& item, QObject* receiver, Delivery delivery)
{
    if (!item || !receiver || !delivery)
        return;
    QThreadPool::globalInstance()->start(new ThumbnailMaker(item, receiver, std::move(delivery)));
}

void ThumbnailMaker::run()
{
    if (m_receiver.isNull())
        return;
    QImage picture = loadThumbnailFile(m_item->thumbnailPath());
    if (picture.isNull()) {
        // Each job decodes a whole capture; a few at a time are enough to
        // keep the pictures coming without holding many captures at once.
        static QSemaphore makers(2);
        makers.acquire();
        const QSemaphoreReleaser releaser(makers, 1);
        if (m_receiver.isNull())
            return;
        picture = madeThumbnail(*m_item);
    }
    if (picture.isNull())
        return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application,
        [receiver = m_receiver, delivery = m_delivery, picture] {
            if (receiver)
                delivery(picture);
        },
        Qt::QueuedConnection);
}

QImage ThumbnailMaker::thumbnailForItem(const LibraryItem& item)
{
    const QString path = item.thumbnailPath();
    if (path.isEmpty())
        return {};
    QImage stored = loadThumbnailFile(path);
    if (!stored.isNull())
        return stored;
    return madeThumbnail(item);
}

QImage ThumbnailMaker::madeThumbnail(const LibraryItem& item)
{
    const QString path = item.thumbnailPath();
    if (path.isEmpty() || !item.isValid())
        return {};
    const std::shared_ptr<const Screenshot> screenshot = item.screenshot();
    if (!screenshot)
        return {};
    QImage reduced = reducedImage(screenshot->image());
    if (reduced.isNull())
        return {};
    // The item refuses the write once it is discarded, so a folder being
    // deleted never gets the file back.
    item.writeThumbnailData(pngDataForImage(reduced));
    reduced.setDevicePixelRatio(pixelsPerPoint);
    return reduced;
}

QSize ThumbnailMaker::thumbnailPixelSize(const QSize& captureSize)
{
    if (captureSize.isEmpty())
        return {};
    const double aspect = double(captureSize.width()) / double(captureSize.height());
    const bool wide = boxHeight > boxWidth / aspect;
    const double width = wide ? boxWidth : boxHeight * aspect;
    const double height = wide ? boxWidth / aspect : boxHeight;
    return QSize(evenLength(width), evenLength(height));
}

QImage ThumbnailMaker::reducedImage(const QImage& capture)
{
    const QSize size = thumbnailPixelSize(capture.size());
    if (size.isEmpty())
        return {};
    QImage scaled = capture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(1);
    QImage reduced(size, QImage::Format_RGBX8888);
    if (reduced.isNull() || scaled.isNull())
        return {};
    // Opaque like the capture's own pixels: whatever is transparent in the
    // capture ends up over black.
    reduced.fill(Qt::black);
    {
        QPainter painter(&reduced);
        painter.drawImage(QPoint(0, 0), scaled);
    }
    if (capture.colorSpace().isValid())
        reduced.setColorSpace(capture.colorSpace());
    return reduced;
}

QImage ThumbnailMaker::loadThumbnailFile(const QString& path)
{
    QFile file;
    if (!RegularFile::open(file, path, maximumThumbnailFileSize))
        return {};
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    // Stored pictures are never larger than the box at two pixels a point;
    // anything much larger is not one of them and is made again.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maximumThumbnailSide || size.height() > maximumThumbnailSide)
        return {};
    QImage image = reader.read();
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(pixelsPerPoint);
    return image;
}

} // namespace tarvel
