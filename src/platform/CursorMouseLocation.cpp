/*
 * Takes the cursor's global position and maps it into the window, so locationInWindow always has a
 * value here.
 */
#include "platform/CursorMouseLocation.h"

#include <QCursor>
#include <QWindow>

namespace tarvel {

QPointF CursorMouseLocation::globalLocation() const
{
    return QPointF(QCursor::pos());
}

std::optional<QPointF> CursorMouseLocation::locationInWindow(const QWindow& window) const
{
    return window.mapFromGlobal(globalLocation());
}

} // namespace tarvel
