/*
 * Changes the keymap and the active group of a private X server and checks that one layout object,
 * made once at the start, answers with the new characters each time. The server object starts
 * Xvfb, learns its display number and opens the connection that the layout then reads through. A
 * second test hands over connections that do not work.
 */
#include "platform/X11KeyboardLayout.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <xcb/xcb.h>
// xkb.h names a structure member "explicit", a keyword in C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace tarvel {
namespace {

// An X server of this test alone, so that changing its keyboard layout
// cannot disturb other tests that share the main one.
class PrivateXServer final {
public:
    // Any failure leaves m_connection null or in error, and isRunning() tells both from a working
    // server. The display number is complete only once its newline has been read.
    PrivateXServer()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("setxkbmap").isEmpty())
            return;
        m_server.start("Xvfb", { "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24" });
        if (!m_server.waitForStarted(10000))
            return;
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        if (!number.contains('\n'))
            return;
        m_display = ":" + QString::fromLatin1(number.trimmed());
        m_connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
    }

    ~PrivateXServer()
    {
        // The client side closes first, while the server is still there.
        if (m_connection)
            xcb_disconnect(m_connection);
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    bool isRunning() const { return m_connection && !xcb_connection_has_error(m_connection); }
    xcb_connection_t* connection() const { return m_connection; }

    bool setLayouts(const QString& layouts)
    {
        // Waits for setxkbmap to finish, so the new keymap is in place before the caller goes on.
        return QProcess::execute("setxkbmap", { "-display", m_display, "-layout", layouts }) == 0;
    }

    // Locks the given group of the core keyboard, as a layout switch does.
    bool lockGroup(quint8 group)
    {
        // The server refuses other XKB requests from a client that has not negotiated the
        // extension.
        auto extension = xcb_xkb_use_extension_reply(m_connection, xcb_xkb_use_extension(m_connection, 1, 0), nullptr);
        const bool supported = extension && extension->supported;
        free(extension);
        if (!supported)
            return false;
        // Only the group lock is touched; the zeros leave modifiers and latches as they are.
        // Groups count from zero, so with "us,de" group 1 is the German layout.
        const xcb_void_cookie_t cookie = xcb_xkb_latch_lock_state_checked(m_connection, XCB_XKB_ID_USE_CORE_KBD,
            0, 0, 1, group, 0, 0, 0);
        // Waits for the server's answer, so the switch has taken effect when this returns. A null
        // error means success, and free accepts null.
        xcb_generic_error_t* error = xcb_request_check(m_connection, cookie);
        free(error);
        return !error;
    }

private:
    QProcess m_server;
    QString m_display;
    xcb_connection_t* m_connection = nullptr;
};

TEST(X11KeyboardLayout, FollowsTheServersLayoutAndGroup)
{
    PrivateXServer server;
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(server.setLayouts("us,de"));
    // The layout borrows the server's connection. It is declared after the server and so is
    // destroyed before the connection closes.
    const auto layout = X11KeyboardLayout::createWithConnection(server.connection());
    ASSERT_NE(layout, nullptr);

    // Group 0, the US layout, is still active here, so the answers below can differ only through
    // the switch.
    EXPECT_EQ(layout->stringForKeyCode(0x10), "y");
    EXPECT_EQ(layout->stringForKeyCode(0x1B), "-");

    ASSERT_TRUE(server.lockGroup(1));
    const struct {
        quint16 keyCode;
        const char16_t* expected;
    } german[] = {
        { 0x10, u"z" }, // the Y key of the US layout
        { 0x06, u"y" },
        { 0x1B, u"\u00DF" },
        { 0x29, u"\u00F6" },
        { 0x21, u"\u00FC" },
        { 0x2C, u"-" },
        { 0x0A, u"<" },
        // Dead keys show their accent.
        { 0x32, u"^" },
        { 0x18, u"\u00B4" },
        { 0x57, u"5" },
    };
    for (const auto& entry : german)
        EXPECT_EQ(layout->stringForKeyCode(entry.keyCode), QString::fromUtf16(entry.expected)) << entry.keyCode;

    // A new keymap is seen at once, without making the layout again.
    ASSERT_TRUE(server.setLayouts("fr"));
    EXPECT_EQ(layout->stringForKeyCode(0x00), "q");
    EXPECT_EQ(layout->stringForKeyCode(0x0C), "a");
}

TEST(X11KeyboardLayout, AnswersNullForABrokenConnection)
{
    EXPECT_EQ(X11KeyboardLayout::createWithConnection(nullptr), nullptr);
    // xcb_connect returns an object even when it fails, so a check for null would not catch this
    // case. The object stays the test's own and must be disconnected although it never worked.
    xcb_connection_t* broken = xcb_connect(":65000", nullptr);
    EXPECT_EQ(X11KeyboardLayout::createWithConnection(broken), nullptr);
    xcb_disconnect(broken);
}

} // namespace
} // namespace tarvel
