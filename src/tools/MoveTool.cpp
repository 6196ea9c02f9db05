#include "MoveTool.h"

#include "ToolOwner.h"
#include "model/Canvas.h"

namespace tarvel {

std::optional<QCursor> MoveTool::cursor() const
{
    return QCursor(Qt::ArrowCursor);
}

const ToolDescription MoveTool::description { "move", QT_TRANSLATE_NOOP("tarvel::Tool", "Move"), "ToolbarArrow",
    QT_TRANSLATE_NOOP("tarvel::Tool", "Move (V)"), u'v' };

QString MoveTool::name() const
{
    return QString::fromLatin1(description.name);
}

char16_t MoveTool::shortcutKey() const
{
    return description.shortcutKey;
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
