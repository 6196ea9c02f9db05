/*
 * Checks the table of canvas commands from three sides: no key with the same modifiers stands in
 * it twice, a key looked up under a routing gives the expected command or none, and a command's
 * first key turns into the shortcut that menus show. The tests only read the table, so they need
 * no window and no order among themselves.
 */
#include "editor/KeyEventCharacters.h"
#include "window/CanvasCommands.h"

#include <gtest/gtest.h>

#include <QKeySequence>

#include <set>
#include <utility>

namespace tarvel {
namespace {

TEST(CanvasCommandsTest, EachKeyBelongsToOneCommand)
{
    // Routing is left out of the entry, so a key shared by two commands fails even when their
    // routings differ, as does a key listed twice in one command.
    std::set<std::pair<char16_t, int>> seen;
    for (const CanvasCommand& command : CanvasCommands::all()) {
        for (const KeyEquivalent& key : command.keys) {
            const auto entry = std::make_pair(key.character, int(key.modifiers));
            EXPECT_TRUE(seen.insert(entry).second) << command.name.constData() << " " << int(key.character);
        }
    }
}

TEST(CanvasCommandsTest, KeysFindTheirCommandsByRouting)
{
    // Characters are given as typed with the modifiers held: Ctrl+Shift with the Z key is looked
    // up as an upper-case Z.
    const struct {
        char16_t character;
        Qt::KeyboardModifiers modifiers;
        CommandRouting routing;
        const char* command;
    } cases[] = {
        { u'd', Qt::ControlModifier, CommandRouting::Window, "duplicate" },
        { u'}', Qt::ControlModifier | Qt::ShiftModifier, CommandRouting::Window, "loadNextLibraryItem" },
        { u'g', Qt::NoModifier, CommandRouting::Window, "tool:grapple" },
        { u'g', Qt::ShiftModifier, CommandRouting::Window, nullptr },
        { u' ', Qt::ControlModifier | Qt::AltModifier, CommandRouting::Window, "temporaryHand" },
        { KeyEventCharacters::leftArrow, Qt::ShiftModifier, CommandRouting::Window, "moveSelection" },
        { KeyEventCharacters::leftArrow, Qt::ControlModifier, CommandRouting::Window, "selectEdge" },
        { u'9', Qt::ControlModifier, CommandRouting::Window, nullptr },
        // The responder chain's keys are not the window's.
        { u'c', Qt::ControlModifier, CommandRouting::Window, nullptr },
        { u'c', Qt::ControlModifier, CommandRouting::ResponderChain, "copy" },
        { u'Z', Qt::ControlModifier | Qt::ShiftModifier, CommandRouting::ResponderChain, "redo" },
        { u'q', Qt::ControlModifier, CommandRouting::MenuShortcut, "quit" },
    };
    for (const auto& entry : cases) {
        const CanvasCommand* command = CanvasCommands::commandForKey(entry.character, entry.modifiers, entry.routing);
        // A null command and a row's nullptr both become an empty name, so those rows expect the
        // lookup to find nothing.
        EXPECT_EQ(command ? command->name : QByteArray(), QByteArray(entry.command)) << int(entry.character);
    }
}

TEST(CanvasCommandsTest, MenusShowTheFirstKeyAsTyped)
{
    const struct {
        const char* command;
        QKeySequence shown;
    } cases[] = {
        { "zoomIn", QKeySequence(Qt::CTRL | Qt::Key_Equal) },
        { "redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) },
        { "loadPreviousLibraryItem", QKeySequence(Qt::CTRL | Qt::Key_BraceLeft) },
        { "deleteSelectedObjects", QKeySequence(Qt::Key_Backspace) },
        { "deleteSelectedLibraryItem", QKeySequence(Qt::CTRL | Qt::Key_Backspace) },
        { "tool:move", QKeySequence(Qt::Key_V) },
        { "scale:2", QKeySequence(Qt::Key_2) },
        { "showGrappleHelp", QKeySequence() },
    };
    for (const auto& entry : cases) {
        const CanvasCommand* command = CanvasCommands::commandNamed(entry.command);
        ASSERT_TRUE(command) << entry.command;
        // front() needs at least one key; showGrappleHelp has none and must give an empty
        // sequence.
        const QKeySequence shown = command->keys.empty() ? QKeySequence() : command->keys.front().keySequence();
        EXPECT_EQ(shown, entry.shown) << entry.command << " " << shown.toString().toStdString();
    }
}

} // namespace
} // namespace tarvel
