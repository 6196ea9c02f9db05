#include "HandTool.h"

namespace tarvel {

std::optional<QCursor> HandTool::cursor() const
{
    return QCursor(m_active ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

QString HandTool::name() const
{
    return QStringLiteral("hand");
}

char16_t HandTool::shortcutKey() const
{
    return u'h';
}

bool HandTool::canSelectCanvasObject(const CanvasObject*) const
{
    return false;
}

bool HandTool::mouseDownWithEvent(QMouseEvent*)
{
    return true;
}

} // namespace tarvel
