#include "RectangleTool.h"

#include "model/Rectangle.h"

namespace tarvel {

std::optional<QCursor> RectangleTool::cursor() const
{
    return QCursor(Qt::CrossCursor);
}

QString RectangleTool::name() const
{
    return QStringLiteral("rectangle");
}

char16_t RectangleTool::shortcutKey() const
{
    return u'r';
}

bool RectangleTool::canSelectCanvasObject(const CanvasObject* object) const
{
    return dynamic_cast<const Rectangle*>(object) != nullptr;
}

bool RectangleTool::mouseDownWithEvent(QMouseEvent*)
{
    // The new rectangle's view follows the gesture, not the tool.
    return false;
}

} // namespace tarvel
