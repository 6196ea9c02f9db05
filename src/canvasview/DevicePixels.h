#pragma once

#include <QRectF>

class QPainter;

namespace tarvel {

// The number of device pixels per point of what the painter draws into.
double DevicePixelRatio(const QPainter& painter);

// One device pixel in points: hairlines are this wide at any scale factor.
double HairlineWidth(const QPainter& painter);

// The nearest position that falls on a device pixel boundary at the given
// number of device pixels per point (halves go up).
double AlignedToDevicePixels(double value, double scale);

// The rectangle with every edge moved to its nearest device pixel boundary,
// so that an aliased fill covers whole device pixels only.
QRectF AlignedToDevicePixels(const QRectF& rect, double scale);

} // namespace tarvel
