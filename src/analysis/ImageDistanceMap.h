#pragma once

#include "platform/MappedBuffer.h"

#include <QImage>
#include <QString>

#include <memory>

namespace tarvel {

// Posted on the main thread when a map's planes are ready; the
// notification's object is the ImageDistanceMap.
inline const QString ImageDistanceMapReadyNotification = QStringLiteral("ImageDistanceMapReady");

// The horizontal and vertical distance planes of one screenshot, computed
// once in the background: width × height bytes each, row-major from the top
// row, 0 for no difference up to 254 for the largest difference in the
// image. Used on the main thread.
class ImageDistanceMap final : public std::enable_shared_from_this<ImageDistanceMap> {
public:
    // Holds the image (normalized as Screenshot::normalizedImage does, which
    // costs nothing for a screenshot's own image); no planes, not building.
    static std::shared_ptr<ImageDistanceMap> create(const QImage& image);

    ImageDistanceMap(const ImageDistanceMap&) = delete;
    ImageDistanceMap& operator=(const ImageDistanceMap&) = delete;

    const QImage& image() const { return m_image; }
    quint64 width() const { return quint64(m_image.width()); }
    quint64 height() const { return quint64(m_image.height()); }

    // Null until the planes are ready.
    const quint8* horizontalPlane() const { return m_horizontalPlane.isEmpty() ? nullptr : m_horizontalPlane.data(); }
    const quint8* verticalPlane() const { return m_verticalPlane.isEmpty() ? nullptr : m_verticalPlane.data(); }
    bool isBuilding() const { return m_building; }

    // Starts the computation unless the planes exist or are being built.
    // The map stays alive until its planes are installed, even when every
    // owner lets it go meanwhile.
    void buildMaps();

    // Writes "vertical.tiff" and "horizontal.tiff" into the temporary folder
    // and opens that folder; does nothing before the planes are ready.
    // Answers whether the files were written.
    bool dump() const;

    // Writes the planes as 8-bit grey TIFF files "vertical.tiff" and
    // "horizontal.tiff" into folder, each replaced atomically.
    bool writePlanes(const QString& folder) const;
    static bool writePlaneFiles(const quint8* vertical, const quint8* horizontal, quint64 width, quint64 height,
        const QString& folder);

private:
    explicit ImageDistanceMap(QImage image);

    void _installPlanes(MappedBuffer horizontal, MappedBuffer vertical);

    QImage m_image;
    // Built on a pool thread and freed on the main thread; mapped, so that
    // freeing them gives the memory back to the system.
    MappedBuffer m_horizontalPlane;
    MappedBuffer m_verticalPlane;
    bool m_building = false;
};

} // namespace tarvel
