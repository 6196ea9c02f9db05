/*
 * Encodes the image into a memory buffer through QImageWriter and answers empty bytes, never
 * partial ones, when writing fails.
 */
#include "platform/ImageEncoding.h"

#include <QBuffer>
#include <QImageWriter>

namespace tarvel {

QByteArray pngDataForImage(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace tarvel
