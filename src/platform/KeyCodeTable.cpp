#include "platform/KeyCodeTable.h"

#include <array>

namespace tarvel {

namespace {

struct KeyPair {
    quint16 keyCode;
    int evdevCode;
};

// Mac virtual key codes and the PC key in the same place. Where a PC
// keyboard has a key the Mac keyboard lacks, the key takes the code the Mac
// itself gives it (Insert is Help, Num Lock is the keypad's Clear, Print
// Screen, Scroll Lock and Pause are F13 to F15, the menu key is the
// contextual-menu key).
constexpr KeyPair Pairs[] = {
    { 0x00, 30 }, // A
    { 0x01, 31 }, // S
    { 0x02, 32 }, // D
    { 0x03, 33 }, // F
    { 0x04, 35 }, // H
    { 0x05, 34 }, // G
    { 0x06, 44 }, // Z
    { 0x07, 45 }, // X
    { 0x08, 46 }, // C
    { 0x09, 47 }, // V
    { 0x0A, 86 }, // ISO section: the extra key beside the left shift
    { 0x0B, 48 }, // B
    { 0x0C, 16 }, // Q
    { 0x0D, 17 }, // W
    { 0x0E, 18 }, // E
    { 0x0F, 19 }, // R
    { 0x10, 21 }, // Y
    { 0x11, 20 }, // T
    { 0x12, 2 }, // 1
    { 0x13, 3 }, // 2
    { 0x14, 4 }, // 3
    { 0x15, 5 }, // 4
    { 0x16, 7 }, // 6
    { 0x17, 6 }, // 5
    { 0x18, 13 }, // =
    { 0x19, 10 }, // 9
    { 0x1A, 8 }, // 7
    { 0x1B, 12 }, // -
    { 0x1C, 9 }, // 8
    { 0x1D, 11 }, // 0
    { 0x1E, 27 }, // ]
    { 0x1F, 24 }, // O
    { 0x20, 22 }, // U
    { 0x21, 26 }, // [
    { 0x22, 23 }, // I
    { 0x23, 25 }, // P
    { 0x24, 28 }, // Return
    { 0x25, 38 }, // L
    { 0x26, 36 }, // J
    { 0x27, 40 }, // '
    { 0x28, 37 }, // K
    { 0x29, 39 }, // ;
    { 0x2A, 43 }, // backslash
    { 0x2B, 51 }, // ,
    { 0x2C, 53 }, // /
    { 0x2D, 49 }, // N
    { 0x2E, 50 }, // M
    { 0x2F, 52 }, // .
    { 0x30, 15 }, // Tab
    { 0x31, 57 }, // Space
    { 0x32, 41 }, // `
    { 0x33, 14 }, // Delete (backspace)
    { 0x35, 1 }, // Escape
    { 0x36, 126 }, // right Command (right Super)
    { 0x37, 125 }, // Command (Super)
    { 0x38, 42 }, // Shift
    { 0x39, 58 }, // Caps Lock
    { 0x3A, 56 }, // Option (Alt)
    { 0x3B, 29 }, // Control
    { 0x3C, 54 }, // right Shift
    { 0x3D, 100 }, // right Option (AltGr)
    { 0x3E, 97 }, // right Control
    { 0x40, 187 }, // F17
    { 0x41, 83 }, // keypad .
    { 0x43, 55 }, // keypad *
    { 0x45, 78 }, // keypad +
    { 0x47, 69 }, // keypad Clear (Num Lock)
    { 0x48, 115 }, // volume up
    { 0x49, 114 }, // volume down
    { 0x4A, 113 }, // mute
    { 0x4B, 98 }, // keypad /
    { 0x4C, 96 }, // keypad Enter
    { 0x4E, 74 }, // keypad -
    { 0x4F, 188 }, // F18
    { 0x50, 189 }, // F19
    { 0x51, 117 }, // keypad =
    { 0x52, 82 }, // keypad 0
    { 0x53, 79 }, // keypad 1
    { 0x54, 80 }, // keypad 2
    { 0x55, 81 }, // keypad 3
    { 0x56, 75 }, // keypad 4
    { 0x57, 76 }, // keypad 5
    { 0x58, 77 }, // keypad 6
    { 0x59, 71 }, // keypad 7
    { 0x5A, 190 }, // F20
    { 0x5B, 72 }, // keypad 8
    { 0x5C, 73 }, // keypad 9
    { 0x5D, 124 }, // JIS yen
    { 0x5E, 89 }, // JIS underscore (ro)
    { 0x5F, 95 }, // JIS keypad comma
    { 0x60, 63 }, // F5
    { 0x61, 64 }, // F6
    { 0x62, 65 }, // F7
    { 0x63, 61 }, // F3
    { 0x64, 66 }, // F8
    { 0x65, 67 }, // F9
    { 0x66, 123 }, // JIS eisu
    { 0x67, 87 }, // F11
    { 0x68, 122 }, // JIS kana
    { 0x69, 99 }, // F13 (Print Screen)
    { 0x6A, 186 }, // F16
    { 0x6B, 70 }, // F14 (Scroll Lock)
    { 0x6D, 68 }, // F10
    { 0x6E, 127 }, // contextual menu (Menu)
    { 0x6F, 88 }, // F12
    { 0x71, 119 }, // F15 (Pause)
    { 0x72, 110 }, // Help (Insert)
    { 0x73, 102 }, // Home
    { 0x74, 104 }, // Page Up
    { 0x75, 111 }, // forward delete
    { 0x76, 62 }, // F4
    { 0x77, 107 }, // End
    { 0x78, 60 }, // F2
    { 0x79, 109 }, // Page Down
    { 0x7A, 59 }, // F1
    { 0x7B, 105 }, // left arrow
    { 0x7C, 106 }, // right arrow
    { 0x7D, 108 }, // down arrow
    { 0x7E, 103 }, // up arrow
};

// Keys that also exist under their own name on a few PC keyboards answer
// with the Mac code of the key they stand in for.
constexpr KeyPair ExtraPhysicalKeys[] = {
    { 0x69, 183 }, // F13
    { 0x6B, 184 }, // F14
    { 0x71, 185 }, // F15
    { 0x72, 138 }, // Help
    { 0x6E, 139 }, // Menu
};

constexpr int MaximumEvdevCode = 255 - KeyCodeTable::XKeycodeOffset;

struct Tables {
    std::array<int, 128> evdevByKeyCode {};
    std::array<quint16, MaximumEvdevCode + 1> keyCodeByEvdev {};

    constexpr Tables()
    {
        evdevByKeyCode.fill(-1);
        keyCodeByEvdev.fill(KeyCodeTable::NoKeyCode);
        for (const KeyPair& pair : ExtraPhysicalKeys)
            keyCodeByEvdev[pair.evdevCode] = pair.keyCode;
        for (const KeyPair& pair : Pairs) {
            evdevByKeyCode[pair.keyCode] = pair.evdevCode;
            keyCodeByEvdev[pair.evdevCode] = pair.keyCode;
        }
    }
};

constexpr Tables TheTables;

constexpr bool isKeypadCode(quint16 keyCode)
{
    switch (keyCode) {
    case 0x41:
    case 0x43:
    case 0x45:
    case 0x47:
    case 0x4B:
    case 0x4C:
    case 0x4E:
    case 0x51:
    case 0x52:
    case 0x53:
    case 0x54:
    case 0x55:
    case 0x56:
    case 0x57:
    case 0x58:
    case 0x59:
    case 0x5B:
    case 0x5C:
    case 0x5F:
        return true;
    default:
        return false;
    }
}

} // namespace

int KeyCodeTable::evdevCodeForKeyCode(quint16 keyCode)
{
    if (keyCode >= TheTables.evdevByKeyCode.size())
        return -1;
    return TheTables.evdevByKeyCode[keyCode];
}

quint16 KeyCodeTable::keyCodeForEvdevCode(int evdevCode)
{
    if (evdevCode < 0 || evdevCode > MaximumEvdevCode)
        return NoKeyCode;
    return TheTables.keyCodeByEvdev[evdevCode];
}

quint32 KeyCodeTable::xKeycodeForKeyCode(quint16 keyCode)
{
    const int evdevCode = evdevCodeForKeyCode(keyCode);
    return evdevCode < 0 ? 0 : quint32(evdevCode + XKeycodeOffset);
}

quint16 KeyCodeTable::keyCodeForXKeycode(quint32 xKeycode)
{
    if (xKeycode < quint32(XKeycodeOffset))
        return NoKeyCode;
    return keyCodeForEvdevCode(int(xKeycode) - XKeycodeOffset);
}

bool KeyCodeTable::isKeypadKey(quint16 keyCode)
{
    return isKeypadCode(keyCode);
}

} // namespace tarvel
