/*
 * Gives the tools their default behaviour and the helpers they share. Name and shortcut come from
 * the virtual toolDescription(), and storing goes through writeToDictionary(), so a subclass
 * supplies data rather than repeating logic. The helpers reach the canvas and its views through
 * the owner, and all of them cope with an owner that is not set.
 */
#include "Tool.h"

#include "ToolOwner.h"
#include "canvasview/CanvasObjectView.h"
#include "canvasview/CanvasView.h"
#include "model/Canvas.h"
#include "platform/VariantNumbers.h"

#include <QMouseEvent>

#include <limits>

namespace tarvel {

Tool::Tool(const QVariantMap&)
{
}

Tool::~Tool() = default;

QVariantMap Tool::dictionaryRepresentation() const
{
    QVariantMap dictionary;
    writeToDictionary(dictionary);
    return dictionary;
}

void Tool::writeToDictionary(QVariantMap&) const
{
}

std::optional<QCursor> Tool::cursor() const
{
    return std::nullopt;
}

QString Tool::name() const
{
    const ToolDescription* description = toolDescription();
    return description ? QString::fromLatin1(description->name) : QString();
}

char16_t Tool::shortcutKey() const
{
    const ToolDescription* description = toolDescription();
    return description ? description->shortcutKey : 0;
}

bool Tool::canSelectCanvasObject(const CanvasObject*) const
{
    return false;
}

bool Tool::letsObjectViewTrack(const CanvasObjectView*) const
{
    return false;
}

void Tool::reset()
{
}

void Tool::didSelect()
{
}

void Tool::didUnselect()
{
}

void Tool::canvasWindowDidAppear()
{
}

void Tool::flagsChangedWithEvent(QKeyEvent*)
{
}

void Tool::mouseMovedWithEvent(QMouseEvent*)
{
}

void Tool::mouseExitedWithEvent(QEvent*)
{
}

bool Tool::mouseDownWithEvent(QMouseEvent*)
{
    // A tool that does not override this claims the gesture, and its drags and release then end in
    // the empty hooks below.
    return true;
}

void Tool::mouseDraggedWithEvent(QMouseEvent*)
{
}

void Tool::mouseUpWithEvent(QMouseEvent*)
{
}

bool Tool::booleanNumberForKey(const QVariantMap& dictionary, const QString& key, bool fallback)
{
    const auto found = dictionary.constFind(key);
    if (found == dictionary.constEnd())
        return fallback;
    if (found->typeId() == QMetaType::Bool)
        return found->toBool();
    // A stored 0 gives false and 0.5 gives true.
    return VariantNumbers::isNumber(*found) ? found->toDouble() != 0 : fallback;
}

QPointF Tool::_canvasPointForEvent(const QMouseEvent* event) const
{
    const CanvasView* view = owner() ? owner()->canvasView() : nullptr;
    if (!view || !event)
        return QPointF(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
    return view->canvasPointForEvent(event);
}

QPointF Tool::_windowLocationForEvent(const QMouseEvent* event) const
{
    const CanvasView* view = owner() ? owner()->canvasView() : nullptr;
    // Global coordinates still serve a caller that only subtracts two locations, as the hand tool
    // does. The event must not be null here, unlike in _canvasPointForEvent.
    if (!view)
        return event->globalPosition();
    return view->window()->mapFromGlobal(event->globalPosition());
}

void Tool::_addObjectTrackedByPress(const std::shared_ptr<CanvasObject>& object, QMouseEvent* event)
{
    Canvas* canvas = owner() ? owner()->canvas() : nullptr;
    if (!canvas || !object || !event)
        return;
    // The object has to be on the canvas before the owner is asked for its view.
    canvas->addCanvasObject(object);
    CanvasObjectView* view = owner()->viewForCanvasObject(object.get());
    if (!view) {
        canvas->removeCanvasObject(object);
        return;
    }
    view->trackWithEvent(event, true);
}

} // namespace tarvel
