#pragma once

#include <QtGlobal>

namespace tarvel {

// Virtual key codes (the Mac keyboard's numbering, which shortcuts store)
// and the physical keys of a PC keyboard as evdev scan codes; an X keycode
// is the evdev code plus 8.
class KeyCodeTable final {
public:
    static constexpr quint16 NoKeyCode = 0xFFFF;
    static constexpr int XKeycodeOffset = 8;

    // The evdev code of the key, or -1 when the key has no counterpart.
    static int evdevCodeForKeyCode(quint16 keyCode);
    // The virtual key code of a physical key, or NoKeyCode.
    static quint16 keyCodeForEvdevCode(int evdevCode);

    // The same through X keycodes; 0 and NoKeyCode when there is none.
    static quint32 xKeycodeForKeyCode(quint16 keyCode);
    static quint16 keyCodeForXKeycode(quint32 xKeycode);

    static bool isKeypadKey(quint16 keyCode);
};

} // namespace tarvel
