/*
 * Types real keys on the X server and checks that a borderless canvas window, once it is active,
 * turns Escape and ctrl+w into one cancel and one close call on its delegate.
 */
#include "window/CanvasWindow.h"

#include "TestSupport.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

class CountingDelegate final : public CanvasWindowDelegate {
public:
    int cancels = 0;
    int closes = 0;
    bool windowCancelOperation(CanvasWindow*, QObject*) override
    {
        ++cancels;
        return true;
    }
    bool windowPerformClose(CanvasWindow*, QObject*) override
    {
        ++closes;
        return true;
    }
};

// Keys typed on the X server, as a user would.
bool typeKeys(const QString& keys)
{
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xdotool.isEmpty())
        return false;
    // execute blocks until xdotool has exited, so the caller still has to pump events before the
    // window reacts to the keys.
    return QProcess::execute(xdotool, { "key", "--clearmodifiers", keys }) == 0;
}

TEST(X11CanvasWindowTest, BorderlessOverlayBecomesKeyAndReceivesEscape)
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    CanvasWindow window(CanvasWindow::Style::Borderless, QRect(0, 0, 400, 300));
    window.setFloatsAboveOtherWindows(true);
    CountingDelegate delegate;
    window.setDelegate(&delegate);
    window.setContentView(new QWidget);
    window.makeKeyAndOrderFront();
    // ASSERT stops the test here, since keys typed without the focus would go to some other
    // window.
    ASSERT_TRUE(test::processEventsUntil([&] { return window.isActiveWindow(); }));

    ASSERT_TRUE(typeKeys("Escape"));
    EXPECT_TRUE(test::processEventsUntil([&] { return delegate.cancels == 1; }));
    ASSERT_TRUE(typeKeys("ctrl+w"));
    EXPECT_TRUE(test::processEventsUntil([&] { return delegate.closes == 1; }));
    // The delegate answered true and only counted the close, so the window is still shown.
    EXPECT_TRUE(window.isVisible());
}

} // namespace
} // namespace tarvel
