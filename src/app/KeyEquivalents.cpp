/*
 * Looks up key events in the command table and sends the resulting action along the responder
 * chain. Presses go through actionForKeyEvent and actionForKey with the ResponderChain routing,
 * while isSpaceBarRelease asks the same table with the Window routing.
 */
#include "app/KeyEquivalents.h"

#include "editor/KeyEventCharacters.h"
#include "window/CanvasCommands.h"
#include "window/ResponderChain.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace tarvel {

QByteArray KeyEquivalents::actionForKey(char16_t character, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag counts here: Ctrl with the keypad's keys is no standard key.
    const Qt::KeyboardModifiers relevant = modifiers
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier);
    // Modifier flags outside the mask above, such as the group switch, are gone by now and cannot
    // affect the lookup.
    const CanvasCommand* command = CanvasCommands::commandForKey(character, relevant, CommandRouting::ResponderChain);
    return command ? command->name : QByteArray();
}

QByteArray KeyEquivalents::actionForKeyEvent(const QKeyEvent* event)
{
    if (!event || event->type() != QEvent::KeyPress)
        return QByteArray();
    return actionForKey(KeyEventCharacters::characterIgnoringModifiers(event), event->modifiers());
}

bool KeyEquivalents::sendKeyEquivalent(const QKeyEvent* event, QObject* receiver, QObject* sender)
{
    const QByteArray action = actionForKeyEvent(event);
    // A null action is how actionForKeyEvent reports a key without a command.
    if (action.isNull() || QGuiApplication::mouseButtons() != Qt::NoButton)
        return false;
    return ResponderChain::sendAction(action, sender, receiver);
}

bool KeyEquivalents::isSpaceBarRelease(const QKeyEvent* event)
{
    // A held key can produce releases marked as repeats; only the final one ends the hold.
    if (!event || event->type() != QEvent::KeyRelease || event->isAutoRepeat())
        return false;
    // The key of the temporary hand, whatever modifiers are held with it.
    const CanvasCommand* command = CanvasCommands::commandForKey(KeyEventCharacters::characterIgnoringModifiers(event),
        KeyEventCharacters::modifierSet(event), CommandRouting::Window);
    return command && command->name == "temporaryHand";
}

} // namespace tarvel
