#include "ObjectViewTrackingRule.h"

#include "GrappleTool.h"
#include "HandTool.h"
#include "LineTool.h"
#include "MarqueeTool.h"
#include "MoveTool.h"
#include "RectangleTool.h"
#include "Toolbox.h"
#include "ZoomTool.h"
#include "canvasview/GuideObjectView.h"
#include "canvasview/LineObjectView.h"
#include "canvasview/MarqueeObjectView.h"
#include "canvasview/RectangleObjectView.h"
#include "canvasview/ResizeKnobView.h"
#include "model/Line.h"

namespace tarvel {

bool ObjectViewTrackingRule::toolboxLetsObjectViewTrack(const Toolbox& toolbox, const CanvasObjectView* view)
{
    const Tool* tool = toolbox.selectedTool();
    if (!view || !tool)
        return false;
    const Tool* moveTool = toolbox.moveTool();
    if (qobject_cast<const GuideObjectView*>(view))
        return tool == moveTool;
    if (qobject_cast<const MarqueeObjectView*>(view))
        return tool == toolbox.marqueeTool();
    if (qobject_cast<const ResizeKnobView*>(view))
        return tool != toolbox.handTool() && tool != toolbox.zoomTool();
    if (const auto* lineView = qobject_cast<const LineObjectView*>(view)) {
        // A line view whose line is gone, or the grapple's preview, takes no
        // press.
        const auto line = lineView->line();
        if (!line || line->isPreview())
            return false;
        return tool == moveTool || tool == toolbox.grappleTool() || tool == toolbox.lineTool();
    }
    if (qobject_cast<const RectangleObjectView*>(view))
        return tool == moveTool || tool == toolbox.rectangleTool();
    return false;
}

} // namespace tarvel
