/*
 * Compares the layout read from the X server with known characters, with the fixed US layout key
 * by key, and with what KeyboardLayout::current() picks on this platform.
 */
#include "platform/KeyCodeTable.h"
#include "platform/KeyboardLayout.h"
#include "platform/USKeyboardLayout.h"
#include "platform/X11KeyboardLayout.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace tarvel {
namespace {

// The X server of the tests keeps its default keymap, the US layout.
TEST(X11KeyboardLayout, ReadsTheServersLayout)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const auto layout = X11KeyboardLayout::create();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->stringForKeyCode(0x00), "a");
    EXPECT_EQ(layout->stringForKeyCode(0x15), "4");
    EXPECT_EQ(layout->stringForKeyCode(0x57), "5");
    // Keys that type no character, and codes that are no key, give a null string and not merely an
    // empty one.
    EXPECT_TRUE(layout->stringForKeyCode(0x24).isNull());
    EXPECT_TRUE(layout->stringForKeyCode(0x7A).isNull());
    EXPECT_TRUE(layout->stringForKeyCode(0xFFFF).isNull());
}

TEST(X11KeyboardLayout, AgreesWithTheFixedUSLayoutOnEveryKey)
{
    const auto layout = X11KeyboardLayout::create();
    ASSERT_NE(layout, nullptr);
    USKeyboardLayout us;
    for (int keyCode = 0; keyCode < 128; ++keyCode) {
        // Codes without an evdev key have no X key to ask the server about.
        if (KeyCodeTable::evdevCodeForKeyCode(quint16(keyCode)) < 0)
            continue;
        EXPECT_EQ(layout->stringForKeyCode(quint16(keyCode)), us.stringForKeyCode(quint16(keyCode))) << keyCode;
    }
}

TEST(X11KeyboardLayout, IsChosenOnX11)
{
    EXPECT_EQ(KeyboardLayout::current().stringForKeyCode(0x0C), "q");
    // The fixed US layout would also answer "q", so only the type shows which layout was chosen.
    EXPECT_NE(dynamic_cast<const X11KeyboardLayout*>(&KeyboardLayout::current()), nullptr);
}

} // namespace
} // namespace tarvel
