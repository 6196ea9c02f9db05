#include "MoveTool.h"

#include "ToolOwner.h"
#include "canvasview/GuideObjectView.h"
#include "canvasview/LineObjectView.h"
#include "canvasview/RectangleObjectView.h"
#include "canvasview/ResizeKnobView.h"
#include "model/Canvas.h"

namespace tarvel {

std::optional<QCursor> MoveTool::cursor() const
{
    return QCursor(Qt::ArrowCursor);
}

const ToolDescription MoveTool::description { "move", QT_TRANSLATE_NOOP("tarvel::Tool", "Move"), "ToolbarArrow",
    QT_TRANSLATE_NOOP("tarvel::Tool", "Move (V)"), u'v' };

bool MoveTool::canSelectCanvasObject(const CanvasObject* object) const
{
    return object != nullptr;
}

bool MoveTool::mouseDownWithEvent(QMouseEvent*)
{
    // Pressing on an object view lets the view select and move its object;
    // a press on the empty canvas clears the selection and is no drag the
    // tool follows.
    if (Canvas* canvas = owner() ? owner()->canvas() : nullptr)
        canvas->unselectAllObjects();
    return false;
}

bool MoveTool::letsObjectViewTrack(const CanvasObjectView* view) const
{
    return qobject_cast<const GuideObjectView*>(view)
        || qobject_cast<const LineObjectView*>(view)
        || qobject_cast<const RectangleObjectView*>(view)
        || qobject_cast<const ResizeKnobView*>(view);
}

} // namespace tarvel
