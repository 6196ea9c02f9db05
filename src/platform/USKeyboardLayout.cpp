#include "platform/USKeyboardLayout.h"

#include <array>

namespace tarvel {

namespace {

// What the US layout prints on each key without modifiers (keypad keys with
// Num Lock on, as the layout labels them); keys that print nothing are absent.
// The ISO key beside the left shift prints "<" as on the PC's US layout.
struct KeyCharacter {
    quint16 keyCode;
    char16_t character;
};

constexpr KeyCharacter Characters[] = {
    { 0x00, u'a' }, { 0x01, u's' }, { 0x02, u'd' }, { 0x03, u'f' }, { 0x04, u'h' },
    { 0x05, u'g' }, { 0x06, u'z' }, { 0x07, u'x' }, { 0x08, u'c' }, { 0x09, u'v' },
    { 0x0A, u'<' }, { 0x0B, u'b' }, { 0x0C, u'q' }, { 0x0D, u'w' }, { 0x0E, u'e' },
    { 0x0F, u'r' }, { 0x10, u'y' }, { 0x11, u't' }, { 0x12, u'1' }, { 0x13, u'2' },
    { 0x14, u'3' }, { 0x15, u'4' }, { 0x16, u'6' }, { 0x17, u'5' }, { 0x18, u'=' },
    { 0x19, u'9' }, { 0x1A, u'7' }, { 0x1B, u'-' }, { 0x1C, u'8' }, { 0x1D, u'0' },
    { 0x1E, u']' }, { 0x1F, u'o' }, { 0x20, u'u' }, { 0x21, u'[' }, { 0x22, u'i' },
    { 0x23, u'p' }, { 0x25, u'l' }, { 0x26, u'j' }, { 0x27, u'\'' }, { 0x28, u'k' },
    { 0x29, u';' }, { 0x2A, u'\\' }, { 0x2B, u',' }, { 0x2C, u'/' }, { 0x2D, u'n' },
    { 0x2E, u'm' }, { 0x2F, u'.' }, { 0x31, u' ' }, { 0x32, u'`' },
    { 0x41, u'.' }, { 0x43, u'*' }, { 0x45, u'+' }, { 0x4B, u'/' }, { 0x4E, u'-' },
    { 0x51, u'=' }, { 0x52, u'0' }, { 0x53, u'1' }, { 0x54, u'2' }, { 0x55, u'3' },
    { 0x56, u'4' }, { 0x57, u'5' }, { 0x58, u'6' }, { 0x59, u'7' }, { 0x5B, u'8' },
    { 0x5C, u'9' },
};

constexpr std::array<char16_t, 128> makeTable()
{
    std::array<char16_t, 128> table {};
    for (const KeyCharacter& entry : Characters)
        table[entry.keyCode] = entry.character;
    return table;
}

constexpr std::array<char16_t, 128> Table = makeTable();

} // namespace

QString USKeyboardLayout::stringForKeyCode(quint16 keyCode) const
{
    if (keyCode >= Table.size() || Table[keyCode] == 0)
        return {};
    return QString(QChar(Table[keyCode]));
}

} // namespace tarvel
