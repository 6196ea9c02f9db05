/*
 * Exercises the undo stack through closures that record their calls, so the order in which actions
 * run can be compared. Registering an action opens an event group at level 1; explicit groups nest
 * inside it, and closing the event group turns its contents into one step. Undo replays a step
 * backwards, and what its actions register meanwhile becomes the redo step. The group closes
 * through closeEventGroup, through undo itself or at a later turn of the event loop, and the tests
 * cover each of these ways.
 */
#include "platform/UndoManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <vector>

namespace tarvel {
namespace {

// Registers an action that logs its name and registers its opposite, the
// way document operations do, so that undo and redo can go back and forth.
void registerToggle(UndoManager& manager, std::vector<QString>& log, const QString& undoName, const QString& redoName)
{
    // The names are copied into the closure because it runs long after this call, while manager
    // and log are held by reference and must outlive it. Each run registers the swapped pair: with
    // "remove" and "add", undo logs "remove" and leaves an action that logs "add" on redo.
    manager.registerUndo([&manager, &log, undoName, redoName] {
        log.push_back(undoName);
        registerToggle(manager, log, redoName, undoName);
    });
}

TEST(UndoManager, RegistrationOpensAnEventGroupThatClosesIntoOneStep)
{
    UndoManager manager;
    std::vector<int> order;
    EXPECT_FALSE(manager.canUndo());

    manager.registerUndo([&] { order.push_back(1); });
    EXPECT_EQ(manager.groupingLevel(), 1);
    manager.registerUndo([&] { order.push_back(2); });
    manager.setActionName("Move");
    // The event group is still open here, yet it already counts as something to undo and lends its
    // name.
    EXPECT_TRUE(manager.canUndo());
    EXPECT_EQ(manager.undoActionName(), "Move");

    manager.closeEventGroup();
    EXPECT_EQ(manager.groupingLevel(), 0);
    ASSERT_TRUE(manager.undo());
    // Within a step the latest action runs first, so that each one finds the state its own change
    // left behind.
    EXPECT_EQ(order, (std::vector<int> { 2, 1 }));
    EXPECT_FALSE(manager.canUndo());
    EXPECT_FALSE(manager.undo());
}

TEST(UndoManager, UndoClosesTheOpenEventGroupFirst)
{
    UndoManager manager;
    int calls = 0;
    manager.registerUndo([&] { ++calls; });
    // No closeEventGroup comes before this: undo has to close the open group itself, or it would
    // find no finished step.
    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(manager.groupingLevel(), 0);
}

TEST(UndoManager, NestedGroupsBelongToTheEventGroupAndKeepItOpen)
{
    UndoManager manager;
    std::vector<int> order;

    manager.beginUndoGrouping();
    // The first explicit group also opens the event group around it, hence level 2 and not 1.
    EXPECT_EQ(manager.groupingLevel(), 2);
    manager.registerUndo([&] { order.push_back(1); });
    manager.beginUndoGrouping();
    manager.registerUndo([&] { order.push_back(2); });
    manager.endUndoGrouping();
    // The inner group has ended, but the outer explicit one has not, so this request changes
    // nothing and the level stays at 2.
    manager.closeEventGroup();
    EXPECT_EQ(manager.groupingLevel(), 2) << "a group still open inside keeps the event group open";
    EXPECT_FALSE(manager.canUndo());
    EXPECT_FALSE(manager.undo());

    manager.endUndoGrouping();
    // With the explicit groups ended the level is back at 1, and this action goes straight into
    // the same event group. All three therefore share one step and run as 3, 2, 1.
    manager.registerUndo([&] { order.push_back(3); });
    manager.closeEventGroup();
    EXPECT_EQ(manager.groupingLevel(), 0);

    ASSERT_TRUE(manager.undo());
    EXPECT_EQ(order, (std::vector<int> { 3, 2, 1 }));
    EXPECT_FALSE(manager.canUndo());
}

TEST(UndoManager, EachClosedEventGroupIsOneStep)
{
    UndoManager manager;
    std::vector<QString> log;
    for (const QString name : { "first", "second", "third" }) {
        // These actions register nothing in return, so undoing them only uncovers the step below:
        // after "third" is undone, "second" gives the name.
        manager.registerUndo([&log, name] { log.push_back(name); });
        manager.setActionName(name);
        manager.closeEventGroup();
    }
    EXPECT_EQ(manager.undoActionName(), "third");
    manager.undo();
    EXPECT_EQ(manager.undoActionName(), "second");
    manager.undo();
    EXPECT_EQ(log, (std::vector<QString> { "third", "second" }));
}

TEST(UndoManager, ActionsRegisteredWhileUndoingBecomeRedoAndBack)
{
    UndoManager manager;
    std::vector<QString> log;
    registerToggle(manager, log, "remove", "add");
    manager.setActionName("Add Object");
    manager.closeEventGroup();

    ASSERT_TRUE(manager.undo());
    EXPECT_FALSE(manager.canUndo());
    EXPECT_TRUE(manager.canRedo());
    // The toggle never sets a name while it runs, so the redo step takes its name over from the
    // undone step.
    EXPECT_EQ(manager.redoActionName(), "Add Object");
    EXPECT_EQ(manager.redoMenuItemTitle(), "Redo Add Object");

    ASSERT_TRUE(manager.redo());
    EXPECT_TRUE(manager.canUndo());
    EXPECT_FALSE(manager.canRedo());
    EXPECT_EQ(manager.undoMenuItemTitle(), "Undo Add Object");

    ASSERT_TRUE(manager.undo());
    ASSERT_TRUE(manager.redo());
    // Two full rounds leave four entries. Each undo logs "remove" and each redo logs "add",
    // because every run registers its opposite for the other direction.
    EXPECT_EQ(log, (std::vector<QString> { "remove", "add", "remove", "add" }));
    EXPECT_EQ(manager.groupingLevel(), 0);
}

TEST(UndoManager, ReportsUndoingAndRedoingToTheActions)
{
    UndoManager manager;
    std::vector<std::pair<bool, bool>> seen;
    // The closure captures the std::function that holds it by reference, which lets it register
    // itself again. This is why the variable needs a spelled-out type and must live as long as the
    // manager can run it.
    std::function<void()> action = [&] {
        seen.emplace_back(manager.isUndoing(), manager.isRedoing());
        manager.registerUndo(action);
    };
    manager.registerUndo(action);
    manager.undo();
    manager.redo();
    // One pair for each run: undoing only in the first, redoing only in the second. Both flags are
    // down again once the calls have returned.
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>> { { true, false }, { false, true } }));
    EXPECT_FALSE(manager.isUndoing());
    EXPECT_FALSE(manager.isRedoing());
}

TEST(UndoManager, NewRegistrationClearsRedoButRegistrationWhileRedoingDoesNot)
{
    UndoManager manager;
    std::vector<QString> log;
    registerToggle(manager, log, "a", "a again");
    manager.closeEventGroup();
    registerToggle(manager, log, "b", "b again");
    manager.closeEventGroup();
    manager.undo();
    manager.undo();
    ASSERT_TRUE(manager.canRedo());
    // Undo took "b" and then "a", so this redoes "a" while "b" still waits. The toggle registers
    // its opposite during the redo, and if that counted as a new change, "b" would be lost.
    manager.redo();
    EXPECT_TRUE(manager.canRedo()) << "the second redo step survives the first redo";

    // Registered outside undo and redo, this is a new change, and the waiting redo step no longer
    // applies.
    manager.registerUndo([] {});
    EXPECT_FALSE(manager.canRedo());
}

TEST(UndoManager, EmptyGroupsLeaveNoStep)
{
    UndoManager manager;
    manager.beginUndoGrouping();
    manager.endUndoGrouping();
    manager.closeEventGroup();
    EXPECT_EQ(manager.groupingLevel(), 0);
    EXPECT_FALSE(manager.canUndo());

    // An undo whose actions register nothing leaves nothing to redo.
    manager.registerUndo([] {});
    manager.undo();
    EXPECT_FALSE(manager.canRedo());
}

TEST(UndoManager, RemoveAllActionsForgetsStepsAndTheOpenGroup)
{
    UndoManager manager;
    int calls = 0;
    manager.registerUndo([&] { ++calls; });
    manager.closeEventGroup();
    manager.registerUndo([&] { ++calls; });
    manager.beginUndoGrouping();
    manager.registerUndo([&] { ++calls; });

    // At this point there is a closed step, an action in the event group and one in the nested
    // group. All three must go, while the level stays at 2 for the two closing calls below.
    manager.removeAllActions();
    EXPECT_EQ(manager.groupingLevel(), 2) << "open groups stay open so their ends still balance";
    manager.endUndoGrouping();
    manager.closeEventGroup();
    EXPECT_FALSE(manager.canUndo());
    EXPECT_FALSE(manager.undo());
    EXPECT_EQ(calls, 0);
}

TEST(UndoManager, EventGroupClosesAtTheNextEventLoopTurnWhenNobodyClosesIt)
{
    UndoManager manager;
    manager.registerUndo([] {});
    // Nobody calls closeEventGroup here, so the level can only drop to 0 through the event loop.
    EXPECT_TRUE(test::processEventsUntil([&] { return manager.groupingLevel() == 0; }));
    EXPECT_TRUE(manager.canUndo());

    // Still nested at the next turn: it closes once the nesting ends.
    manager.beginUndoGrouping();
    manager.registerUndo([] {});
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.groupingLevel(), 2);
    manager.endUndoGrouping();
    EXPECT_TRUE(test::processEventsUntil([&] { return manager.groupingLevel() == 0; }));

    // One undo takes only the second group's step. Had both registrations landed in one group,
    // nothing would be left.
    manager.undo();
    EXPECT_TRUE(manager.canUndo()) << "the two event groups are two steps";
}

TEST(UndoManager, UndoAndRedoAreRefusedFromInsideAnAction)
{
    UndoManager manager;
    // Starts as true so that a false at the end proves the action ran. Since the two calls are
    // joined with ||, false also means that both were refused.
    bool nestedAnswer = true;
    manager.registerUndo([&] { nestedAnswer = manager.undo() || manager.redo(); });
    manager.registerUndo([] {});
    manager.closeEventGroup();
    manager.registerUndo([] {});
    manager.closeEventGroup();
    manager.undo();
    manager.undo();
    EXPECT_FALSE(nestedAnswer);
}

TEST(UndoManager, ActionNamesAndMenuTitles)
{
    UndoManager manager;
    EXPECT_EQ(manager.undoMenuItemTitle(), "Undo");
    EXPECT_EQ(manager.redoMenuItemTitle(), "Redo");
    EXPECT_EQ(manager.undoActionName(), QString());

    manager.registerUndo([] {});
    manager.closeEventGroup();
    // Called after the group has closed, this names the step already on the stack.
    manager.setActionName("Remove Object");
    EXPECT_EQ(manager.undoActionName(), "Remove Object") << "with no group open the latest step is named";

    manager.registerUndo([] {});
    manager.closeEventGroup();
    // The newer step was never named, and it does not borrow "Remove Object" from the one below.
    EXPECT_EQ(manager.undoMenuItemTitle(), "Undo");
}

TEST(UndoManager, AnnouncesChanges)
{
    UndoManager manager;
    QSignalSpy spy(&manager, &UndoManager::changed);
    manager.registerUndo([] {});
    manager.closeEventGroup();
    // The checks compare counts before and after, so an operation may announce itself more than
    // once.
    const auto afterRecording = spy.count();
    EXPECT_GT(afterRecording, 0);
    manager.undo();
    EXPECT_GT(spy.count(), afterRecording);
    const auto afterUndo = spy.count();
    manager.removeAllActions();
    EXPECT_GT(spy.count(), afterUndo);
}

} // namespace
} // namespace tarvel
