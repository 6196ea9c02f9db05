/*
 * Converts points and rectangles between three coordinate systems and finds and describes screens.
 * Qt's virtual desktop is moved so that the primary screen's top-left corner is the origin, which
 * gives the global system; a vertical flip then gives a system with y rising from the primary
 * screen's bottom edge. Everything rests on the primary screen being first in screens(), as it
 * supplies both the origin and the flip height. Searches by point or rectangle work on global
 * frames. Positions are worked out from the current screens on each call, so results from before a
 * screen change should not be mixed with later ones.
 */
#include "ScreenGeometry.h"

#include "DisplayInformation.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace tarvel {
namespace {

QScreen* primaryScreen()
{
    const QList<QScreen*> all = ScreenGeometry::screens();
    return all.isEmpty() ? nullptr : all.first();
}

// Whether the segment [start, start + length) meets [areaStart, areaEnd); a
// segment of no length meets the area where its one coordinate lies in it.
bool segmentMeetsArea(qreal start, qreal length, qreal areaStart, qreal areaEnd)
{
    // Both comparisons are strict, so segments that only touch do not meet: with an area from 0 to
    // 1920, a window starting at 1920 belongs to the next screen alone.
    if (length > 0)
        return start < areaEnd && start + length > areaStart;
    return start >= areaStart && start < areaEnd;
}

qreal overlapLength(qreal start, qreal end, qreal areaStart, qreal areaEnd)
{
    // Segments that lie apart give a negative difference, which is clamped to 0.
    return std::max<qreal>(0, std::min(end, areaEnd) - std::max(start, areaStart));
}

QString shortestNumber(qreal value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QList<QScreen*> ScreenGeometry::screens()
{
    if (!qGuiApp)
        return {};
    return orderedWithPrimaryFirst(QGuiApplication::screens(), QGuiApplication::primaryScreen());
}

QList<QScreen*> ScreenGeometry::orderedWithPrimaryFirst(QList<QScreen*> screens, QScreen* primary)
{
    // A primary that is null or not in the list gives -1 and leaves the order alone. The move
    // keeps the other screens in their relative order.
    const qsizetype index = screens.indexOf(primary);
    if (index > 0)
        screens.move(index, 0);
    return screens;
}

qreal ScreenGeometry::referenceHeight()
{
    // Only the height is needed, since the primary screen's top is at 0 in global coordinates.
    // Without a screen the height is 0 and a conversion merely negates y.
    QScreen* primary = primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

QPointF ScreenGeometry::convertPointFromGlobal(QPointF point)
{
    return convertPointFromGlobal(point, referenceHeight());
}

QPointF ScreenGeometry::convertPointToGlobal(QPointF point)
{
    return convertPointToGlobal(point, referenceHeight());
}

QRectF ScreenGeometry::convertRectFromGlobal(const QRectF& rect)
{
    return convertRectFromGlobal(rect, referenceHeight());
}

QRectF ScreenGeometry::convertRectToGlobal(const QRectF& rect)
{
    return convertRectToGlobal(rect, referenceHeight());
}

QPointF ScreenGeometry::convertPointFromGlobal(QPointF point, qreal referenceHeight)
{
    // The flip is its own inverse, so both directions use one formula: with a height of 1080, y
    // 100 becomes 980 and 980 becomes 100 again.
    return { point.x(), referenceHeight - point.y() };
}

QPointF ScreenGeometry::convertPointToGlobal(QPointF point, qreal referenceHeight)
{
    return { point.x(), referenceHeight - point.y() };
}

QRectF ScreenGeometry::convertRectFromGlobal(const QRectF& rect, qreal referenceHeight)
{
    // The flip swaps top and bottom, so the new y comes from the old bottom edge: at height 1080,
    // a rectangle with y 100 and height 200 gets y 1080 - 300 = 780.
    const qreal maximumY = std::max(rect.top(), rect.bottom());
    return { rect.x(), referenceHeight - maximumY, rect.width(), rect.height() };
}

QRectF ScreenGeometry::convertRectToGlobal(const QRectF& rect, qreal referenceHeight)
{
    // Undoes the example above: 1080 - (780 + 200) gives y 100 again.
    return { rect.x(), referenceHeight - (rect.y() + rect.height()), rect.width(), rect.height() };
}

QPointF ScreenGeometry::virtualDesktopOrigin()
{
    QScreen* primary = primaryScreen();
    return primary ? QPointF(primary->geometry().topLeft()) : QPointF();
}

QPointF ScreenGeometry::convertPointFromVirtualDesktop(QPointF point)
{
    // With the primary screen at (1920, 0), the desktop point (2000, 50) becomes (80, 50), and
    // points on a screen to its left get a negative x.
    return point - virtualDesktopOrigin();
}

QPointF ScreenGeometry::convertPointToVirtualDesktop(QPointF point)
{
    return point + virtualDesktopOrigin();
}

QRectF ScreenGeometry::convertRectFromVirtualDesktop(const QRectF& rect)
{
    return rect.translated(-virtualDesktopOrigin());
}

QRectF ScreenGeometry::convertRectToVirtualDesktop(const QRectF& rect)
{
    return rect.translated(virtualDesktopOrigin());
}

QList<QScreen*> ScreenGeometry::screensWithGlobalPoint(QPointF point)
{
    QList<QScreen*> result;
    for (QScreen* screen : screens()) {
        // An empty rectangle at the point reuses the rectangle test. A point on the edge shared by
        // two adjoining screens counts for the right or lower one; overlapping screens can both be
        // returned.
        if (rectIntersectsArea(QRectF(point, QSizeF(0, 0)), globalFrame(screen)))
            result.append(screen);
    }
    return result;
}

QList<QScreen*> ScreenGeometry::screensWithGlobalRect(const QRectF& rect)
{
    QList<QScreen*> result;
    for (QScreen* screen : screens()) {
        if (rectIntersectsArea(rect, globalFrame(screen)))
            result.append(screen);
    }
    return result;
}

QScreen* ScreenGeometry::screenWithGlobalRect(const QRectF& rect)
{
    const QList<QScreen*> candidates = screensWithGlobalRect(rect);
    if (candidates.size() < 2)
        return candidates.isEmpty() ? nullptr : candidates.last();
    const QRectF normalized = rect.normalized();
    QScreen* choice = nullptr;
    // Starting below zero lets a rectangle without area, whose overlap is 0 everywhere, still pick
    // a screen. The strict comparison below keeps the earlier candidate on a tie, which favours
    // the primary screen.
    qreal bestArea = -1;
    for (QScreen* screen : candidates) {
        const QRectF frame = globalFrame(screen);
        const qreal width = overlapLength(normalized.left(), normalized.right(), frame.left(), frame.right());
        const qreal height = overlapLength(normalized.top(), normalized.bottom(), frame.top(), frame.bottom());
        const qreal area = std::abs(width * height);
        if (area > bestArea) {
            bestArea = area;
            choice = screen;
        }
    }
    return choice;
}

QScreen* ScreenGeometry::screenWithCGDirectDisplayID(quint32 displayID)
{
    // Later screens win on a shared identifier, as in a map filled in order.
    QScreen* found = nullptr;
    // An argument of 0 finds nothing, because CGDirectDisplayID() gives each existing screen a
    // nonzero identifier.
    for (QScreen* screen : screens()) {
        if (CGDirectDisplayID(screen) == displayID)
            found = screen;
    }
    return found;
}

quint32 ScreenGeometry::CGDirectDisplayID(const QScreen* screen)
{
    if (!screen)
        return 0;
    // An identifier of 0 from the window system counts as unknown and falls back to the name's
    // hash, which stays the same between runs as long as the screen keeps its name.
    if (const std::optional<quint32> displayID = DisplayInformation::forCurrentPlatform().displayID(screen); displayID && *displayID != 0)
        return *displayID;
    return displayIDForScreenName(screen->name());
}

QRectF ScreenGeometry::globalFrame(const QScreen* screen)
{
    if (!screen)
        return {};
    return convertRectFromVirtualDesktop(QRectF(screen->geometry()));
}

QString ScreenGeometry::name(const QScreen* screen)
{
    if (!screen)
        return {};
    const QByteArray profile = DisplayInformation::forCurrentPlatform().iccProfile(screen);
    const QString colorSpaceName = profile.isEmpty() ? QString() : QColorSpace::fromIccProfile(profile).description();
    return nameForScreen(screen->devicePixelRatio(), QSizeF(screen->geometry().size()), colorSpaceName);
}

QString ScreenGeometry::nameForScreen(qreal scaleFactor, QSizeF size, const QString& colorSpaceName)
{
    QString name;
    // "Retina" only tells translators which meaning is wanted and is not shown. Untranslated, a
    // 1280 by 720 screen at scale 2 without a colour space reads "HiDPI – 1280×720".
    if (scaleFactor > 1)
        name += QCoreApplication::translate("ScreenGeometry", "HiDPI", "Retina") + QStringLiteral(" \u2013 ");
    name += shortestNumber(size.width()) + QChar(0x00D7) + shortestNumber(size.height());
    if (!colorSpaceName.isEmpty())
        name += QStringLiteral(" \u2013 ") + colorSpaceName;
    return name;
}

quint32 ScreenGeometry::displayIDForScreenName(const QString& screenName)
{
    // A 32-bit FNV-1a hash over the UTF-8 bytes, relying on unsigned wraparound. Changing the
    // constants or the order of the two steps would change the identifier of each screen known
    // only by name.
    quint32 hash = 2166136261u;
    for (const char byte : screenName.toUtf8()) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be sign-extended
        // and alter the upper bits as well.
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    // Zero stands for "no display" wherever identifiers are stored.
    return hash != 0 ? hash : 1;
}

bool ScreenGeometry::rectIntersectsArea(const QRectF& rect, const QRectF& area)
{
    // Normalizing first lets a rectangle with negative width or height be tested like any other.
    // The area is taken as it is and must not have negative sizes.
    const QRectF normalized = rect.normalized();
    return segmentMeetsArea(normalized.x(), normalized.width(), area.left(), area.left() + area.width())
        && segmentMeetsArea(normalized.y(), normalized.height(), area.top(), area.top() + area.height());
}

} // namespace tarvel
