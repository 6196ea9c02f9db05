/*
 * Reduces a key event to one UTF-16 character and a filtered modifier set. The functions taking an
 * event check for null and hand its plain values to the ones that decide, and no state is kept.
 * Named keys are matched first, then letters, then other printable codes.
 */
#include "editor/KeyEventCharacters.h"

#include <QKeyEvent>

namespace tarvel {

namespace {

constexpr Qt::KeyboardModifiers commandModifiers
    = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

bool KeyEventCharacters::isArrow(char16_t character)
{
    // Relies on the four arrow constants being consecutive, 0xF700 to 0xF703.
    return character >= upArrow && character <= rightArrow;
}

char16_t KeyEventCharacters::characterIgnoringModifiers(const QKeyEvent* event)
{
    if (!event)
        return 0;
    return characterForKey(event->key(), event->modifiers());
}

char16_t KeyEventCharacters::characterForKey(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Up:
        return upArrow;
    case Qt::Key_Down:
        return downArrow;
    case Qt::Key_Left:
        return leftArrow;
    case Qt::Key_Right:
        return rightArrow;
    case Qt::Key_Backspace:
        return backspace;
    case Qt::Key_Delete:
        return deleteCharacter;
    case Qt::Key_Escape:
        return escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return u'\r';
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return u'\t';
    default:
        break;
    }
    // Qt names letters by their capital whatever the Shift key says, and
    // every other printable key by the character it types (with Shift
    // already applied by the keyboard layout).
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Only Shift counts here: Key_D gives offset 3, so u'd', or u'D' with Shift.
        const char16_t offset = char16_t(key - Qt::Key_A);
        return char16_t((modifiers & Qt::ShiftModifier) ? u'A' + offset : u'a' + offset);
    }
    // Special keys such as Key_Shift lie above 0xFFFF and end up as 0; surrogate halves are
    // refused because one alone is no character.
    if (key >= Qt::Key_Space && key <= 0xFFFF && !(key >= 0xD800 && key <= 0xDFFF))
        return char16_t(key);
    return 0;
}

Qt::KeyboardModifiers KeyEventCharacters::modifierSet(const QKeyEvent* event)
{
    return event ? modifierSet(event->modifiers()) : Qt::KeyboardModifiers();
}

Qt::KeyboardModifiers KeyEventCharacters::modifierSet(Qt::KeyboardModifiers modifiers)
{
    return modifiers & commandModifiers;
}

} // namespace tarvel
