/*
 * Keeps a zoom direction that the option key inverts for the moment, and uses the result for both
 * the cursor and the one-level zoom on mouse-up.
 */
#include "ZoomTool.h"

#include "ToolOwner.h"
#include "platform/ModifierState.h"
#include "system/Cursors.h"

namespace tarvel {

ZoomTool::ZoomTool(const QVariantMap& dictionary)
    : Tool(dictionary)
    , m_zoomsIn(booleanNumberForKey(dictionary, zoomsInKey(), true))
{
}

QString ZoomTool::zoomsInKey()
{
    return QStringLiteral("zoomsIn");
}

void ZoomTool::setZoomsIn(bool zoomsIn)
{
    // No signal without a change, so a control that sets the value it was just told cannot start a
    // loop.
    if (zoomsIn == m_zoomsIn)
        return;
    m_zoomsIn = zoomsIn;
    emit zoomsInChanged(m_zoomsIn);
}

bool ZoomTool::calculatedZoomsIn() const
{
    // Unequal acts as exclusive or: stored true with the key down gives false, zooming out; stored
    // false with it down gives true.
    return m_zoomsIn != isOptionKeyDown();
}

void ZoomTool::writeToDictionary(QVariantMap& dictionary) const
{
    // Saves the stored direction, leaving out the option key's passing effect.
    dictionary.insert(zoomsInKey(), m_zoomsIn);
}

std::optional<QCursor> ZoomTool::cursor() const
{
    return calculatedZoomsIn() ? Cursors::zoomInCursor() : Cursors::zoomOutCursor();
}

const ToolDescription ZoomTool::description { "zoom", QT_TRANSLATE_NOOP("tarvel::Tool", "Zoom"), "ToolbarZoom",
    QT_TRANSLATE_NOOP("tarvel::Tool", "Zoom (Z)"), u'z' };

bool ZoomTool::canSelectCanvasObject(const CanvasObject*) const
{
    return false;
}

void ZoomTool::mouseUpWithEvent(QMouseEvent* event)
{
    if (!owner())
        return;
    owner()->zoomWithDirection(calculatedZoomsIn() ? +1 : -1, event);
}

} // namespace tarvel
