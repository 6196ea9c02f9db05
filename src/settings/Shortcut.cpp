/*
 * Converts a key combination to a stored text, a display text and a single number, and reads the
 * stored text back. The stored text holds the raw key code, so a saved shortcut stays on the same
 * physical key when the layout changes, while the display name is looked up anew on each call. The
 * parser and preferencesString() must agree on the modifier characters, or saved shortcuts would
 * lose modifiers. Flag bits outside the four masks take part in comparison but are not written out
 * or shown.
 */
#include "settings/Shortcut.h"

#include "platform/KeyboardLayout.h"

#include <QStringList>

#include <array>
#include <cstdio>

namespace tarvel {

namespace {

// These bits are laid out differently from the class's key masks: 0x20000 is shift in the flags
// but command here. shortcutID() therefore has to translate each flag instead of copying them.
constexpr quint64 ControlIdentifierBit = 0x10000;
constexpr quint64 CommandIdentifierBit = 0x20000;
constexpr quint64 ShiftIdentifierBit = 0x40000;
constexpr quint64 OptionIdentifierBit = 0x80000;

const QString KeypadMark = QStringLiteral("<<<PAD>>>");

// Names of the keys whose label does not depend on the layout; keypad keys
// carry a mark instead, so that the layout's character is shown in brackets.
const std::array<QString, 128>& keyNames()
{
    static const std::array<QString, 128> names = [] {
        std::array<QString, 128> table;
        const struct {
            quint16 keyCode;
            const char16_t* name;
        } entries[] = {
            { 36, u"\u21A9" }, { 48, u"\u21E5" }, { 49, u"Space" }, { 51, u"\u232B" },
            { 53, u"\u238B" }, { 64, u"F17" }, { 71, u"\u2327" }, { 76, u"\u2305" },
            { 79, u"F18" }, { 80, u"F19" }, { 96, u"F5" }, { 97, u"F6" },
            { 98, u"F7" }, { 99, u"F3" }, { 100, u"F8" }, { 101, u"F9" },
            { 103, u"F11" }, { 105, u"F13" }, { 106, u"F16" }, { 107, u"F14" },
            { 109, u"F10" }, { 111, u"F12" }, { 113, u"F15" }, { 114, u"?" },
            { 115, u"\u2196" }, { 116, u"\u21DE" }, { 117, u"\u2326" }, { 118, u"F4" },
            { 119, u"\u2198" }, { 120, u"F2" }, { 121, u"\u21DF" }, { 122, u"F1" },
            { 123, u"\u2190" }, { 124, u"\u2192" }, { 125, u"\u2193" }, { 126, u"\u2191" },
        };
        // The codes index the array unchecked, so each must stay below 128. Slots left unset hold
        // empty strings, which send stringForKeyCode() on to the layout.
        for (const auto& entry : entries)
            table[entry.keyCode] = QString::fromUtf16(entry.name);
        for (quint16 keypadKey : { 65, 67, 69, 75, 78, 81, 82, 83, 84, 85, 86, 87, 88, 89, 91, 92 })
            table[keypadKey] = KeypadMark;
        return table;
    }();
    return names;
}

// The first character of a text, keeping a surrogate pair whole.
QString firstCharacter(const QString& text)
{
    // A character above U+FFFF takes two UTF-16 units, and left(1) would keep only half of it.
    if (text.size() >= 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        return text.left(2);
    return text.left(1);
}

} // namespace

Shortcut::Shortcut(quint16 keyCode, quint64 modifierFlags)
    : m_keyCode(keyCode)
    , m_modifierFlags(modifierFlags)
{
}

Shortcut Shortcut::shortcutWithWithKeyCode(quint16 keyCode, quint64 modifierFlags)
{
    return Shortcut(keyCode, modifierFlags);
}

Shortcut Shortcut::shortcutWithPreferencesString(const QString& preferencesString)
{
    const QStringList parts = preferencesString.split(u',');
    if (parts.size() < 3)
        return Shortcut(0, 0);

    const QString& modifiers = parts[1];
    quint64 flags = 0;
    if (modifiers.contains(u'^'))
        flags |= ControlKeyMask;
    if (modifiers.contains(u'~'))
        flags |= OptionKeyMask;
    if (modifiers.contains(u'$'))
        flags |= ShiftKeyMask;
    if (modifiers.contains(u'@'))
        flags |= CommandKeyMask;

    unsigned long keyCode = 0;
    // The width stops the scan after four characters: "0015" gives 0x15, and "ffff" gives
    // NoKeyCode, so the empty shortcut survives being stored and read back.
    if (std::sscanf(parts[2].toUtf8().constData(), "%4lx", &keyCode) != 1)
        keyCode = 0;
    return Shortcut(quint16(keyCode & 0xFFFF), flags);
}

const Shortcut& Shortcut::emptyShortcut()
{
    static const Shortcut empty(NoKeyCode, 0);
    return empty;
}

quint64 Shortcut::shortcutID() const
{
    // The key code fills the low 16 bits and the modifier bits lie above them, so they cannot
    // collide: 0x15 with control and shift gives 0x50015.
    quint64 identifier = m_keyCode;
    if (m_modifierFlags & ControlKeyMask)
        identifier |= ControlIdentifierBit;
    if (m_modifierFlags & CommandKeyMask)
        identifier |= CommandIdentifierBit;
    if (m_modifierFlags & ShiftKeyMask)
        identifier |= ShiftIdentifierBit;
    if (m_modifierFlags & OptionKeyMask)
        identifier |= OptionIdentifierBit;
    return identifier;
}

QString Shortcut::preferencesString() const
{
    QString text = QStringLiteral("key,");
    if (m_modifierFlags & ControlKeyMask)
        text += u'^';
    if (m_modifierFlags & OptionKeyMask)
        text += u'~';
    if (m_modifierFlags & ShiftKeyMask)
        text += u'$';
    if (m_modifierFlags & CommandKeyMask)
        text += u'@';
    // A placeholder that the parser ignores, as it looks only for the four modifier characters.
    if (m_modifierFlags == 0)
        text += u'_';
    text += QString::asprintf(",%04lx", static_cast<unsigned long>(m_keyCode));
    return text;
}

QString Shortcut::displayString() const
{
    return stringForModifierFlags(m_modifierFlags) + stringForKeyCode(m_keyCode);
}

QString Shortcut::stringForModifierFlags(quint64 modifierFlags)
{
    QString text;
    if (modifierFlags & ControlKeyMask)
        text += QChar(0x2303);
    if (modifierFlags & OptionKeyMask)
        text += QChar(0x2325);
    if (modifierFlags & ShiftKeyMask)
        text += QChar(0x21E7);
    if (modifierFlags & CommandKeyMask)
        text += QChar(0x2318);
    return text;
}

QString Shortcut::stringForKeyCode(quint16 keyCode)
{
    const std::array<QString, 128>& names = keyNames();
    // The range is checked before the lookup because NoKeyCode and other large codes lie outside
    // the table.
    const bool isKeypad = keyCode < names.size() && names[keyCode] == KeypadMark;
    if (keyCode < names.size() && !names[keyCode].isEmpty() && !isKeypad)
        return names[keyCode];

    const QString printed = KeyboardLayout::current().stringForKeyCode(keyCode);
    if (printed.isEmpty())
        return {};
    // Keypad key 65 becomes "[.]" when the layout prints "." on it; a longer label is cut to its
    // first character.
    const QString name = firstCharacter(printed).toUpper();
    return isKeypad ? QStringLiteral("[%1]").arg(name) : name;
}

} // namespace tarvel
