#include "MoveTool.h"

#include "ToolOwner.h"
#include "model/Canvas.h"

namespace tarvel {

std::optional<QCursor> MoveTool::cursor() const
{
    return QCursor(Qt::ArrowCursor);
}

QString MoveTool::name() const
{
    return QStringLiteral("move");
}

char16_t MoveTool::shortcutKey() const
{
    return u'v';
}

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

} // namespace tarvel
