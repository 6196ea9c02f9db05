#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>

struct xcb_connection_t;

namespace tarvel {

// The root window's pixels on X11: which part of it each monitor shows, its
// pixels read through shared memory in one request, and copies of it kept
// in the server (the capture helper's frozen screens, the overlay's
// picture of the screen behind it).
class X11ScreenGrabber final {
public:
    X11ScreenGrabber() = delete;

    // The root window of the connection's default screen, in its pixels.
    static QRect rootRect(xcb_connection_t* connection);

    // The rectangles of the active RandR monitors (or, before RandR 1.5, of
    // the enabled CRTCs) in root-window pixels; empty without RandR.
    static QList<QRect> monitorRects(xcb_connection_t* connection);

    // The pixels of the rectangle of the root window as they are on screen
    // now, through shared memory where the server offers it (a plain
    // GetImage otherwise). The image owns its memory. A null image when the
    // server refuses or its pixel format is not one QImage holds as it is.
    static QImage grabRoot(xcb_connection_t* connection, const QRect& rect);

    // Copies the rectangles of the root window as they are on screen now
    // into pixmaps of the server, one each, without a pixel leaving the
    // server. Empty when the server refuses.
    static QList<quint32> copyRootToPixmaps(xcb_connection_t* connection, const QList<QRect>& rects);

    // The pixels of pixmaps of those sizes, in one piece of memory that the
    // images share; empty on failure.
    static QList<QImage> readPixmaps(xcb_connection_t* connection, const QList<quint32>& pixmaps, const QList<QSize>& sizes);

    // The server paints the window with the pixmap wherever it shows, the
    // moment it is mapped, before the window's owner has drawn anything.
    static bool setWindowBackground(xcb_connection_t* connection, quint32 window, quint32 pixmap);

    static void freePixmaps(xcb_connection_t* connection, const QList<quint32>& pixmaps);

    // Waits until the server has handled every request sent so far.
    static void sync(xcb_connection_t* connection);
};

} // namespace tarvel
