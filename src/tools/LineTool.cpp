#include "LineTool.h"

#include "model/Line.h"

namespace tarvel {

std::optional<QCursor> LineTool::cursor() const
{
    return QCursor(Qt::CrossCursor);
}

QString LineTool::name() const
{
    return QStringLiteral("line");
}

char16_t LineTool::shortcutKey() const
{
    return u'l';
}

bool LineTool::canSelectCanvasObject(const CanvasObject* object) const
{
    return dynamic_cast<const Line*>(object) != nullptr;
}

bool LineTool::mouseDownWithEvent(QMouseEvent*)
{
    return true;
}

void LineTool::flagsChangedWithEvent(QKeyEvent*)
{
}

} // namespace tarvel
