#include "ObjectViewTrackingRule.h"

#include "Tool.h"
#include "Toolbox.h"
#include "canvasview/LineObjectView.h"
#include "model/Line.h"

namespace tarvel {

bool ObjectViewTrackingRule::toolboxLetsObjectViewTrack(const Toolbox& toolbox, const CanvasObjectView* view)
{
    const Tool* tool = toolbox.selectedTool();
    if (!view || !tool)
        return false;
    // A line view whose line is gone, or the grapple's preview, takes no
    // press under any tool.
    if (const auto* lineView = qobject_cast<const LineObjectView*>(view)) {
        const auto line = lineView->line();
        if (!line || line->isPreview())
            return false;
    }
    return tool->letsObjectViewTrack(view);
}

} // namespace tarvel
