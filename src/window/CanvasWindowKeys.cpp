/*
 * Routes the canvas window's key events to commands and tools. windowKeyEvent sorts them first:
 * modifier keys go to the controller's flagsChanged, releases to keyUp, the cancel and close keys
 * back to the window, and the other presses to keyDown. Both keyDown and keyUp look the key up in
 * the command table under window routing.
 */
#include "window/CanvasWindowKeys.h"

#include "editor/CanvasEditor.h"
#include "editor/KeyEventCharacters.h"
#include "tools/Toolbox.h"
#include "window/CanvasCommands.h"
#include "window/CanvasWindowController.h"

#include <QKeyEvent>

namespace tarvel {

namespace {

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

} // namespace

bool CanvasWindowKeys::keyDown(CanvasWindowController& controller, QKeyEvent* event)
{
    if (!event)
        return false;
    const char16_t character = KeyEventCharacters::characterIgnoringModifiers(event);
    const CanvasCommand* command
        = CanvasCommands::commandForKey(character, KeyEventCharacters::modifierSet(event), CommandRouting::Window);
    if (!command || !command->handler)
        return false;
    // The handler's own answer is passed on, so a command that declines leaves the key unhandled.
    return command->handler(controller, CommandInvocation { event, character, nullptr });
}

bool CanvasWindowKeys::keyUp(CanvasWindowController& controller, QKeyEvent* event)
{
    if (!event)
        return false;
    // Only the temporary hand's key has a release of its own.
    const CanvasCommand* command = CanvasCommands::commandForKey(
        KeyEventCharacters::characterIgnoringModifiers(event), KeyEventCharacters::modifierSet(event), CommandRouting::Window);
    if (!command || command->name != "temporaryHand")
        return false;
    // X11 repeats a held key as release and press pairs; only the real
    // release ends the temporary hand.
    if (!event->isAutoRepeat())
        controller.toolbox()->endTemporaryHand();
    // A repeated release is claimed too, though it ends nothing.
    return true;
}

bool CanvasWindowKeys::windowKeyEvent(CanvasWindowController& controller, QKeyEvent* event)
{
    // Tested before the release branch, so presses and releases both report the change; false
    // still lets the window see the key.
    if (isModifierKey(event->key())) {
        controller.flagsChanged(event);
        return false;
    }
    if (event->type() == QEvent::KeyRelease)
        return keyUp(controller, event);
    // Escape and Ctrl+W are the window's own requests.
    const Qt::KeyboardModifiers modifiers = KeyEventCharacters::modifierSet(event);
    // The modifiers must match exactly: Ctrl+W stops here, while Ctrl+Shift+W goes on to the
    // command table.
    if ((event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier)
        || (event->key() == Qt::Key_W && modifiers == Qt::ControlModifier))
        return false;
    if (!keyDown(controller, event))
        return false;
    event->accept();
    return true;
}

} // namespace tarvel
