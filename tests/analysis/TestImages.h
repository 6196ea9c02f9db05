#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>

namespace tarvel::test {

// Images for the distance-map tests and benchmarks, the same for a given
// size and seed on every run.
QImage noiseImage(int width, int height, quint32 seed);
QImage gradientImage(int width, int height);
// Flat areas, one-pixel lines, small text-like strokes, anti-aliased
// shapes, gradients and a photo-like patch, as on a desktop.
QImage userInterfaceImage(int width, int height, quint32 seed);

// An uncompressed RGB TIFF file with one page per image, which Qt's own
// writer cannot make.
// With brokenPage, that page's pixels are said to lie beyond the end of the
// file, so that only its header reads.
QByteArray multiPageTiff(const QList<QImage>& pages, int brokenPage = -1);

} // namespace tarvel::test
