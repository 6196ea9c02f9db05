#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QScreen;

namespace tarvel {

// One global coordinate space over all screens: points, origin at the top-left
// corner of the primary screen, y growing downward. Qt's virtual-desktop
// coordinates differ from it only by the primary screen's position.
//
// The y-up "platform screen coordinates" (origin at the primary screen's
// bottom-left corner) exist only in the four conversions below, so that
// placements described in them can be computed and tested as documented.
//
// Main thread only.
class ScreenGeometry final {
public:
    ScreenGeometry() = delete;

    // The screens in the platform's order: the primary screen first, then the
    // others in Qt's order.
    static QList<QScreen*> screens();
    static QList<QScreen*> orderedWithPrimaryFirst(QList<QScreen*> screens, QScreen* primary);

    // The height of the primary screen, read afresh; 0 without screens.
    static qreal referenceHeight();

    // Global (y down) to and from platform screen coordinates (y up), about
    // the primary screen's height. The forms with a reference height are the
    // pure arithmetic.
    static QPointF convertPointFromGlobal(QPointF point);
    static QPointF convertPointToGlobal(QPointF point);
    static QRectF convertRectFromGlobal(const QRectF& rect);
    static QRectF convertRectToGlobal(const QRectF& rect);
    static QPointF convertPointFromGlobal(QPointF point, qreal referenceHeight);
    static QPointF convertPointToGlobal(QPointF point, qreal referenceHeight);
    static QRectF convertRectFromGlobal(const QRectF& rect, qreal referenceHeight);
    static QRectF convertRectToGlobal(const QRectF& rect, qreal referenceHeight);

    // Global coordinates to and from Qt's virtual-desktop coordinates (those of
    // QWidget::move, QCursor::pos and QMouseEvent::globalPosition).
    static QPointF virtualDesktopOrigin();
    static QPointF convertPointFromVirtualDesktop(QPointF point);
    static QPointF convertPointToVirtualDesktop(QPointF point);
    static QRectF convertRectFromVirtualDesktop(const QRectF& rect);
    static QRectF convertRectToVirtualDesktop(const QRectF& rect);

    // The screens whose areas hold the point, or that the rectangle overlaps,
    // in the platform's order; empty when there is none. A screen's area holds
    // its left and top edges but not its right and bottom ones.
    static QList<QScreen*> screensWithGlobalPoint(QPointF point);
    static QList<QScreen*> screensWithGlobalRect(const QRectF& rect);
    // The one screen that shows most of the rectangle (the earlier one on a
    // tie), or null.
    static QScreen* screenWithGlobalRect(const QRectF& rect);
    // The screen of that display identifier, or null.
    static QScreen* screenWithCGDirectDisplayID(quint32 displayID);

    // A stable, non-zero 32-bit identifier of the screen's monitor.
    static quint32 CGDirectDisplayID(const QScreen* screen);
    // The screen's rectangle in global coordinates.
    static QRectF globalFrame(const QScreen* screen);
    // A readable name such as "HiDPI – 1440×900 – sRGB".
    static QString name(const QScreen* screen);

    // The name of a screen of that scale factor, size in points and colour
    // space name (may be empty).
    static QString nameForScreen(qreal scaleFactor, QSizeF size, const QString& colorSpaceName);
    // The identifier of a monitor known only by its name: 32-bit FNV-1a of
    // the name's UTF-8 bytes, never 0.
    static quint32 displayIDForScreenName(const QString& screenName);
    // Whether the rectangle overlaps the area; a rectangle of zero width or
    // height counts where its edge or point lies inside the area.
    static bool rectIntersectsArea(const QRectF& rect, const QRectF& area);
};

} // namespace tarvel
