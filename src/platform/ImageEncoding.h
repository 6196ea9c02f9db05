#pragma once

#include <QByteArray>
#include <QImage>

namespace tarvel {

// The image as the bytes of a PNG file; empty when it cannot be encoded.
QByteArray pngDataForImage(const QImage& image);

} // namespace tarvel
