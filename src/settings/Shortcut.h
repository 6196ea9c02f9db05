#pragma once

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>

namespace tarvel {

// A keyboard combination: a virtual key code (the hardware key, independent
// of the layout, in the numbering of the Mac keyboard) and modifier flags.
// Shortcuts are immutable values; a setting that may hold none uses
// std::optional<Shortcut>.
class Shortcut final {
public:
    static constexpr quint16 NoKeyCode = 0xFFFF;
    static constexpr quint64 ShiftKeyMask = 0x20000;
    static constexpr quint64 ControlKeyMask = 0x40000;
    static constexpr quint64 OptionKeyMask = 0x80000;
    static constexpr quint64 CommandKeyMask = 0x100000;

    Shortcut(quint16 keyCode, quint64 modifierFlags);
    static Shortcut shortcutWithWithKeyCode(quint16 keyCode, quint64 modifierFlags);

    // Parses the stored form "key,<modifiers>,<hex key code>". Text with
    // fewer than three comma-separated parts gives key code 0 without
    // modifiers; a key code that is not hexadecimal gives key code 0.
    static Shortcut shortcutWithPreferencesString(const QString& preferencesString);

    // The shared shortcut that stands for no shortcut: no key, no modifiers.
    static const Shortcut& emptyShortcut();
    bool isEmpty() const { return *this == emptyShortcut(); }

    quint16 keyCode() const { return m_keyCode; }
    quint64 modifierFlags() const { return m_modifierFlags; }

    // The key code with one bit per modifier above it; also the hash and the
    // identifier under which the hot key is registered.
    quint64 shortcutID() const;

    // For example "key,^$,0015" for key code 0x15 with control and shift.
    QString preferencesString() const;

    // For example "⌃⇧4": the modifier characters, then the key's name.
    QString displayString() const;

    // "⌃⌥⇧⌘" for the flags set, in that order.
    static QString stringForModifierFlags(quint64 modifierFlags);
    // The key's name from the fixed table, else what the current keyboard
    // layout prints on it (upper-cased, in brackets for keypad keys); null
    // when the layout has nothing for the key.
    static QString stringForKeyCode(quint16 keyCode);

    bool isEqual(const Shortcut& other) const { return *this == other; }
    quint64 hash() const { return shortcutID(); }
    friend bool operator==(const Shortcut& left, const Shortcut& right)
    {
        return left.m_keyCode == right.m_keyCode && left.m_modifierFlags == right.m_modifierFlags;
    }

private:
    quint16 m_keyCode;
    quint64 m_modifierFlags;
};

inline size_t qHash(const Shortcut& shortcut, size_t seed = 0)
{
    return ::qHash(shortcut.shortcutID(), seed);
}

} // namespace tarvel

template <>
struct std::hash<tarvel::Shortcut> {
    size_t operator()(const tarvel::Shortcut& shortcut) const noexcept
    {
        return std::hash<quint64>()(shortcut.shortcutID());
    }
};
