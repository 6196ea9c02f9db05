#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

namespace tarvel {

// What the keyboard layout prints on a key. Keys are named by their virtual
// key code in the numbering of the Mac keyboard (see KeyCodeTable).
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;

    // The text the layout prints on the key without modifiers (keypad keys as
    // with Num Lock on); null when the key prints nothing or is unknown.
    virtual QString stringForKeyCode(quint16 keyCode) const = 0;

    // The layout of the X server's keyboard when running on X11, else the
    // fixed US layout; chosen on first use after the application object is made.
    static const KeyboardLayout& current();

    // Replaces the layout current() answers; null returns to the chosen one.
    static void setCurrentForTesting(std::shared_ptr<const KeyboardLayout> layout);

protected:
    KeyboardLayout() = default;
    KeyboardLayout(const KeyboardLayout&) = default;
    KeyboardLayout& operator=(const KeyboardLayout&) = default;
};

} // namespace tarvel
