#include "RectangleTool.h"

#include "ToolOwner.h"
#include "canvasview/CanvasObjectView.h"
#include "canvasview/RectangleObjectView.h"
#include "canvasview/ResizeKnobView.h"
#include "model/Canvas.h"
#include "model/Rectangle.h"

namespace tarvel {

std::optional<QCursor> RectangleTool::cursor() const
{
    return QCursor(Qt::CrossCursor);
}

const ToolDescription RectangleTool::description { "rectangle", QT_TRANSLATE_NOOP("tarvel::Tool", "Rectangle"), "ToolbarRectangle",
    QT_TRANSLATE_NOOP("tarvel::Tool", "Rectangle (R)"), u'r' };

bool RectangleTool::canSelectCanvasObject(const CanvasObject* object) const
{
    return dynamic_cast<const Rectangle*>(object) != nullptr;
}

bool RectangleTool::mouseDownWithEvent(QMouseEvent* event)
{
    // The new rectangle's view sizes it while the mouse is dragged and
    // removes it at the end if it came out without area.
    _addObjectTrackedByPress(Rectangle::rectangle(), event);
    return false;
}

bool RectangleTool::letsObjectViewTrack(const CanvasObjectView* view) const
{
    return qobject_cast<const RectangleObjectView*>(view)
        || qobject_cast<const ResizeKnobView*>(view);
}

} // namespace tarvel
