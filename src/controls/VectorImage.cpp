/*
 * Holds either a parsed SVG or a bitmap behind a shared pointer and turns it into pixel images on
 * demand. A factory that fails leaves the pointer empty, which is the null image. Requests at the
 * natural size go through a cache keyed by ratio, while other sizes are drawn anew on each call.
 * Copies share that cache, and it is filled without a lock.
 */
#include "controls/VectorImage.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

namespace tarvel {

struct VectorImage::Data {
    // When set, the artwork is an SVG; when null, bitmap holds it.
    std::unique_ptr<QSvgRenderer> renderer;
    QImage bitmap;
    QSizeF size;
    // Renderings at the image's own size, by device pixel ratio.
    QHash<double, QImage> renderings;
};

namespace {

QSize coveringPixels(const QSizeF& size, double ratio)
{
    // The small subtraction keeps rounding noise from adding a pixel: 20.0000000001 stays 20,
    // while 20.5 becomes 21.
    return QSize(int(std::ceil(size.width() * ratio - 1e-9)), int(std::ceil(size.height() * ratio - 1e-9)));
}

} // namespace

VectorImage::VectorImage() = default;
VectorImage::~VectorImage() = default;
VectorImage::VectorImage(const VectorImage&) = default;
VectorImage& VectorImage::operator=(const VectorImage&) = default;

VectorImage VectorImage::fromSvgFile(const QString& path)
{
    auto renderer = std::make_unique<QSvgRenderer>(path);
    if (!renderer->isValid())
        return VectorImage();
    QSizeF size = renderer->defaultSize();
    if (size.isEmpty())
        size = renderer->viewBoxF().size();
    if (size.isEmpty())
        return VectorImage();
    // Lets imageForSize stretch width and height independently.
    renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
    VectorImage image;
    image.m_data = std::make_shared<Data>();
    image.m_data->renderer = std::move(renderer);
    image.m_data->size = size;
    return image;
}

VectorImage VectorImage::fromImage(const QImage& bitmap)
{
    if (bitmap.isNull())
        return VectorImage();
    VectorImage image;
    image.m_data = std::make_shared<Data>();
    image.m_data->bitmap = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.m_data->size = QSizeF(bitmap.size()) / bitmap.devicePixelRatio();
    return image;
}

QSizeF VectorImage::size() const
{
    return m_data ? m_data->size : QSizeF();
}

QImage VectorImage::imageForRatio(double ratio) const
{
    if (!m_data || !(ratio > 0))
        return QImage();
    const auto cached = m_data->renderings.constFind(ratio);
    if (cached != m_data->renderings.constEnd())
        return *cached;
    QImage image = imageForSize(m_data->size, ratio);
    m_data->renderings.insert(ratio, image);
    return image;
}

QImage VectorImage::imageForSize(const QSizeF& size, double ratio) const
{
    if (!m_data || !(ratio > 0) || size.isEmpty())
        return QImage();
    const QSize pixels = coveringPixels(size, ratio);
    if (pixels.isEmpty())
        return QImage();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the artwork need not cover them all.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Not rounded up like the pixel size: 10.5 points at ratio 1 fill 10.5 of 11 pixels, which
        // keeps the scale exact.
        const QRectF target(0, 0, size.width() * ratio, size.height() * ratio);
        if (m_data->renderer)
            m_data->renderer->render(&painter, target);
        else
            painter.drawImage(target, m_data->bitmap);
    }
    // Set only after painting; otherwise the painter would scale the target, already in pixels, by
    // the ratio again.
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace tarvel
