/*
 * Writes a window frame as four numbers and reads it back with checks against the present screens.
 * Reading parses and limits the numbers, raises the size to the minimum, picks the screen with the
 * largest overlap and then fits the size to it. The first check that fails ends with no frame.
 */
#include "window/StoredWindowFrame.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tarvel {
namespace {

// Far beyond any desktop, and far inside what int arithmetic holds.
constexpr double coordinateLimit = 1 << 24;

qint64 overlapArea(qint64 left, qint64 top, qint64 width, qint64 height, const QRect& screen)
{
    // The ends are computed as start plus size because QRect::right() is one less. A frame at
    // 1800, 400 wide, on a screen from 0 to 1920 overlaps by 1920 - 1800 = 120.
    const qint64 overlapWidth = std::min(left + width, qint64(screen.x()) + screen.width()) - std::max(left, qint64(screen.x()));
    const qint64 overlapHeight = std::min(top + height, qint64(screen.y()) + screen.height()) - std::max(top, qint64(screen.y()));
    // Both spans are tested, since two negative ones would multiply to a positive area.
    return overlapWidth > 0 && overlapHeight > 0 ? overlapWidth * overlapHeight : 0;
}

} // namespace

QString StoredWindowFrame::text(const QRect& frame)
{
    return QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

std::optional<QRect> StoredWindowFrame::frameFromText(const QString& text, const QList<QRect>& screens, const QSize& minimumSize)
{
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    qint64 values[4] = {};
    for (int index = 0; index < 4; ++index) {
        bool ok = false;
        const double value = parts.at(index).toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        // A place far off is no place on a screen; a size far too large is
        // cut to the screen below.
        const bool isSize = index >= 2;
        if (!isSize && std::fabs(value) > coordinateLimit)
            return std::nullopt;
        values[index] = qint64(std::round(std::clamp(value, -coordinateLimit, coordinateLimit)));
    }
    const qint64 left = values[0];
    const qint64 top = values[1];
    // Raised before the overlap test, so a stored size of zero or less still counts with the
    // minimum size.
    const qint64 width = std::max(values[2], qint64(minimumSize.width()));
    const qint64 height = std::max(values[3], qint64(minimumSize.height()));

    // A frame on a screen that is gone is not restored.
    const QRect* best = nullptr;
    qint64 bestArea = 0;
    for (const QRect& screen : screens) {
        const qint64 area = overlapArea(left, top, width, height, screen);
        // On equal areas the earlier screen stays, and a frame that merely touches a screen has
        // area 0 and does not match.
        if (area > bestArea) {
            bestArea = area;
            best = &screen;
        }
    }
    if (!best)
        return std::nullopt;
    // The minimum is applied last and wins over the screen: 3000 on a 1920 wide screen becomes
    // 1920, but 2000 if that is the minimum. The position is unchanged, so part of the frame may
    // lie off the screen.
    const qint64 fittedWidth = std::max(std::min(width, qint64(best->width())), qint64(minimumSize.width()));
    const qint64 fittedHeight = std::max(std::min(height, qint64(best->height())), qint64(minimumSize.height()));
    return QRect(int(left), int(top), int(fittedWidth), int(fittedHeight));
}

} // namespace tarvel
