/*
 * Checks a key code with modifier flags in its four forms: the text saved in preferences, the
 * parser for that text, the number used as identifier and hash, and the text shown to the user.
 * The first three depend only on the shortcut itself. Shown key names can also come from the
 * current keyboard layout, a process-wide object that the last test replaces and hands back.
 */
#include "settings/Shortcut.h"

#include "platform/KeyboardLayout.h"

#include <gtest/gtest.h>

#include <QSet>
#include <unordered_set>

namespace tarvel {
namespace {

// All four have the 64-bit type of the flags, so tables and braced lists take them without
// narrowing.
constexpr quint64 Shift = Shortcut::ShiftKeyMask;
constexpr quint64 Control = Shortcut::ControlKeyMask;
constexpr quint64 Option = Shortcut::OptionKeyMask;
constexpr quint64 Command = Shortcut::CommandKeyMask;

// The marks come in a fixed order, Control ^, Option ~, Shift $, Command @, however the flags were
// combined. The key code follows as four lowercase hex digits: 49 is 0x31 and is written 0031. An
// underscore stands for flags that are exactly zero.
TEST(Shortcut, StoredForm)
{
    const struct {
        quint16 keyCode;
        quint64 flags;
        const char* expected;
    } cases[] = {
        { 0x15, Control | Shift, "key,^$,0015" },
        { 0x15, Command, "key,@,0015" },
        { 49, 0, "key,_,0031" },
        { 0xFFFF, 0, "key,_,ffff" },
        { 0xABC, Control | Option | Shift | Command, "key,^~$@,0abc" },
        // Flags without any of the four modifiers are neither "_" nor a mark.
        { 1, 0x1, "key,,0001" },
    };
    for (const auto& entry : cases) {
        const Shortcut shortcut(entry.keyCode, entry.flags);
        EXPECT_EQ(shortcut.preferencesString(), entry.expected);
    }
    EXPECT_EQ(Shortcut::emptyShortcut().preferencesString(), "key,_,ffff");
}

// The first part is ignored, marks may come in any order and unknown characters among them are
// skipped. At most four hex digits count, so 12345 gives 0x1234, and further parts are ignored. A
// bad key code gives 0 but keeps the modifiers, while a missing third part gives 0 for both, even
// after ^. Empty text is thus key code 0, not the empty shortcut with 0xFFFF.
TEST(Shortcut, ParsesTheStoredForm)
{
    const struct {
        const char* text;
        quint16 keyCode;
        quint64 flags;
    } cases[] = {
        { "key,^$,0015", 0x15, Control | Shift },
        { "key,@^,0031", 49, Control | Command },
        { "key,$~@^,0031", 49, Control | Option | Shift | Command },
        { "key,_,ffff", 0xFFFF, 0 },
        { "anything,x^y,7e", 0x7E, Control },
        { "key,^", 0, 0 },
        { "", 0, 0 },
        { "key,@,zz", 0, Command },
        { "key,@,", 0, Command },
        { "key,,12345", 0x1234, 0 },
        { "key,_, 31", 0x31, 0 },
        { "key,_,0031,extra", 0x31, 0 },
        { "key,_,1f,", 0x1F, 0 },
    };
    for (const auto& entry : cases) {
        const Shortcut shortcut = Shortcut::shortcutWithPreferencesString(entry.text);
        EXPECT_EQ(shortcut.keyCode(), entry.keyCode) << entry.text;
        EXPECT_EQ(shortcut.modifierFlags(), entry.flags) << entry.text;
    }
}

TEST(Shortcut, StoredFormRoundTrips)
{
    // Only the four modifiers are used here, because the text has no mark for other flag bits and
    // they would be lost.
    for (quint16 keyCode : { 0, 0x15, 49, 122, 0x7F, 0xFFFF }) {
        for (quint64 flags : { quint64(0), Control, Option | Shift, Control | Option | Shift | Command }) {
            const Shortcut shortcut(keyCode, flags);
            EXPECT_EQ(Shortcut::shortcutWithPreferencesString(shortcut.preferencesString()), shortcut);
        }
    }
}

// The low 16 bits are the key code. Above them Control adds 1, Command 2, Shift 4 and Option 8, so
// Control and Shift with key 21 (0x15) give 0x50015. Other bits, such as 0x1, are left out.
TEST(Shortcut, IdentifierEqualityAndHash)
{
    const struct {
        quint16 keyCode;
        quint64 flags;
        quint64 identifier;
    } cases[] = {
        { 21, Control | Shift, 0x50015 },
        { 21, Control, 0x10015 },
        { 21, Command, 0x20015 },
        { 21, Shift, 0x40015 },
        { 21, Option, 0x80015 },
        { 0xFFFF, 0, 0xFFFF },
        { 3, Control | Option | Shift | Command | 0x1, 0xF0003 },
    };
    for (const auto& entry : cases) {
        const Shortcut shortcut(entry.keyCode, entry.flags);
        EXPECT_EQ(shortcut.shortcutID(), entry.identifier);
        // Shortcuts that differ only in other flag bits share a hash and are still unequal. Hashed
        // sets allow that; equal shortcuts with different hashes would break them.
        EXPECT_EQ(shortcut.hash(), entry.identifier);
    }

    const Shortcut first(21, Control | Shift);
    const Shortcut second = Shortcut::shortcutWithWithKeyCode(21, Control | Shift);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(first.isEqual(second));
    EXPECT_EQ(qHash(first), qHash(second));
    EXPECT_EQ(std::hash<Shortcut>()(first), std::hash<Shortcut>()(second));
    // All flag bits count for equality, not only the four modifiers.
    EXPECT_NE(first, Shortcut(21, Control | Shift | 0x100));
    EXPECT_NE(first, Shortcut(22, Control | Shift));
    EXPECT_NE(first, Shortcut(21, Control));

    // Both parts count: no key code and no flags.
    EXPECT_TRUE(Shortcut(0xFFFF, 0).isEmpty());
    EXPECT_FALSE(Shortcut(0xFFFF, Command).isEmpty());
    // The same object is returned each time, not a new one for each call.
    EXPECT_EQ(&Shortcut::emptyShortcut(), &Shortcut::emptyShortcut());

    // first and second are equal and fall together, leaving two entries. This set uses std::hash,
    // the QSet below qHash.
    std::unordered_set<Shortcut> set { first, second, Shortcut(21, Control) };
    EXPECT_EQ(set.size(), 2u);
    QSet<Shortcut> qset { first, second };
    EXPECT_EQ(qset.size(), 1);
}

// Modifiers come in the order Control, Option, Shift, Command, so Command | Shift still shows
// Shift first. Keypad characters stand in brackets, which tells [5] from the 5 of the main keys.
TEST(Shortcut, DisplayText)
{
    // The tests run offscreen, where the fixed US layout answers.
    const struct {
        quint16 keyCode;
        quint64 flags;
        const char16_t* expected;
    } cases[] = {
        { 49, Command | Shift, u"\u21E7\u2318Space" },
        { 122, Control, u"\u2303F1" },
        { 0x15, Control | Shift, u"\u2303\u21E74" },
        { 0x00, Command, u"\u2318A" },
        { 0x2F, Option, u"\u2325." },
        { 0x57, Command, u"\u2318[5]" },
        { 0x52, 0, u"[0]" },
        { 0x43, Shift, u"\u21E7[*]" },
        { 36, 0, u"\u21A9" },
        { 53, 0, u"\u238B" },
        { 71, 0, u"\u2327" },
        { 76, 0, u"\u2305" },
        { 114, 0, u"?" },
        { 126, Control | Option | Shift | Command, u"\u2303\u2325\u21E7\u2318\u2191" },
        // Keys the layout prints nothing on show only the modifiers.
        { 0x37, Command, u"\u2318" },
        { 0xFFFF, 0, u"" },
    };
    for (const auto& entry : cases) {
        const Shortcut shortcut(entry.keyCode, entry.flags);
        EXPECT_EQ(shortcut.displayString(), QString::fromUtf16(entry.expected)) << entry.keyCode;
    }
    // Null means that the key has no name, whereas no modifiers give an empty text.
    EXPECT_TRUE(Shortcut::stringForKeyCode(0x37).isNull());
    EXPECT_EQ(Shortcut::stringForModifierFlags(0), "");
}

TEST(Shortcut, KeyNamesComeFromTheCurrentLayout)
{
    // Answers for five keys only. The null string for the others acts as a layout that prints
    // nothing there.
    struct German final : KeyboardLayout {
        QString stringForKeyCode(quint16 keyCode) const override
        {
            switch (keyCode) {
            case 0x10:
                return "z";
            case 0x1B:
                return QString::fromUtf16(u"\u00DF");
            case 0x29:
                return QString::fromUtf16(u"\u00F6x");
            case 0x41:
                return ",";
            case 0x00:
                return QString::fromUtf16(u"\U0001F600");
            default:
                return {};
            }
        }
    };
    KeyboardLayout::setCurrentForTesting(std::make_shared<German>());
    EXPECT_EQ(Shortcut::stringForKeyCode(0x10), "Z");
    // Upper case can be longer than the original: the sharp s becomes two letters, and both are
    // kept.
    EXPECT_EQ(Shortcut::stringForKeyCode(0x1B), "SS");
    // The layout answers with two characters; only the first is used, in upper case.
    EXPECT_EQ(Shortcut::stringForKeyCode(0x29), QString::fromUtf16(u"\u00D6"));
    // The brackets depend on the key being on the keypad, not on the character it prints.
    EXPECT_EQ(Shortcut::stringForKeyCode(0x41), "[,]");
    // This character takes two UTF-16 units. Cutting after the first unit would leave half of it,
    // so the cut must go by whole characters.
    EXPECT_EQ(Shortcut::stringForKeyCode(0x00), QString::fromUtf16(u"\U0001F600"));
    // Names of the table do not depend on the layout.
    EXPECT_EQ(Shortcut::stringForKeyCode(49), "Space");
    // The keypad 5 gets its name from the layout, and this one has none for it.
    EXPECT_TRUE(Shortcut::stringForKeyCode(0x57).isNull());
    EXPECT_EQ(Shortcut(0x57, Command).displayString(), QString::fromUtf16(u"\u2318"));
    // The layout is shared by the whole program, so later tests would otherwise get these names.
    KeyboardLayout::setCurrentForTesting(nullptr);
}

} // namespace
} // namespace tarvel
