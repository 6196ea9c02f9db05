#pragma once

#include <QCursor>
#include <QPoint>
#include <QString>

namespace tarvel {

// The system's own mouse cursors, drawn from SVG artwork in the resources
// at the device pixel ratio of the screen they appear on. Each cursor is made
// once per kind and ratio and then shared.
//
// The forms without a ratio use the ratio of the screen under the pointer,
// which is where a cursor asked for now is about to show.
class Cursors final {
public:
    enum class Kind {
        Wand,
        GrappleHorizontal,
        GrappleVertical,
        ResizeNorthWestSouthEast,
        ResizeNorthEastSouthWest,
        ResizeNorthSouth,
        ResizeEastWest,
        ZoomIn,
        ZoomOut,
    };
    static constexpr int kindCount = 9;

    Cursors() = delete;

    static QCursor wandCursor();
    static QCursor grappleHorizontalCursor();
    static QCursor grappleVerticalCursor();
    static QCursor resizeNorthWestSouthEastCursor();
    static QCursor resizeNorthEastSouthWestCursor();
    static QCursor resizeNorthSouthCursor();
    static QCursor resizeEastWestCursor();
    static QCursor zoomInCursor();
    static QCursor zoomOutCursor();

    static QCursor cursor(Kind kind);
    static QCursor cursor(Kind kind, qreal devicePixelRatio);

    // The artwork's resource name, such as "CursorWand".
    static QString imageName(Kind kind);
    // The hot spot in points from the image's top-left corner.
    static QPoint hotSpot(Kind kind);
    // The artwork rendered at that ratio; a null image when it cannot be read.
    static QImage image(Kind kind, qreal devicePixelRatio);
    // The hot spot in the units the window system reads from a pixmap
    // cursor: X11 takes device pixels, other platforms take points.
    static QPoint platformHotSpot(QPoint hotSpot, qreal devicePixelRatio, bool platformUsesDevicePixels);
};

} // namespace tarvel
