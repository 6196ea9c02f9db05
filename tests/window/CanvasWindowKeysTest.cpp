#include "ControllerTestSupport.h"

#include "tools/Toolbox.h"
#include "window/CanvasWindow.h"
#include "window/CanvasWindowKeys.h"

#include <QKeyEvent>

namespace tarvel {
namespace {

using test::ControllerFixture;

class CanvasWindowKeysTest : public ControllerFixture { };

// Key events as the window receives them, in order: what the window's key
// handling keeps from the window and what each leaves selected.
TEST_F(CanvasWindowKeysTest, TheWindowsKeysRunCommandsAndLeaveItsOwnRequestsToIt)
{
    importImage();
    const struct {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool autoRepeat;
        bool handled;
        const char* tool;
    } cases[] = {
        { QEvent::KeyPress, Qt::Key_G, Qt::NoModifier, "g", false, true, "grapple" },
        // Modifier keys reach the window too, after the tools have seen them.
        { QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, "", false, false, "grapple" },
        { QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier, "", false, false, "grapple" },
        // A letter with a modifier that names no command is passed on.
        { QEvent::KeyPress, Qt::Key_V, Qt::ShiftModifier, "V", false, false, "grapple" },
        // The space bar holds the hand until its real release.
        { QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", false, true, "hand" },
        { QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true, true, "hand" },
        { QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true, true, "hand" },
        { QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", false, true, "grapple" },
        // Only the space bar has a release of its own.
        { QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, "z", false, false, "grapple" },
        // Cancel and close are the window's.
        { QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b", false, false, "grapple" },
        { QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier, "\x17", false, false, "grapple" },
        { QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z", false, true, "zoom" },
    };
    for (const auto& entry : cases) {
        QKeyEvent event(entry.type, entry.key, entry.modifiers, entry.text, entry.autoRepeat);
        event.ignore();
        EXPECT_EQ(CanvasWindowKeys::windowKeyEvent(*controller, &event), entry.handled) << entry.key;
        EXPECT_EQ(event.isAccepted(), entry.handled && entry.type == QEvent::KeyPress) << entry.key;
        EXPECT_EQ(controller->toolbox()->selectedToolName(), QString::fromLatin1(entry.tool)) << entry.key;
    }
}

// The window hands its key events to the same handling.
TEST_F(CanvasWindowKeysTest, TheWindowsOwnKeyEventsAreRouted)
{
    importImage();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
    QCoreApplication::sendEvent(controller->canvasWindow(), &press);
    EXPECT_EQ(controller->toolbox()->selectedToolName(), QStringLiteral("line"));
}

} // namespace
} // namespace tarvel
