/*
 * Starts a fresh marquee on each press, after removing the one already on the canvas, and leaves
 * the sizing to the marquee's own view. The tool itself keeps no state between events.
 */
#include "MarqueeTool.h"

#include "ToolOwner.h"
#include "canvasview/CanvasObjectView.h"
#include "canvasview/MarqueeObjectView.h"
#include "canvasview/ResizeKnobView.h"
#include "model/Canvas.h"
#include "model/Marquee.h"

namespace tarvel {

std::optional<QCursor> MarqueeTool::cursor() const
{
    return QCursor(Qt::CrossCursor);
}

const ToolDescription MarqueeTool::description { "marquee", QT_TRANSLATE_NOOP("tarvel::Tool", "Marquee"), "ToolbarMarquee",
    QT_TRANSLATE_NOOP("tarvel::Tool", "Marquee (M)"), u'm' };

bool MarqueeTool::canSelectCanvasObject(const CanvasObject*) const
{
    return false;
}

bool MarqueeTool::mouseDownWithEvent(QMouseEvent* event)
{
    Canvas* canvas = owner() ? owner()->canvas() : nullptr;
    // Checked before the removal below, so that a press that cannot make a new marquee does not
    // cost the user the old one.
    if (!canvas || !event)
        return false;
    // There is only ever one marquee.
    for (const auto& marquee : canvas->canvasObjectsWithGroupName(Marquee::groupName()))
        canvas->removeCanvasObject(marquee);
    // The new marquee's view follows the gesture, not the tool.
    _addObjectTrackedByPress(std::make_shared<Marquee>(), event);
    // False keeps the drags and the release from coming to this tool.
    return false;
}

bool MarqueeTool::letsObjectViewTrack(const CanvasObjectView* view) const
{
    return qobject_cast<const MarqueeObjectView*>(view)
        || qobject_cast<const ResizeKnobView*>(view);
}

} // namespace tarvel
