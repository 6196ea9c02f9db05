#include "GrappleTool.h"

#include "model/Line.h"
#include "platform/ModifierState.h"
#include "system/Cursors.h"

namespace tarvel {

GrappleTool::GrappleTool(const QVariantMap& dictionary)
    : Tool(dictionary)
    , m_vertical(booleanNumberForKey(dictionary, verticalKey(), true))
{
}

QString GrappleTool::verticalKey()
{
    return QStringLiteral("vertical");
}

void GrappleTool::setVertical(bool vertical)
{
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    emit verticalChanged(m_vertical);
}

bool GrappleTool::calculatedIsVertical() const
{
    return m_vertical != isOptionKeyDown();
}

void GrappleTool::writeToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(verticalKey(), m_vertical);
}

std::optional<QCursor> GrappleTool::cursor() const
{
    return calculatedIsVertical() ? Cursors::grappleVerticalCursor() : Cursors::grappleHorizontalCursor();
}

QString GrappleTool::name() const
{
    return QStringLiteral("grapple");
}

char16_t GrappleTool::shortcutKey() const
{
    return u'g';
}

bool GrappleTool::canSelectCanvasObject(const CanvasObject* object) const
{
    return dynamic_cast<const Line*>(object) != nullptr;
}

bool GrappleTool::mouseDownWithEvent(QMouseEvent*)
{
    return true;
}

} // namespace tarvel
