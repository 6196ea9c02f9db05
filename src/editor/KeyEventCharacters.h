#pragma once

#include <Qt>

class QKeyEvent;

namespace tarvel {

// Reads key events the way the canvas window's commands are written: the
// first character of the key as typed with Shift but without the other
// modifiers ("}" for Ctrl-Shift-], "d" for Ctrl-D), and the modifier set
// restricted to Shift, Control, Option and Command.
class KeyEventCharacters final {
public:
    KeyEventCharacters() = delete;

    static constexpr char16_t upArrow = 0xF700;
    static constexpr char16_t downArrow = 0xF701;
    static constexpr char16_t leftArrow = 0xF702;
    static constexpr char16_t rightArrow = 0xF703;
    static constexpr char16_t backspace = 0x0008;
    static constexpr char16_t deleteCharacter = 0x007F;
    static constexpr char16_t escape = 0x001B;

    static bool isArrow(char16_t character);

    // 0 when the key has no character (a modifier key alone, say).
    static char16_t characterIgnoringModifiers(const QKeyEvent* event);
    static char16_t characterForKey(int key, Qt::KeyboardModifiers modifiers);

    // Shift, Ctrl (Command), Alt (Option) and Meta (Control); the keypad and
    // group-switch flags are dropped.
    static Qt::KeyboardModifiers modifierSet(const QKeyEvent* event);
    static Qt::KeyboardModifiers modifierSet(Qt::KeyboardModifiers modifiers);
};

} // namespace tarvel
