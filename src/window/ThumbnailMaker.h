#pragma once

#include <QImage>
#include <QPointer>
#include <QRunnable>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace tarvel {

class LibraryItem;

// Makes the picture of a library browser cell in the background: loads the
// item's "thumbnail.png", or else reduces its capture to at most 256 × 128
// pixels and stores the result under that name. Pictures have two device
// pixels per point, so their point size is half their pixel size.
class ThumbnailMaker final : public QRunnable {
public:
    using Delivery = std::function<void(const QImage&)>;

    // Queues a job on the global thread pool. The picture is handed to
    // delivery on the main thread, and only while receiver still exists;
    // when receiver is gone before the job runs, the job does nothing.
    static void start(const std::shared_ptr<LibraryItem>& item, QObject* receiver, Delivery delivery);

    // The stored file when it loads, else a picture made from the capture
    // (and written to the file); null when the item has no readable capture.
    // Blocks; safe on any thread.
    static QImage thumbnailForItem(const LibraryItem& item);
    // The picture made from the item's capture and written to the file,
    // ignoring any stored file; null without a readable capture.
    static QImage madeThumbnail(const LibraryItem& item);

    // The pixel size for a capture of the given pixel size: fitted into
    // 256 × 128 keeping the aspect ratio, each side even and at least 2.
    // Empty for an empty capture.
    static QSize thumbnailPixelSize(const QSize& captureSize);

    // The capture reduced to its thumbnail size, opaque, with the capture's
    // colour space; null for a null capture.
    static QImage reducedImage(const QImage& capture);

    // The image in the file with two device pixels per point; null when the
    // file is missing or does not load.
    static QImage loadThumbnailFile(const QString& path);

    void run() override;

private:
    ThumbnailMaker(std::shared_ptr<LibraryItem> item, QObject* receiver, Delivery delivery);

    std::shared_ptr<LibraryItem> m_item;
    // Only tested for null off the main thread; the delivery checks it again
    // on the main thread before touching the receiver.
    QPointer<QObject> m_receiver;
    Delivery m_delivery;
};

} // namespace tarvel
