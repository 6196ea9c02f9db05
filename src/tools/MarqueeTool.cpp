#include "MarqueeTool.h"

namespace tarvel {

std::optional<QCursor> MarqueeTool::cursor() const
{
    return QCursor(Qt::CrossCursor);
}

QString MarqueeTool::name() const
{
    return QStringLiteral("marquee");
}

char16_t MarqueeTool::shortcutKey() const
{
    return u'm';
}

bool MarqueeTool::canSelectCanvasObject(const CanvasObject*) const
{
    return false;
}

bool MarqueeTool::mouseDownWithEvent(QMouseEvent*)
{
    // The new marquee's view follows the gesture, not the tool.
    return false;
}

} // namespace tarvel
