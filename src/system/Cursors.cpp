/*
 * Renders SVG artwork into mouse cursors and caches them by kind and device pixel ratio. The named
 * functions all lead to cursor(kind), which adds the ratio of the screen under the pointer, and
 * then to the cached form. On a cache miss that form draws the image, converts the hot spot to the
 * platform's units and stores the result. Sizes and hot spots are in points until those last
 * steps.
 */
#include "Cursors.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSvgRenderer>

#include <cmath>

// Qt resources of a static library must be registered by hand, and the
// registration function lives outside any namespace.
static void initializeSystemResources()
{
    Q_INIT_RESOURCE(system);
}

namespace tarvel {
namespace {

struct Artwork {
    const char* name;
    QPoint hotSpot;
};

const Artwork& artwork(Cursors::Kind kind)
{
    // Rows are picked by the enum's numeric value, so they must keep the order of Kind: ZoomIn is
    // 7 and takes the eighth row. A new kind needs a row here and a larger kindCount.
    static const Artwork table[Cursors::kindCount] = {
        { "CursorWand", { 7, 7 } },
        { "CursorGrappleH", { 12, 12 } },
        { "CursorGrappleV", { 12, 12 } },
        { "CursorResize_NW_SE", { 9, 9 } },
        { "CursorResize_NE_SW", { 9, 9 } },
        { "CursorResize_N_S", { 9, 9 } },
        { "CursorResize_W_E", { 9, 9 } },
        { "CursorZoomIn", { 8, 7 } },
        { "CursorZoomOut", { 8, 7 } },
    };
    return table[int(kind)];
}

qreal ratioUnderPointer()
{
    if (!qGuiApp)
        return 1;
    // No screen is found when the pointer lies in a gap between monitors; the primary screen's
    // ratio then stands in.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1;
}

} // namespace

QCursor Cursors::wandCursor() { return cursor(Kind::Wand); }
QCursor Cursors::grappleHorizontalCursor() { return cursor(Kind::GrappleHorizontal); }
QCursor Cursors::grappleVerticalCursor() { return cursor(Kind::GrappleVertical); }
QCursor Cursors::resizeNorthWestSouthEastCursor() { return cursor(Kind::ResizeNorthWestSouthEast); }
QCursor Cursors::resizeNorthEastSouthWestCursor() { return cursor(Kind::ResizeNorthEastSouthWest); }
QCursor Cursors::resizeNorthSouthCursor() { return cursor(Kind::ResizeNorthSouth); }
QCursor Cursors::resizeEastWestCursor() { return cursor(Kind::ResizeEastWest); }
QCursor Cursors::zoomInCursor() { return cursor(Kind::ZoomIn); }
QCursor Cursors::zoomOutCursor() { return cursor(Kind::ZoomOut); }

QCursor Cursors::cursor(Kind kind)
{
    return cursor(kind, ratioUnderPointer());
}

QCursor Cursors::cursor(Kind kind, qreal devicePixelRatio)
{
    // Written as a negation so that NaN is caught too; as a key, NaN would never equal itself and
    // each call would add another entry.
    if (!(devicePixelRatio > 0))
        devicePixelRatio = 1;
    static QMutex mutex;
    static QHash<QPair<int, qreal>, QCursor> made;
    // The lock is held while drawing, so two threads cannot make the same cursor twice. The mutex
    // is not recursive, so nothing called below may come back to cursor().
    const QMutexLocker locker(&mutex);
    const QPair<int, qreal> key(int(kind), devicePixelRatio);
    if (const auto found = made.constFind(key); found != made.constEnd())
        return found.value();

    const QImage picture = image(kind, devicePixelRatio);
    // The arrow is cached as well, so artwork that cannot be read is tried only once per kind and
    // ratio.
    if (picture.isNull())
        return made.insert(key, QCursor(Qt::ArrowCursor)).value();
    const bool usesDevicePixels = QGuiApplication::platformName() == QLatin1String("xcb");
    const QPoint spot = platformHotSpot(hotSpot(kind), devicePixelRatio, usesDevicePixels);
    return made.insert(key, QCursor(QPixmap::fromImage(picture), spot.x(), spot.y())).value();
}

QString Cursors::imageName(Kind kind)
{
    return QString::fromLatin1(artwork(kind).name);
}

QPoint Cursors::hotSpot(Kind kind)
{
    return artwork(kind).hotSpot;
}

QImage Cursors::image(Kind kind, qreal devicePixelRatio)
{
    // The static initializer runs the registration exactly once, before the first renderer looks
    // up its resource path.
    static const bool resourcesReady = (initializeSystemResources(), true);
    Q_UNUSED(resourcesReady);
    QSvgRenderer renderer(QStringLiteral(":/system/%1.svg").arg(imageName(kind)));
    if (!renderer.isValid())
        return {};
    const QSize points = renderer.defaultSize();
    // Rounding up keeps the last partial pixel: 25 points at ratio 1.5 are 37.5 pixels and get 38.
    QImage picture(QSize(int(std::ceil(points.width() * devicePixelRatio)), int(std::ceil(points.height() * devicePixelRatio))),
        QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // The ratio has to be set before the painter is opened, so that the drawing below can use
    // points. The fill comes earlier because a new QImage holds undefined pixels.
    picture.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(points)));
    painter.end();
    return picture;
}

QPoint Cursors::platformHotSpot(QPoint hotSpot, qreal devicePixelRatio, bool platformUsesDevicePixels)
{
    if (!platformUsesDevicePixels)
        return hotSpot;
    // A point covers a block of device pixels; the block's top-left pixel
    // stands for it.
    return { int(std::floor(hotSpot.x() * devicePixelRatio)), int(std::floor(hotSpot.y() * devicePixelRatio)) };
}

} // namespace tarvel
