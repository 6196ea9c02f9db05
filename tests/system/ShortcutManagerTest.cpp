/*
 * Drives ShortcutManager through a fake hot key service and fake listeners, so no real key is
 * grabbed. A list given to the manager becomes register and unregister calls that the fake
 * records. A press goes the other way: the fake calls the handler the manager installed, and the
 * manager looks up the identifier and asks its listeners in order. The tests compare the recorded
 * calls with the manager's two maps and with the registrations still live. The process-wide
 * manager is checked last, on its own.
 */
#include "system/ShortcutManager.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tarvel {
namespace {

// Keeps every call the manager makes, refuses the identifiers it is told to
// and plays presses through the manager's handler.
class RecordingHotKeyService final : public HotKeyService {
public:
    // One recorded call in either direction. For an unregistration only the reference carries
    // information, and the other fields stay 0. For a refused registration the reference is the
    // default one.
    struct Call {
        bool isRegistration = false;
        quint16 keyCode = 0;
        quint32 modifierMask = 0;
        quint32 identifier = 0;
        HotKeyReference reference;
    };

    std::vector<Call> calls;
    // Set by a test before it calls setShortcuts(), since a refusal is decided at the moment of
    // registration.
    QSet<quint32> refusedIdentifiers;
    // Live registrations: reference value to identifier.
    std::map<quint64, quint32> live;
    // Counts references given back twice or not known here. Tests expect 0, which shows that the
    // manager returns just what it was given.
    int unknownUnregistrations = 0;

    HotKeyReference registerHotKey(quint16 keyCode, quint32 modifierMask, quint32 identifier) override
    {
        // Stays default-constructed on refusal, which is how the manager learns that the
        // registration failed.
        HotKeyReference reference;
        if (!refusedIdentifiers.contains(identifier)) {
            // Counting up before use starts the values at 1 and gives each registration a new one.
            // A shortcut that was released and registered again can therefore be told from one
            // that was kept.
            reference = HotKeyReference(++m_lastReference);
            live[reference.value()] = identifier;
        }
        // Refused attempts are recorded too, so a test can see whether the manager tries one
        // again.
        calls.push_back({ true, keyCode, modifierMask, identifier, reference });
        return reference;
    }

    void unregisterHotKey(HotKeyReference reference) override
    {
        calls.push_back({ false, 0, 0, 0, reference });
        // The map's erase() returns the number of entries removed, so 0 means that this reference
        // was not live.
        if (live.erase(reference.value()) == 0)
            ++unknownUnregistrations;
    }

    void setPressHandler(PressHandler handler) override { m_handler = std::move(handler); }
    // Only the flag changes. press() does not look at it, so suspension does not block simulated
    // presses.
    void suspend() override { m_suspended = true; }
    void resume() override { m_suspended = false; }
    bool isSuspended() const override { return m_suspended; }

    bool hasHandler() const { return bool(m_handler); }
    // What the manager answers for a press; false when nobody handles presses.
    bool press(quint32 identifier) { return m_handler ? m_handler(identifier) : false; }

private:
    PressHandler m_handler;
    quint64 m_lastReference = 0;
    bool m_suspended = false;
};

// A listener with a fixed answer. Several of them can write to one journal, which then shows the
// order in which they were asked. The journal belongs to the test and must outlive the listener.
class RecordingListener final : public ShortcutListener {
public:
    RecordingListener(QString name, bool acts, QStringList* journal)
        : m_name(std::move(name))
        , m_acts(acts)
        , m_journal(journal)
    {
    }

    // Optional hook that runs inside the manager's loop over its listeners, to change the manager
    // while a press is being handled.
    std::function<void()> whilePerforming;
    QList<Shortcut> performed;

    bool performShortcut(const Shortcut& shortcut) override
    {
        performed.append(shortcut);
        if (m_journal)
            m_journal->append(m_name);
        // Runs after the shortcut and the name are noted, so the journal has this listener's entry
        // before the hook can cause anything else.
        if (whilePerforming)
            whilePerforming();
        return m_acts;
    }

private:
    QString m_name;
    bool m_acts;
    QStringList* m_journal;
};

const Shortcut A(0x15, Shortcut::CommandKeyMask | Shortcut::ShiftKeyMask); // ⇧⌘4
const Shortcut B(0x17, Shortcut::CommandKeyMask | Shortcut::ShiftKeyMask); // ⇧⌘5
const Shortcut C(0x31, Shortcut::ControlKeyMask); // ⌃Space
constexpr quint64 CapsLockKeyMask = 0x10000;
constexpr quint64 FunctionKeyMask = 0x800000;

// Shortcut identifiers are narrowed to the 32 bits that the service takes. For A this is 0x60015,
// with the key code 0x15 in its low bits.
quint32 idOf(const Shortcut& shortcut)
{
    return quint32(shortcut.shortcutID());
}

class ShortcutManagerTest : public ::testing::Test {
protected:
    // Shared with the manager, so a test can still inspect the service after it has destroyed the
    // manager.
    std::shared_ptr<RecordingHotKeyService> service = std::make_shared<RecordingHotKeyService>();
    std::unique_ptr<ShortcutManager> manager = std::make_unique<ShortcutManager>(service);

    // Gives the default reference when the shortcut is not registered. Read it before a call that
    // may drop the shortcut, because the map entry goes with it.
    HotKeyReference referenceOf(const Shortcut& shortcut) const
    {
        return manager->shortcutIDToRefMap().value(shortcut.shortcutID());
    }

    // The maps hold exactly the given shortcuts, each with a live registration.
    void expectRegistered(const QList<Shortcut>& shortcuts) const
    {
        EXPECT_EQ(manager->shortcutIDToRefMap().size(), shortcuts.size());
        EXPECT_EQ(manager->shortcutIDToShortcutMap().size(), shortcuts.size());
        // Comparing the sizes as well as the entries catches leftovers: a registration still live
        // in the service but gone from the maps would fail here.
        EXPECT_EQ(service->live.size(), size_t(shortcuts.size()));
        for (const Shortcut& shortcut : shortcuts) {
            const auto found = manager->shortcutIDToShortcutMap().constFind(shortcut.shortcutID());
            // A fatal assertion leaves only this helper. The calling test goes on, but it is
            // already marked as failed.
            ASSERT_NE(found, manager->shortcutIDToShortcutMap().constEnd()) << qPrintable(shortcut.displayString());
            EXPECT_EQ(*found, shortcut);
            const HotKeyReference reference = referenceOf(shortcut);
            ASSERT_TRUE(reference);
            EXPECT_EQ(service->live.at(reference.value()), idOf(shortcut));
        }
    }
};

TEST_F(ShortcutManagerTest, RegistersEachShortcutWithItsKeyModifierMaskAndID)
{
    // The calls must come in the order of the list, so calls[0] belongs to A and calls[1] to C.
    manager->setShortcuts({ A, C });
    ASSERT_EQ(service->calls.size(), 2u);
    EXPECT_TRUE(service->calls[0].isRegistration);
    EXPECT_EQ(service->calls[0].keyCode, 0x15);
    EXPECT_EQ(service->calls[0].modifierMask, HotKeyService::CommandKey | HotKeyService::ShiftKey);
    EXPECT_EQ(service->calls[0].identifier, 0x60015u);
    EXPECT_TRUE(service->calls[1].isRegistration);
    EXPECT_EQ(service->calls[1].keyCode, 0x31);
    EXPECT_EQ(service->calls[1].modifierMask, HotKeyService::ControlKey);
    EXPECT_EQ(service->calls[1].identifier, idOf(C));
    expectRegistered({ A, C });
    EXPECT_EQ(manager->shortcuts(), (QList<Shortcut> { A, C }));
}

TEST_F(ShortcutManagerTest, AnEmptyListAfterTwoUnregistersBoth)
{
    manager->setShortcuts({ A, B });
    // Taken before the list is emptied, because afterwards the maps no longer know these
    // references.
    const HotKeyReference a = referenceOf(A);
    const HotKeyReference b = referenceOf(B);
    service->calls.clear();

    manager->setShortcuts({});
    ASSERT_EQ(service->calls.size(), 2u);
    EXPECT_FALSE(service->calls[0].isRegistration);
    EXPECT_EQ(service->calls[0].reference, a);
    EXPECT_FALSE(service->calls[1].isRegistration);
    EXPECT_EQ(service->calls[1].reference, b);
    expectRegistered({});
    EXPECT_TRUE(manager->shortcuts().isEmpty());
    EXPECT_EQ(service->unknownUnregistrations, 0);
}

TEST_F(ShortcutManagerTest, ANewListRegistersTheNewThenUnregistersTheGoneAndKeepsTheRest)
{
    manager->setShortcuts({ B, C });
    const HotKeyReference b = referenceOf(B);
    const HotKeyReference c = referenceOf(C);
    service->calls.clear();

    // From B, C to A, B: A is new, C is gone and B is in both lists. The new one is registered
    // before the old one is released, and B must keep its reference, which shows that it was not
    // registered again.
    manager->setShortcuts({ A, B });
    ASSERT_EQ(service->calls.size(), 2u);
    EXPECT_TRUE(service->calls[0].isRegistration);
    EXPECT_EQ(service->calls[0].identifier, idOf(A));
    EXPECT_FALSE(service->calls[1].isRegistration);
    EXPECT_EQ(service->calls[1].reference, c);
    EXPECT_EQ(referenceOf(B), b);
    expectRegistered({ A, B });
}

TEST_F(ShortcutManagerTest, TheListGivenLastChangesNothingWhenGivenAgain)
{
    const QList<Shortcut> shortcuts { A, B };
    manager->setShortcuts(shortcuts);
    service->calls.clear();

    manager->setShortcuts(shortcuts);
    // The copy shares its data with the original, while the list built in the next call is equal
    // but separate. Neither may cause a call to the service.
    const QList<Shortcut> copy = shortcuts;
    manager->setShortcuts(copy);
    manager->setShortcuts(QList<Shortcut> { A, B });
    EXPECT_TRUE(service->calls.empty());
    expectRegistered({ A, B });

    // A copy that was changed is a new list.
    QList<Shortcut> changed = shortcuts;
    // Appending detaches the copy from the shared data, so the list given before keeps its two
    // entries. Only C is new, hence a single registration.
    changed.append(C);
    manager->setShortcuts(changed);
    ASSERT_EQ(service->calls.size(), 1u);
    EXPECT_EQ(service->calls[0].identifier, idOf(C));
    expectRegistered({ A, B, C });
}

TEST_F(ShortcutManagerTest, ARefusedShortcutStaysOutOfTheMapsAndIsNotTriedAgain)
{
    QStringList journal;
    RecordingListener listener("listener", true, &journal);
    manager->addListener(&listener);
    service->refusedIdentifiers.insert(idOf(A));

    manager->setShortcuts({ A, B });
    expectRegistered({ B });
    // The fake still delivers the press, but the manager has no entry for a refused shortcut and
    // answers false without asking the listener.
    EXPECT_FALSE(service->press(idOf(A)));
    EXPECT_TRUE(journal.isEmpty());

    service->calls.clear();
    // A was already in the previous list, so it does not count as new and only C is registered. A
    // refusal is thus remembered for as long as the shortcut stays listed.
    manager->setShortcuts({ A, B, C });
    ASSERT_EQ(service->calls.size(), 1u);
    EXPECT_EQ(service->calls[0].identifier, idOf(C));

    // Leaving the list unregisters nothing for it.
    service->calls.clear();
    // A held no reference, so there is nothing to give back when it leaves.
    manager->setShortcuts({ B, C });
    EXPECT_TRUE(service->calls.empty());
    EXPECT_EQ(service->unknownUnregistrations, 0);
}

TEST_F(ShortcutManagerTest, ListenersAreAskedInOrderUntilOneActs)
{
    const struct {
        bool firstActs;
        bool secondActs;
        QStringList asked;
        bool handled;
    } cases[] = {
        { true, true, { "first" }, true },
        { true, false, { "first" }, true },
        { false, true, { "first", "second" }, true },
        { false, false, { "first", "second" }, false },
    };
    // Registered once for all cases. The listeners are made anew for each case, so the journal and
    // the answers start fresh.
    manager->setShortcuts({ A, B });
    for (const auto& testCase : cases) {
        QStringList journal;
        RecordingListener first("first", testCase.firstActs, &journal);
        RecordingListener second("second", testCase.secondActs, &journal);
        manager->addListener(&first);
        manager->addListener(&second);

        // The answer is true as soon as one listener acts, and later listeners are then not asked.
        // With the answers false and true both are asked and the press counts as handled.
        EXPECT_EQ(service->press(idOf(B)), testCase.handled);
        EXPECT_EQ(journal, testCase.asked);
        EXPECT_EQ(first.performed, QList<Shortcut> { B });

        manager->removeListener(&first);
        manager->removeListener(&second);
    }
}

TEST_F(ShortcutManagerTest, APressOfAnUnknownIDIsSwallowedWithoutAskingAnyone)
{
    QStringList journal;
    RecordingListener listener("listener", true, &journal);
    manager->addListener(&listener);
    manager->setShortcuts({ A });

    EXPECT_FALSE(service->press(idOf(B)));
    EXPECT_FALSE(service->press(0));
    manager->setShortcuts({});
    // An identifier that was valid earlier counts as unknown once its shortcut has left the list.
    EXPECT_FALSE(service->press(idOf(A)));
    EXPECT_TRUE(journal.isEmpty());
}

TEST_F(ShortcutManagerTest, ListenersAreHeldWeaklyAndOnlyOnce)
{
    QStringList journal;
    manager->setShortcuts({ A });
    RecordingListener kept("kept", false, &journal);
    {
        // Goes out of scope without being removed by hand. The manager must notice that by itself,
        // or the press below would call a destroyed object.
        RecordingListener gone("gone", true, &journal);
        manager->addListener(&gone);
        manager->addListener(&kept);
        // Adding the same listener twice has no effect. A second entry would put its name into the
        // journal twice for one press.
        manager->addListener(&kept);
        EXPECT_EQ(manager->listeners(), (QList<ShortcutListener*> { &gone, &kept }));
    }
    EXPECT_EQ(manager->listeners(), QList<ShortcutListener*> { &kept });
    // False because the remaining listener declines. The journal shows that it was asked all the
    // same.
    EXPECT_FALSE(service->press(idOf(A)));
    EXPECT_EQ(journal, QStringList { "kept" });

    manager->removeListener(&kept);
    EXPECT_TRUE(manager->listeners().isEmpty());
    EXPECT_FALSE(service->press(idOf(A)));
    EXPECT_EQ(journal, QStringList { "kept" });
}

TEST_F(ShortcutManagerTest, AListenerMayChangeListenersAndShortcutsWhileAsked)
{
    QStringList journal;
    RecordingListener first("first", false, &journal);
    RecordingListener second("second", true, &journal);
    RecordingListener third("third", true, &journal);
    manager->addListener(&first);
    manager->addListener(&second);
    manager->addListener(&third);
    manager->setShortcuts({ A });
    // Removes a listener that has not been asked yet and unregisters the very shortcut being
    // handled, both from inside the press.
    first.whilePerforming = [&] {
        manager->removeListener(&second);
        manager->setShortcuts({});
    };

    EXPECT_TRUE(service->press(idOf(A)));
    // The second listener was removed before its turn and is skipped. The third is still asked,
    // and with A, so the press in progress does not depend on the shortcut staying registered.
    EXPECT_EQ(journal, (QStringList { "first", "third" }));
    EXPECT_EQ(third.performed, QList<Shortcut> { A });
    expectRegistered({});
}

TEST_F(ShortcutManagerTest, OnlyShiftControlOptionAndCommandReachTheModifierMask)
{
    const struct {
        quint64 flags;
        // Expected mask in the service's own bits, which differ from the shortcut's flag bits. All
        // four modifiers together give 0x1B00, and any other flag leaves no trace.
        quint32 mask;
    } cases[] = {
        { 0, 0 },
        { Shortcut::ShiftKeyMask, HotKeyService::ShiftKey },
        { Shortcut::ControlKeyMask, HotKeyService::ControlKey },
        { Shortcut::OptionKeyMask, HotKeyService::OptionKey },
        { Shortcut::CommandKeyMask, HotKeyService::CommandKey },
        { Shortcut::ShiftKeyMask | Shortcut::ControlKeyMask | Shortcut::OptionKeyMask | Shortcut::CommandKeyMask,
            0x1B00 },
        { CapsLockKeyMask | Shortcut::ShiftKeyMask, HotKeyService::ShiftKey },
        { FunctionKeyMask | Shortcut::CommandKeyMask, HotKeyService::CommandKey },
        { CapsLockKeyMask | FunctionKeyMask | 0x200000 | 0x400000 | 0xFFFF, 0 },
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(ShortcutManager::hotKeyModifierMask(testCase.flags), testCase.mask) << testCase.flags;
        // Drops the unregistration recorded at the end of the previous case, so front() is the
        // call made for this one.
        service->calls.clear();
        const Shortcut shortcut(0x7A, testCase.flags);
        manager->setShortcuts({ shortcut });
        ASSERT_FALSE(service->calls.empty());
        EXPECT_EQ(service->calls.front().modifierMask, testCase.mask) << testCase.flags;
        EXPECT_EQ(service->calls.front().keyCode, 0x7A);
        // Leaves nothing registered for the next case. Flags that differ only in ignored bits can
        // share an identifier, and a leftover registration could stand in for the one under test.
        manager->setShortcuts({});
    }
}

TEST_F(ShortcutManagerTest, AShortcutReplacedByOneWithTheSameIDStaysRegistered)
{
    // The Caps Lock flag does not enter the identifier, but it does make the two shortcuts
    // unequal. The assertions below confirm both before the test relies on them.
    const Shortcut withCapsLock(A.keyCode(), A.modifierFlags() | CapsLockKeyMask);
    ASSERT_EQ(withCapsLock.shortcutID(), A.shortcutID());
    ASSERT_NE(withCapsLock, A);

    manager->setShortcuts({ A });
    manager->setShortcuts({ withCapsLock });
    // By identifier nothing is new or gone, yet the shortcut itself changed. Releasing the old one
    // by its identifier after storing the new one would leave the new one without a registration.
    expectRegistered({ withCapsLock });
    EXPECT_EQ(service->unknownUnregistrations, 0);

    QStringList journal;
    RecordingListener listener("listener", true, &journal);
    manager->addListener(&listener);
    EXPECT_TRUE(service->press(idOf(A)));
    // Listeners receive the shortcut from the latest list, with its extra flag, although the
    // identifier pressed is the same as before.
    EXPECT_EQ(listener.performed, QList<Shortcut> { withCapsLock });
}

TEST_F(ShortcutManagerTest, DestructionUnregistersEverythingAndLetsGoOfPresses)
{
    manager->setShortcuts({ A, B, C });
    ASSERT_EQ(service->live.size(), 3u);
    // The fixture keeps its share of the service, so the checks below read what the destructor
    // did.
    manager.reset();
    EXPECT_TRUE(service->live.empty());
    EXPECT_EQ(service->unknownUnregistrations, 0);
    // The handler must be cleared, because the service outlives the manager and a later press
    // would otherwise call into a destroyed object.
    EXPECT_FALSE(service->hasHandler());
}

TEST_F(ShortcutManagerTest, SuspendingAndResumingReachTheService)
{
    EXPECT_FALSE(manager->isSuspended());
    manager->suspend();
    EXPECT_TRUE(service->isSuspended());
    EXPECT_TRUE(manager->isSuspended());
    manager->resume();
    EXPECT_FALSE(service->isSuspended());
    EXPECT_FALSE(manager->isSuspended());
}

// The one test of the process-wide manager: nothing else in this program
// may make it.
TEST(ShortcutManagerSharedInstance, IsMadeOnFirstUseOverTheSharedServiceAndOnlyOnce)
{
    // Asking must not create the manager. The same holds for replacing the service, which is why
    // the question is repeated after it.
    EXPECT_FALSE(ShortcutManager::hasSharedInstance());
    auto service = std::make_shared<RecordingHotKeyService>();
    // Must come before the first sharedInstance() call, since the manager takes the shared service
    // when it is made.
    HotKeyService::setSharedInstanceForTesting(service);
    EXPECT_FALSE(ShortcutManager::hasSharedInstance());

    ShortcutManager& manager = ShortcutManager::sharedInstance();
    EXPECT_TRUE(ShortcutManager::hasSharedInstance());
    EXPECT_EQ(&ShortcutManager::sharedInstance(), &manager);
    // Removes the replacement for later users of the shared service. The manager keeps the service
    // it was made with, as the registration below shows.
    HotKeyService::setSharedInstanceForTesting(nullptr);

    manager.setShortcuts({ A });
    EXPECT_EQ(service->live.size(), 1u);
    // The shared manager lives on after this test, so its shortcut is released here.
    manager.setShortcuts({});
    EXPECT_TRUE(service->live.empty());
}

} // namespace
} // namespace tarvel
