/*
 * Computes two planes for an image on a background thread, hands them to the main thread and can
 * write them out as TIFF files. The job started by buildMaps only reads the image; the planes and
 * m_building change on the main thread alone, in buildMaps and _installPlanes, so they need no
 * lock.
 */
#include "ImageDistanceMap.h"

#include "DistancePlaneBuilder.h"
#include "Screenshot.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/PhaseLog.h"
#include "platform/WorkerPool.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QImageWriter>
#include <QSaveFile>
#include <QThreadPool>

namespace tarvel {
namespace {

bool writeGreyTiff(const quint8* plane, quint64 width, quint64 height, const QString& path)
{
    // The image borrows plane without copying it. The row length is passed because QImage
    // otherwise expects rows padded to four bytes: a width of 5 would be read in steps of 8.
    const QImage image(plane, int(width), int(height), qsizetype(width), QImage::Format_Grayscale8);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "tiff");
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

ImageDistanceMap::ImageDistanceMap(QImage image)
    : m_image(std::move(image))
{
}

std::shared_ptr<ImageDistanceMap> ImageDistanceMap::create(const QImage& image)
{
    return std::shared_ptr<ImageDistanceMap>(new ImageDistanceMap(Screenshot::normalizedImage(image)));
}

void ImageDistanceMap::buildMaps()
{
    // m_building covers the time between the start of a job and its installation, when both planes
    // are still null. After a failed allocation all three are clear again, so a later call tries
    // anew.
    if (horizontalPlane() || verticalPlane() || m_building)
        return;
    m_building = true;

    WorkerPool& pool = WorkerPool::shared();
    std::shared_ptr<ImageDistanceMap> self = shared_from_this();
    QThreadPool::globalInstance()->start([self = std::move(self), &pool]() mutable {
        struct Planes {
            MappedBuffer horizontal;
            MappedBuffer vertical;
        };
        const std::size_t bytes = std::size_t(self->width() * self->height());
        auto planes = std::make_shared<Planes>(Planes { MappedBuffer(bytes), MappedBuffer(bytes) });
        // Without memory for the planes the map stays without them, as the
        // tools expect before a map is ready.
        if (!planes->horizontal.isEmpty() && !planes->vertical.isEmpty())
            DistancePlaneBuilder::build(self->m_image, planes->horizontal.data(), planes->vertical.data(), pool, {});
        else
            planes = std::make_shared<Planes>();
        // Moving self leaves this thread without a reference of its own, so the job does not keep
        // one past the handover.
        runOnMainThread([self = std::move(self), planes = std::move(planes)] {
            self->_installPlanes(std::move(planes->horizontal), std::move(planes->vertical));
        });
    });
}

void ImageDistanceMap::_installPlanes(MappedBuffer horizontal, MappedBuffer vertical)
{
    // The state is complete before the notification goes out, so observers find the planes in
    // place, or null if the allocation failed.
    m_building = false;
    m_horizontalPlane = std::move(horizontal);
    m_verticalPlane = std::move(vertical);
    logPhase("distance-map-ready");
    NotificationCenter::defaultCenter().post(ImageDistanceMapReadyNotification, this);
}

bool ImageDistanceMap::dump() const
{
    if (!horizontalPlane() || !verticalPlane())
        return false;
    const QString folder = QDir::tempPath();
    if (!writePlanes(folder))
        return false;
    Workspace::openFile(folder);
    return true;
}

bool ImageDistanceMap::writePlanes(const QString& folder) const
{
    if (!horizontalPlane() || !verticalPlane())
        return false;
    return writePlaneFiles(verticalPlane(), horizontalPlane(), width(), height(), folder);
}

bool ImageDistanceMap::writePlaneFiles(const quint8* vertical, const quint8* horizontal, quint64 width, quint64 height,
    const QString& folder)
{
    if (!vertical || !horizontal || width == 0 || height == 0)
        return false;
    const QDir directory(folder);
    // A failed first file leaves the second unwritten; a failed second leaves the first already
    // replaced.
    return writeGreyTiff(vertical, width, height, directory.filePath(QStringLiteral("vertical.tiff")))
        && writeGreyTiff(horizontal, width, height, directory.filePath(QStringLiteral("horizontal.tiff")));
}

} // namespace tarvel
