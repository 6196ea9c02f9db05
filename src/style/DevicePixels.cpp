/*
 * Converts between points and device pixels and finds the nearest device pixel boundary. Rounding
 * is floor(x + 0.5) throughout, so halves go up for negative positions too, and the offset
 * functions return a shift in points, not a moved position.
 */
#include "style/DevicePixels.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace tarvel {

double DevicePixelRatio(const QPainter& painter)
{
    // A widget's painter may be redirected into an image or backing store;
    // the engine's device is the one whose pixels are drawn.
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device = engine && engine->paintDevice() ? engine->paintDevice() : painter.device();
    const double ratio = device ? device->devicePixelRatioF() : 1.0;
    return ratio > 0 ? ratio : 1.0;
}

double HairlineWidth(const QPainter& painter)
{
    return 1.0 / DevicePixelRatio(painter);
}

double AlignedToDevicePixels(double value, double scale)
{
    // Written as a negation so that a NaN scale is caught along with zero and negative ones.
    if (!(scale > 0))
        return value;
    return std::floor(value * scale + 0.5) / scale;
}

QRectF AlignedToDevicePixels(const QRectF& rect, double scale)
{
    const double left = AlignedToDevicePixels(rect.left(), scale);
    const double top = AlignedToDevicePixels(rect.top(), scale);
    const double right = AlignedToDevicePixels(rect.right(), scale);
    const double bottom = AlignedToDevicePixels(rect.bottom(), scale);
    // The size follows from the aligned edges, so rectangles that share an edge still share it
    // afterwards.
    return QRectF(left, top, right - left, bottom - top);
}

QPointF DevicePixelAlignmentOffset(QPointF originInWindow, double scale)
{
    if (!(scale > 0))
        return QPointF();
    const auto offset = [scale](double origin) {
        const double device = origin * scale;
        // At scale 1.5 an origin of 67 is device 100.5, which goes to 101; the offset is 0.5 /
        // 1.5, a third of a point.
        return (std::floor(device + 0.5) - device) / scale;
    };
    return QPointF(offset(originInWindow.x()), offset(originInWindow.y()));
}

QPointF DevicePixelAlignmentOffset(const QWidget& widget)
{
    return DevicePixelAlignmentOffset(OriginInWindow(widget), widget.devicePixelRatioF());
}

QPointF DevicePixelAlignmentOffset(const QPainter& painter, QPointF point)
{
    const QTransform transform = painter.deviceTransform();
    // Rotated, sheared, projected or mirrored painters get no offset. Past this check both
    // divisors below are positive.
    if (transform.type() > QTransform::TxScale || !(transform.m11() > 0) || !(transform.m22() > 0))
        return QPointF();
    const QPointF device = transform.map(point);
    const QPointF aligned(std::floor(device.x() + 0.5), std::floor(device.y() + 0.5));
    return QPointF((aligned.x() - device.x()) / transform.m11(), (aligned.y() - device.y()) / transform.m22());
}

QPointF OriginInWindow(const QWidget& widget)
{
    return QPointF(widget.mapTo(widget.window(), QPoint(0, 0)));
}

} // namespace tarvel
