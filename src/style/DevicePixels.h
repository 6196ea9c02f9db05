#pragma once

#include <QPointF>
#include <QRectF>

class QPainter;
class QWidget;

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

// A widget lies at whole points of its window, which on a screen of
// fractional scale may be between two device pixels (at 1.5, x = 67 points
// is device x = 100.5). Content that must fall on device pixels starts at
// the device pixel boundary nearest its origin instead (halves go up, as in
// AlignedToDevicePixels); this is how far that moves it, in points. It is
// zero on screens of whole-number scale.
QPointF DevicePixelAlignmentOffset(QPointF originInWindow, double scale);
// The same for the widget's own top-left corner.
QPointF DevicePixelAlignmentOffset(const QWidget& widget);

// The same for content that starts at a point of the painter, on the device
// pixels of what the painter draws into (its device transform only scales
// and translates).
QPointF DevicePixelAlignmentOffset(const QPainter& painter, QPointF point);

// Where the widget's top-left corner lies in its window, in points.
QPointF OriginInWindow(const QWidget& widget);

} // namespace tarvel
