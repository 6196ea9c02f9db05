/*
 * Checks the path from a virtual key code to the text it prints and to the evdev and X11 codes of
 * the same physical key. The layout tests compare printed characters, first for the fixed US
 * layout and then through the replaceable current layout. The table tests pin known keys by hand,
 * then walk the code range to show that the mapping can be reversed. The current layout is shared
 * state, so the test that replaces it also puts it back.
 */
#include "platform/KeyCodeTable.h"
#include "platform/KeyboardLayout.h"
#include "platform/USKeyboardLayout.h"
#include "platform/X11KeyboardLayout.h"

#include <gtest/gtest.h>

#include <set>

namespace tarvel {
namespace {

TEST(USKeyboardLayout, PrintsTheUSCharacterOfEveryKey)
{
    const struct {
        quint16 keyCode;
        const char* expected;
    } cases[] = {
        { 0x00, "a" }, { 0x01, "s" }, { 0x02, "d" }, { 0x03, "f" }, { 0x04, "h" }, { 0x05, "g" },
        { 0x06, "z" }, { 0x07, "x" }, { 0x08, "c" }, { 0x09, "v" }, { 0x0B, "b" }, { 0x0C, "q" },
        { 0x0D, "w" }, { 0x0E, "e" }, { 0x0F, "r" }, { 0x10, "y" }, { 0x11, "t" }, { 0x1F, "o" },
        { 0x20, "u" }, { 0x22, "i" }, { 0x23, "p" }, { 0x25, "l" }, { 0x26, "j" }, { 0x28, "k" },
        { 0x2D, "n" }, { 0x2E, "m" },
        { 0x12, "1" }, { 0x13, "2" }, { 0x14, "3" }, { 0x15, "4" }, { 0x17, "5" }, { 0x16, "6" },
        { 0x1A, "7" }, { 0x1C, "8" }, { 0x19, "9" }, { 0x1D, "0" },
        { 0x1B, "-" }, { 0x18, "=" }, { 0x21, "[" }, { 0x1E, "]" }, { 0x2A, "\\" }, { 0x29, ";" },
        { 0x27, "'" }, { 0x2B, "," }, { 0x2F, "." }, { 0x2C, "/" }, { 0x32, "`" }, { 0x0A, "<" },
        { 0x31, " " },
        { 0x52, "0" }, { 0x53, "1" }, { 0x54, "2" }, { 0x55, "3" }, { 0x56, "4" }, { 0x57, "5" },
        { 0x58, "6" }, { 0x59, "7" }, { 0x5B, "8" }, { 0x5C, "9" }, { 0x41, "." }, { 0x43, "*" },
        { 0x45, "+" }, { 0x4B, "/" }, { 0x4E, "-" }, { 0x51, "=" },
    };
    USKeyboardLayout layout;
    // Collects the codes of the table so that the sweep below can tell printing keys from the
    // rest.
    std::set<quint16> printing;
    for (const auto& entry : cases) {
        EXPECT_EQ(layout.stringForKeyCode(entry.keyCode), QString(entry.expected)) << entry.keyCode;
        printing.insert(entry.keyCode);
    }
    // Every other key prints nothing: Return, Tab, modifiers, F-keys, arrows, unknown codes.
    for (int keyCode = 0; keyCode < 0x10000; ++keyCode) {
        // The sweep counts in an int because a quint16 would wrap to 0 before reaching 0x10000 and
        // never end the loop.
        if (!printing.count(quint16(keyCode))) {
            // A null string, not merely an empty one, is the answer for a key that prints nothing.
            EXPECT_TRUE(layout.stringForKeyCode(quint16(keyCode)).isNull()) << keyCode;
        }
    }
}

TEST(KeyCodeTable, MapsVirtualKeyCodesToPhysicalKeys)
{
    const struct {
        quint16 keyCode;
        int evdevCode;
    } anchors[] = {
        { 0x00, 30 }, // A
        { 0x0C, 16 }, // Q
        { 0x12, 2 }, // 1
        { 0x1D, 11 }, // 0
        { 0x24, 28 }, // Return
        { 0x30, 15 }, // Tab
        { 0x31, 57 }, // Space
        { 0x32, 41 }, // `
        { 0x33, 14 }, // backspace
        { 0x35, 1 }, // Escape
        { 0x7A, 59 }, // F1
        { 0x6F, 88 }, // F12
        { 0x69, 99 }, // F13 is Print Screen
        { 0x7B, 105 }, // left
        { 0x7E, 103 }, // up
        { 0x73, 102 }, // Home
        { 0x75, 111 }, // Delete
        { 0x57, 76 }, // keypad 5
        { 0x4C, 96 }, // keypad Enter
        { 0x47, 69 }, // Clear is Num Lock
    };
    for (const auto& anchor : anchors) {
        EXPECT_EQ(KeyCodeTable::evdevCodeForKeyCode(anchor.keyCode), anchor.evdevCode) << anchor.keyCode;
        // X keycodes are evdev codes shifted up by 8.
        EXPECT_EQ(KeyCodeTable::xKeycodeForKeyCode(anchor.keyCode), quint32(anchor.evdevCode + 8));
    }
    // Written out as 30 + 8 = 38, so that one result does not depend on the formula used in the
    // loop.
    EXPECT_EQ(KeyCodeTable::xKeycodeForKeyCode(0x00), 38u);
}

TEST(KeyCodeTable, IsOneToOneAndCoversTheKeyboard)
{
    // An insert that reports false means that two key codes share an evdev code, which would make
    // the reverse lookup ambiguous.
    std::set<int> evdevCodes;
    int mapped = 0;
    for (int keyCode = 0; keyCode < 128; ++keyCode) {
        const int evdevCode = KeyCodeTable::evdevCodeForKeyCode(quint16(keyCode));
        // A negative answer marks a code without a physical key; such codes are left out of the
        // count.
        if (evdevCode < 0)
            continue;
        ++mapped;
        EXPECT_TRUE(evdevCodes.insert(evdevCode).second) << "evdev code used twice: " << evdevCode;
        EXPECT_EQ(KeyCodeTable::keyCodeForEvdevCode(evdevCode), keyCode);
        EXPECT_EQ(KeyCodeTable::keyCodeForXKeycode(quint32(evdevCode + 8)), keyCode);
        // The core X11 protocol carries keycodes in eight bits, so a larger one could not arrive
        // in an event.
        EXPECT_LE(evdevCode + 8, 255);
    }
    // Letters, digits, punctuation, keypad, F1 to F20, arrows, editing keys, modifiers.
    EXPECT_GE(mapped, 115);
    // Keys only some PC keyboards name differently answer with the key they stand in for.
    EXPECT_EQ(KeyCodeTable::keyCodeForEvdevCode(183), 0x69); // F13
    // From here on, codes without a partner: the lookups answer NoKeyCode, -1 or 0, depending on
    // the direction. X keycode 3 lies below the offset of 8 and so has no evdev code.
    EXPECT_EQ(KeyCodeTable::keyCodeForEvdevCode(84), KeyCodeTable::NoKeyCode);
    EXPECT_EQ(KeyCodeTable::keyCodeForXKeycode(3), KeyCodeTable::NoKeyCode);
    EXPECT_EQ(KeyCodeTable::keyCodeForEvdevCode(-1), KeyCodeTable::NoKeyCode);
    EXPECT_EQ(KeyCodeTable::evdevCodeForKeyCode(0x34), -1);
    EXPECT_EQ(KeyCodeTable::evdevCodeForKeyCode(200), -1);
    EXPECT_EQ(KeyCodeTable::xKeycodeForKeyCode(0xFFFF), 0u);
}

TEST(KeyboardLayout, OffscreenChoosesTheUSLayoutAndTestsCanReplaceIt)
{
    // Without an X11 layout to create, the current layout falls back to the US one, which prints
    // "a" for code 0.
    EXPECT_EQ(X11KeyboardLayout::create(), nullptr);
    EXPECT_EQ(KeyboardLayout::current().stringForKeyCode(0x00), "a");

    struct Fixed final : KeyboardLayout {
        QString stringForKeyCode(quint16) const override { return "q"; }
    };
    KeyboardLayout::setCurrentForTesting(std::make_shared<Fixed>());
    EXPECT_EQ(KeyboardLayout::current().stringForKeyCode(0x00), "q");
    // Null drops the replacement and brings the default back; otherwise the fixed "q" would leak
    // into later tests in this process.
    KeyboardLayout::setCurrentForTesting(nullptr);
    EXPECT_EQ(KeyboardLayout::current().stringForKeyCode(0x00), "a");
}

} // namespace
} // namespace tarvel
