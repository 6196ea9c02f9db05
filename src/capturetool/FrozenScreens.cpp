/*
 * Freezes the screens and ties each one's pixels to its place in the selection geometry. The grab
 * puts the primary screen first, tries X11 when there is a connection, and falls back to Qt's own
 * screen grabs. The X11 way prefers copies kept in server pixmaps, whose pixels arrive later
 * through readPictures(), and otherwise cuts one root image into a view per screen. Screens,
 * pictures, pixmaps and geometry areas are matched by index, so a skipped screen has to be left
 * out of all of them.
 */
#include "capturetool/FrozenScreens.h"

#include "platform/X11ScreenGrabber.h"
#include "platform/X11Connection.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace tarvel {

namespace {

QList<QScreen*> screensWithPrimaryFirst()
{
    QList<QScreen*> screens = QGuiApplication::screens();
    const qsizetype primary = screens.indexOf(QGuiApplication::primaryScreen());
    // Position 0 needs no move, and -1 means that the primary screen is not in the list.
    if (primary > 0)
        screens.move(primary, 0);
    return screens;
}

ScreenArea areaOfScreen(const QScreen* screen, const QRect& deviceRect)
{
    return ScreenArea { QRectF(screen->geometry()), screen->devicePixelRatio(), deviceRect };
}

// Qt keeps a screen's top-left corner in root-window pixels and scales only
// its size, so the monitor starting at the same corner is the screen's.
QRect deviceRectOnRoot(const QScreen* screen, const QList<QRect>& monitors, const QRect& root)
{
    const QRect geometry = screen->geometry();
    for (const QRect& monitor : monitors) {
        if (monitor.topLeft() == geometry.topLeft())
            return monitor & root;
    }
    // With no monitor at that corner, the size is estimated from the scale. Either way the result
    // is cut to the root window, so it can come out empty.
    return SelectionGeometry::deviceRectForScreen(geometry, screen->devicePixelRatio()) & root;
}

std::optional<FrozenScreens> grabX11(xcb_connection_t* connection, const QList<QScreen*>& screens)
{
    QList<QScreen*> shown;
    const SelectionGeometry geometry = FrozenScreens::geometryOnRoot(
        screens, X11ScreenGrabber::monitorRects(connection), X11ScreenGrabber::rootRect(connection), &shown);
    const QList<ScreenArea>& areas = geometry.areas();
    if (areas.isEmpty())
        return std::nullopt;
    QList<QRect> rects;
    QRect bounds;
    for (const ScreenArea& area : areas) {
        rects.append(area.deviceRect);
        // The union of the areas, so that the fallback below needs a single read of the root
        // window.
        bounds |= area.deviceRect;
    }
    const QList<quint32> pixmaps = X11ScreenGrabber::copyRootToPixmaps(connection, rects);
    // No pictures are passed here; the constructor fills in null ones, which readPictures() later
    // replaces.
    if (!pixmaps.isEmpty())
        return FrozenScreens(shown, {}, geometry, pixmaps);
    const QImage whole = X11ScreenGrabber::grabRoot(connection, bounds);
    if (whole.isNull())
        return std::nullopt;
    QList<QImage> pictures;
    const int bytesPerPixel = whole.depth() / 8;
    for (const ScreenArea& area : areas) {
        const QPoint offset = area.deviceRect.topLeft() - bounds.topLeft();
        // Finds the screen's first pixel inside the whole picture. For a screen 1920 pixels right
        // of the bounds' left edge at 4 bytes per pixel, that is 7680 bytes into the row. The view
        // keeps the whole picture's bytes per line, since its rows are not contiguous.
        const uchar* start = whole.constBits() + qsizetype(offset.y()) * whole.bytesPerLine() + qsizetype(offset.x()) * bytesPerPixel;
        // Each screen's picture reads the whole picture's memory, so it keeps
        // the whole picture alive for as long as it lives itself.
        pictures.append(QImage(start, area.deviceRect.width(), area.deviceRect.height(), whole.bytesPerLine(), whole.format(),
            [](void* info) { delete static_cast<QImage*>(info); }, new QImage(whole)));
    }
    return FrozenScreens(shown, pictures, geometry);
}

std::optional<FrozenScreens> grabThroughQt(const QList<QScreen*>& screens)
{
    QList<QScreen*> shown;
    QList<QImage> pictures;
    QList<ScreenArea> areas;
    for (QScreen* screen : screens) {
        const QImage picture = screen->grabWindow(0).toImage();
        if (picture.isNull())
            continue;
        shown.append(screen);
        pictures.append(picture);
        // The device size comes from the picture actually grabbed rather than from the screen's
        // scale, so area and picture agree to the pixel.
        areas.append(areaOfScreen(screen, QRect(screen->geometry().topLeft(), picture.size())));
    }
    if (areas.isEmpty())
        return std::nullopt;
    return FrozenScreens(shown, pictures, SelectionGeometry(areas, QPointF(screens.first()->geometry().topLeft())));
}

} // namespace

FrozenScreens::FrozenScreens(QList<QScreen*> screens, QList<QImage> pictures, SelectionGeometry geometry, QList<quint32> pixmaps)
    : m_screens(std::move(screens))
    , m_pictures(std::move(pictures))
    , m_geometry(std::move(geometry))
    , m_pixmaps(std::move(pixmaps))
{
    // Pads with null pictures so that picture() can be indexed for each screen even while the
    // pixels are still in pixmaps.
    m_pictures.resize(m_screens.size());
}

SelectionGeometry FrozenScreens::geometryOnRoot(
    const QList<QScreen*>& screens, const QList<QRect>& monitors, const QRect& root, QList<QScreen*>* shown)
{
    QList<ScreenArea> areas;
    shown->clear();
    for (QScreen* screen : screens) {
        const QRect rect = deviceRectOnRoot(screen, monitors, root);
        if (rect.isEmpty())
            continue;
        shown->append(screen);
        areas.append(areaOfScreen(screen, rect));
    }
    // The origin is the first screen given, not the first one shown, so global points stay
    // relative to the primary screen even if that one was left out.
    return SelectionGeometry(areas, screens.isEmpty() ? QPointF() : QPointF(screens.first()->geometry().topLeft()));
}

bool FrozenScreens::readPictures(QString* error)
{
    // Nothing to do when there are no pixmaps or when an earlier call has filled the pictures, so
    // repeated calls are harmless.
    if (m_pixmaps.isEmpty() || !m_pictures.value(0).isNull())
        return true;
    xcb_connection_t* connection = qtX11Connection();
    QList<QSize> sizes;
    for (const ScreenArea& area : m_geometry.areas())
        sizes.append(area.deviceRect.size());
    const QList<QImage> pictures = connection ? X11ScreenGrabber::readPixmaps(connection, m_pixmaps, sizes) : QList<QImage>();
    // A short list would break the matching by index, so it counts as failure and the old pictures
    // stay in place.
    if (pictures.size() != m_screens.size()) {
        *error = QStringLiteral("the frozen screens could not be read");
        return false;
    }
    m_pictures = pictures;
    return true;
}

std::optional<FrozenScreens> FrozenScreens::grab(QString* error)
{
    const QList<QScreen*> screens = screensWithPrimaryFirst();
    if (screens.isEmpty()) {
        *error = QStringLiteral("there is no screen");
        return std::nullopt;
    }
    if (xcb_connection_t* connection = qtX11Connection()) {
        if (std::optional<FrozenScreens> frozen = grabX11(connection, screens))
            return frozen;
    }
    if (std::optional<FrozenScreens> frozen = grabThroughQt(screens))
        return frozen;
    *error = QStringLiteral("the screens could not be read");
    return std::nullopt;
}

} // namespace tarvel
