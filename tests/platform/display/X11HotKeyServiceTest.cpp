/*
 * Checks global hot keys against a real X server, with xdotool pressing the keys and a second
 * client competing for them. A test registers combinations with the service and has keys pressed;
 * the fixture then reads the X events from the service's connection, passes them on and collects
 * the identifiers the handler receives. Exact lists are compared after a pause, so a surplus press
 * fails as well as a missing one. Locks and grabs are server state that outlives a test, so they
 * are undone at its end. The modifier arithmetic is tested without a server, and the last test
 * goes through Qt's own connection.
 */
#include "platform/HotKeyService.h"
#include "platform/KeyCodeTable.h"
#include "platform/X11Connection.h"
#include "platform/X11HotKeyService.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>
// xkb.h names a structure member "explicit", a keyword in C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <functional>
#include <memory>

namespace tarvel {
namespace {

// Mac virtual key codes of the keys the tests press.
constexpr quint16 Key4 = 0x15;
constexpr quint16 Key5 = 0x17;
constexpr quint16 KeyF12 = 0x6F;
// The service maps Command to X's Control, so xdotool presses this as ctrl+shift. XControlShift
// below is the same combination in X's bits, for grabs made directly.
constexpr quint32 CommandShift = HotKeyService::CommandKey | HotKeyService::ShiftKey;

struct ConnectionDeleter {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

// The root of the first screen, where the grabs are made. The private server is started with
// screen 0 alone.
xcb_window_t rootOf(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// An X server of these tests alone: they press keys, hold them and turn the
// locks on, which must not reach other tests on the shared server.
class PrivateXServer final {
public:
    // Each early return leaves m_display empty, which isRunning() reports as false; a constructor
    // could not fail an assertion usefully here.
    PrivateXServer()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            return;
        // With -displayfd 1 the server picks a free display number itself and writes it to its
        // standard output once it can take clients, so parallel runs do not collide over a fixed
        // number.
        m_server.start("Xvfb", { "-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "640x480x24" });
        if (!m_server.waitForStarted(10000))
            return;
        QByteArray number;
        // The number may arrive in pieces, so only the newline shows that it is whole: "9" and
        // then "7\n" give ":97". The loop also ends when nothing arrives for ten seconds.
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        if (number.contains('\n'))
            m_display = ":" + QString::fromLatin1(number.trimmed());
    }

    ~PrivateXServer()
    {
        // Asks the server to quit, and kills it if it has not done so in five seconds. The last
        // wait collects a killed process before QProcess is destroyed; after a normal exit it
        // returns at once.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    bool isRunning() const { return !m_display.isEmpty() && m_server.state() == QProcess::Running; }

    Connection connect() const
    {
        Connection connection(xcb_connect(m_display.toLatin1().constData(), nullptr));
        // xcb_connect reports failure through the object it returns, not through null. The local
        // pointer still owns that object here, so the return also disconnects it.
        if (xcb_connection_has_error(connection.get()))
            return nullptr;
        return connection;
    }

    // Runs xdotool on this server, as a person typing.
    bool xdotool(const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set for the child process only. This process keeps its own DISPLAY, which Qt uses.
        environment.insert("DISPLAY", m_display);
        process.setProcessEnvironment(environment);
        process.start("xdotool", arguments);
        // Blocks until xdotool has exited, so calls in a row press their keys in that order. True
        // says that the command succeeded, not that the service has seen the events yet.
        return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

private:
    QProcess m_server;
    QString m_display;
};

// Grabs by another client, as another application holding a shortcut.
bool grabKey(xcb_connection_t* connection, quint8 keycode, quint16 modifiers)
{
    // The checked request waits for the server's verdict. A combination held by another client
    // comes back as an error, while grabbing again what this client already holds succeeds.
    const X11ReplyPointer<xcb_generic_error_t> error(xcb_request_check(connection,
        xcb_grab_key_checked(connection, 0, rootOf(connection), modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    return !error;
}

void ungrabKey(xcb_connection_t* connection, quint8 keycode, quint16 modifiers)
{
    xcb_ungrab_key(connection, keycode, rootOf(connection), modifiers);
    // An ungrab has no reply, so a request that has one follows it. The server handles a client's
    // requests in order, so once the focus reply is here the key is free for other clients too.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

quint16 modifierState(xcb_connection_t* connection)
{
    const X11ReplyPointer<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, rootOf(connection)), nullptr));
    // The low eight bits are Shift, Lock, Control and Mod1 to Mod5; the pointer buttons lie above
    // them and are cut off. A missing reply reads as no modifiers.
    return pointer ? pointer->mask & 0xFF : 0;
}

quint8 xKeycode(quint16 keyCode)
{
    return quint8(KeyCodeTable::xKeycodeForKeyCode(keyCode));
}

// The Xvfb keymap puts Num Lock on Mod2.
constexpr quint16 XControlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
// A key grab matches the exact modifier state, so one hot key needs a grab for each state of the
// two locks. With Control and Shift (0x05) these give 0x05, 0x07, 0x15 and 0x17.
constexpr quint16 XLockVariants[] = { 0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 };

// Plays two clients of the private server: one whose connection the service uses, and a rival that
// takes keys and reads the modifier state. The server is shared by the suite, while connections,
// service and counts are new for each test.
class X11HotKeyServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new PrivateXServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        // A failed assertion here skips the test body but not TearDown, which therefore has to
        // cope with connections that were never made.
        ASSERT_TRUE(server->isRunning());
        connection = server->connect();
        other = server->connect();
        ASSERT_TRUE(connection && other);
        service = X11HotKeyService::createWithConnection(connection.get());
        ASSERT_NE(service, nullptr);
        // The handler writes to this fixture, so the service must not outlive it; TearDown resets
        // the service first.
        service->setPressHandler([this](quint32 identifier) {
            presses.append(identifier);
            return true;
        });
    }

    void TearDown() override
    {
        // The service works on a connection it was handed as a raw pointer, so it goes while that
        // connection is still open.
        service.reset();
        // The server drops a closed connection's grabs only when it gets to
        // it; the next test's clients must not find them still there.
        for (const Connection& client : { std::cref(connection), std::cref(other) }) {
            if (client) {
                xcb_ungrab_key(client.get(), XCB_GRAB_ANY, rootOf(client.get()), XCB_MOD_MASK_ANY);
                free(xcb_get_input_focus_reply(client.get(), xcb_get_input_focus(client.get()), nullptr));
            }
        }
        if (other) {
            // Leaves both locks off for the next test; the server lives on
        // (-noreset) when its last client goes.
            const quint16 state = modifierState(other.get());
            // The key toggles the lock, so it is pressed only when the lock is on; pressing it
            // regardless would turn the lock on for the next test.
            if (state & XCB_MOD_MASK_LOCK)
                server->xdotool({ "key", "Caps_Lock" });
            if (state & XCB_MOD_MASK_2)
                server->xdotool({ "key", "Num_Lock" });
        }
    }

    // Hands the service the events of its connection, as Qt's event loop would.
    void pump()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection.get())) {
            // The top bit of the type marks events made by another client's SendEvent and is
            // masked off. The count is taken before the service sees the event, so it includes the
            // repeats that the service is expected to swallow.
            if ((event->response_type & 0x7F) == XCB_KEY_PRESS)
                ++keyPressEvents;
            service->handleEvent(event);
            free(event);
        }
    }

    // Returns as soon as count presses have been collected since presses was last cleared, so it
    // cannot notice one too many. Tests that need the exact number call settle() and compare the
    // list.
    bool waitForPresses(qsizetype count)
    {
        return test::processEventsUntil([&] {
            pump();
            return presses.size() >= count;
        });
    }

    // Gives events still on their way time to arrive and takes them, so that
    // a press that should not come would be seen.
    void settle()
    {
        QThread::msleep(200);
        // Waiting for this reply reads what the server sent before it, so events already under way
        // are in the connection's queue when pump() empties it.
        free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr));
        pump();
    }

    bool press(const QString& keys) { return server->xdotool({ "key", keys }); }

    static PrivateXServer* server;
    // Declared before the service, which borrows it, and so destroyed after it.
    Connection connection;
    Connection other;
    std::unique_ptr<X11HotKeyService> service;
    QList<quint32> presses;
    // Key press events as the server sent them, auto-repeat included, whereas presses holds only
    // what reached the handler.
    int keyPressEvents = 0;
};

PrivateXServer* X11HotKeyServiceTest::server = nullptr;

TEST_F(X11HotKeyServiceTest, APressReachesTheHandlerWhateverLocksAreOn)
{
    // Registered once, before any lock is turned on, so the same registration has to serve all
    // four cases.
    ASSERT_TRUE(service->registerHotKey(Key4, CommandShift, 0x60015));
    const struct {
        const char* name;
        bool capsLock;
        bool numLock;
    } cases[] = {
        { "no lock", false, false },
        { "Caps Lock", true, false },
        { "Num Lock", false, true },
        { "Caps Lock and Num Lock", true, true },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Num Lock's effect is measured against this state, and the same state must be back at the
        // end of the case.
        const quint16 before = modifierState(other.get());
        if (testCase.capsLock) {
            ASSERT_TRUE(server->xdotool({ "key", "Caps_Lock" }));
        }
        if (testCase.numLock) {
            ASSERT_TRUE(server->xdotool({ "key", "Num_Lock" }));
        }
        const quint16 locked = modifierState(other.get());
        EXPECT_EQ(bool(locked & XCB_MOD_MASK_LOCK), testCase.capsLock);
        // Looks for a bit that is newly set and is not Caps Lock, whichever modifier Num Lock is
        // on. With both locks on, a state of 0x12 after 0x00 leaves 0x10, which counts as Num
        // Lock.
        EXPECT_EQ(bool(locked & ~before & ~XCB_MOD_MASK_LOCK), testCase.numLock);

        presses.clear();
        ASSERT_TRUE(press("ctrl+shift+4"));
        ASSERT_TRUE(waitForPresses(1));
        settle();
        EXPECT_EQ(presses, QList<quint32> { 0x60015 });

        // A second press of the same key turns the lock off again, so that the next case starts
        // from the same state.
        if (testCase.capsLock) {
            ASSERT_TRUE(server->xdotool({ "key", "Caps_Lock" }));
        }
        if (testCase.numLock) {
            ASSERT_TRUE(server->xdotool({ "key", "Num_Lock" }));
        }
        EXPECT_EQ(modifierState(other.get()), before);
    }
}

// All seven combinations of the one key are registered together, so a match that ignored a
// modifier would deliver a wrong or a second identifier. For example "ctrl+4" is the third case
// and must give exactly { 3 }, not also the 1 of the plain key.
TEST_F(X11HotKeyServiceTest, EachModifierIsItsXModifierAndOnlyTheExactCombinationFires)
{
    const struct {
        quint32 mask;
        const char* keys;
    } cases[] = {
        { 0, "4" },
        { HotKeyService::ShiftKey, "shift+4" },
        { HotKeyService::CommandKey, "ctrl+4" },
        { HotKeyService::OptionKey, "alt+4" },
        { HotKeyService::ControlKey, "super+4" },
        { CommandShift, "ctrl+shift+4" },
        { HotKeyService::ShiftKey | HotKeyService::CommandKey | HotKeyService::OptionKey | HotKeyService::ControlKey,
            "ctrl+alt+shift+super+4" },
    };
    quint32 identifier = 1;
    for (const auto& testCase : cases)
        ASSERT_TRUE(service->registerHotKey(Key4, testCase.mask, identifier++)) << testCase.keys;

    // The second loop walks the cases in the order they were registered, so counting from 1 again
    // yields each case's identifier.
    identifier = 1;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.keys);
        presses.clear();
        ASSERT_TRUE(press(testCase.keys));
        ASSERT_TRUE(waitForPresses(1));
        settle();
        EXPECT_EQ(presses, QList<quint32> { identifier });
        ++identifier;
    }
}

TEST_F(X11HotKeyServiceTest, AKeyHeldDownFiresOnceWithEitherKindOfRepeat)
{
    // By default the server sends a release and a press for each repeat, which looks like fast
    // typing. With detectable auto-repeat it sends presses only, and one release at the end. The
    // service has to see one press in both streams.
    for (const bool detectableRepeat : { false, true }) {
        SCOPED_TRACE(detectableRepeat ? "detectable auto-repeat" : "release and press repeats");
        if (detectableRepeat) {
            xcb_connection_t* serviceConnection = connection.get();
            // XKB requests are accepted only after the client has negotiated the extension. The
            // flag that follows applies to a single client, so both requests go over the service's
            // connection and not the rival's.
            const X11ReplyPointer<xcb_xkb_use_extension_reply_t> extension(
                xcb_xkb_use_extension_reply(serviceConnection, xcb_xkb_use_extension(serviceConnection, 1, 0), nullptr));
            ASSERT_TRUE(extension && extension->supported);
            const X11ReplyPointer<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(serviceConnection,
                xcb_xkb_per_client_flags(serviceConnection, XCB_XKB_ID_USE_CORE_KBD,
                    XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
                nullptr));
            ASSERT_TRUE(flags && (flags->value & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT));
        }
        const HotKeyReference reference = service->registerHotKey(Key4, CommandShift, 7);
        ASSERT_TRUE(reference);
        presses.clear();
        // The raw count shows that the server did repeat the key; without it the single press
        // expected below would prove nothing.
        keyPressEvents = 0;

        // Held well past the server's repeat delay.
        ASSERT_TRUE(server->xdotool({ "keydown", "ctrl+shift+4", "sleep", "1.5", "keyup", "ctrl+shift+4" }));
        ASSERT_TRUE(waitForPresses(1));
        settle();
        EXPECT_GT(keyPressEvents, 3) << "the server did not repeat the held key";
        EXPECT_EQ(presses, QList<quint32> { 7 });

        // The next press after the release counts again, also when the
        // modifiers went up before the key.
        ASSERT_TRUE(server->xdotool({ "keydown", "ctrl+shift+4", "keyup", "ctrl+shift", "keyup", "4" }));
        ASSERT_TRUE(press("ctrl+shift+4"));
        // One press from the long hold, one from the key released after its modifiers and one from
        // the plain press make three.
        ASSERT_TRUE(waitForPresses(3));
        settle();
        EXPECT_EQ(presses, (QList<quint32> { 7, 7, 7 }));
        // The next round registers the same combination on the same service, which would be
        // refused while this one stands.
        service->unregisterHotKey(reference);
    }
}

TEST_F(X11HotKeyServiceTest, ACombinationAnotherClientHoldsFailsWhileOthersWork)
{
    // The rival takes its grab first, since the server gives a combination to whoever asks first.
    ASSERT_TRUE(grabKey(other.get(), xKeycode(Key4), XControlShift));
    EXPECT_FALSE(service->registerHotKey(Key4, CommandShift, 1));
    ASSERT_TRUE(service->registerHotKey(Key5, CommandShift, 2));

    ASSERT_TRUE(press("ctrl+shift+5"));
    ASSERT_TRUE(waitForPresses(1));
    // The 4 is pressed between two 5s. Events arrive in order, so a wrongly delivered 4 would
    // already be in the list when the second 5 comes.
    ASSERT_TRUE(press("ctrl+shift+4"));
    ASSERT_TRUE(press("ctrl+shift+5"));
    ASSERT_TRUE(waitForPresses(2));
    settle();
    EXPECT_EQ(presses, (QList<quint32> { 2, 2 }));
}

TEST_F(X11HotKeyServiceTest, AFailedRegistrationLeavesNoVariantGrabbed)
{
    // The other client holds only the Caps Lock variant.
    ASSERT_TRUE(grabKey(other.get(), xKeycode(Key4), XControlShift | XCB_MOD_MASK_LOCK));
    // The service can get the other three variants but not this one. A hot key that worked only
    // with Caps Lock off must count as failed.
    EXPECT_FALSE(service->registerHotKey(Key4, CommandShift, 1));
    for (quint16 lock : XLockVariants) {
        // The rival holds this variant itself and could grab it again at any time, so trying it
        // would show nothing about the service.
        if (lock != XCB_MOD_MASK_LOCK) {
            EXPECT_TRUE(grabKey(other.get(), xKeycode(Key4), XControlShift | lock)) << lock;
        }
    }
}

TEST_F(X11HotKeyServiceTest, UnregisteringReleasesEveryVariant)
{
    const HotKeyReference reference = service->registerHotKey(Key4, CommandShift, 1);
    ASSERT_TRUE(reference);
    // Each attempt must fail, which shows from outside that the service holds all four grabs.
    for (quint16 lock : XLockVariants)
        EXPECT_FALSE(grabKey(other.get(), xKeycode(Key4), XControlShift | lock)) << lock;

    service->unregisterHotKey(reference);
    for (quint16 lock : XLockVariants)
        EXPECT_TRUE(grabKey(other.get(), xKeycode(Key4), XControlShift | lock)) << lock;
    // A reference already given back and an empty one must both be accepted without harm.
    service->unregisterHotKey(reference);
    service->unregisterHotKey({});
}

TEST_F(X11HotKeyServiceTest, SuspendingLetsTheKeysGoUntilResumed)
{
    ASSERT_TRUE(service->registerHotKey(Key4, CommandShift, 1));
    service->suspend();
    EXPECT_TRUE(service->isSuspended());
    // That the rival can take the key shows the service has let it go on the server, not merely
    // stopped reporting it. The grab is given back at once, so that the press below belongs to
    // nobody.
    ASSERT_TRUE(grabKey(other.get(), xKeycode(Key4), XControlShift));
    ungrabKey(other.get(), xKeycode(Key4), XControlShift);
    ASSERT_TRUE(press("ctrl+shift+4"));
    settle();
    EXPECT_TRUE(presses.isEmpty());

    // Registering while suspended still finds out whether the key is free.
    ASSERT_TRUE(grabKey(other.get(), xKeycode(Key5), XControlShift));
    // The refused registration must leave nothing behind, or the same combination could not be
    // registered two lines below.
    EXPECT_FALSE(service->registerHotKey(Key5, CommandShift, 2));
    ungrabKey(other.get(), xKeycode(Key5), XControlShift);
    ASSERT_TRUE(service->registerHotKey(Key5, CommandShift, 2));
    ASSERT_TRUE(press("ctrl+shift+5"));
    settle();
    EXPECT_TRUE(presses.isEmpty());

    // A key taken meanwhile stays silent; the others come back.
    ASSERT_TRUE(grabKey(other.get(), xKeycode(Key4), XControlShift));
    // Resuming tries every registered key again. Key4 is refused because the rival has it, yet its
    // registration stays, which the last part of this test relies on.
    service->resume();
    EXPECT_FALSE(service->isSuspended());
    ASSERT_TRUE(press("ctrl+shift+4"));
    ASSERT_TRUE(press("ctrl+shift+5"));
    ASSERT_TRUE(waitForPresses(1));
    settle();
    EXPECT_EQ(presses, QList<quint32> { 2 });

    // Once the other client lets go, the next resume takes it back.
    ungrabKey(other.get(), xKeycode(Key4), XControlShift);
    // The failed grab is not retried by itself when the key becomes free, so the test goes through
    // a full suspend and resume.
    service->suspend();
    service->resume();
    ASSERT_TRUE(press("ctrl+shift+4"));
    ASSERT_TRUE(waitForPresses(2));
    // The 2 is the earlier press of Key5; the 1 shows that Key4 kept its identifier through the
    // failed resume.
    EXPECT_EQ(presses, (QList<quint32> { 2, 1 }));
}

TEST_F(X11HotKeyServiceTest, ACombinationIsRegisteredOnlyOnceAndUnknownKeysNotAtAll)
{
    const HotKeyReference first = service->registerHotKey(Key4, CommandShift, 1);
    ASSERT_TRUE(first);
    EXPECT_FALSE(service->registerHotKey(Key4, CommandShift, 2));
    // Bits without an X modifier make no other combination.
    EXPECT_FALSE(service->registerHotKey(Key4, CommandShift | 0x0400, 3));
    service->unregisterHotKey(first);
    const HotKeyReference second = service->registerHotKey(Key4, CommandShift, 4);
    ASSERT_TRUE(second);
    // The number is not used again, so a stale copy of the first reference cannot unregister the
    // second.
    EXPECT_NE(second, first);

    // Neither code stands for a key that X can grab, so registration fails even though no
    // combination is taken.
    EXPECT_FALSE(service->registerHotKey(0x34, 0, 5));
    EXPECT_FALSE(service->registerHotKey(KeyCodeTable::NoKeyCode, 0, 6));

    ASSERT_TRUE(press("ctrl+shift+4"));
    ASSERT_TRUE(waitForPresses(1));
    settle();
    EXPECT_EQ(presses, QList<quint32> { 4 });
}

// The conversion is a static function, so this needs neither server nor service. Bits it does not
// know are dropped and not refused, which is why a mask made only of them gives 0, the same as no
// modifiers.
TEST(X11HotKeyServiceModifiers, HotKeyMaskBitsBecomeXModifiers)
{
    const struct {
        quint32 mask;
        quint16 modifiers;
    } cases[] = {
        { 0, 0 },
        { HotKeyService::ShiftKey, XCB_MOD_MASK_SHIFT },
        { HotKeyService::CommandKey, XCB_MOD_MASK_CONTROL },
        { HotKeyService::OptionKey, XCB_MOD_MASK_1 },
        { HotKeyService::ControlKey, XCB_MOD_MASK_4 },
        { 0x1B00, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4 },
        // Caps Lock and everything else have no part in a combination.
        { 0x0400 | 0x00FF | 0xE000, 0 },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(X11HotKeyService::xModifiersForMask(testCase.mask), testCase.modifiers) << testCase.mask;
}

// The map is a flat list, and an entry's index divided by the keycodes per modifier is its
// modifier's bit number. In "usual", 77 is at index 8, so 8 / 2 = 4 gives bit 0x10, Mod2; in
// "onMod3" index 10 gives bit 5, Mod3. In "twice" it is also at index 13, and 13 / 2 = 6 adds
// Mod4. Zeros fill unused places, and zero keycodes per modifier must not lead to a division.
TEST(X11HotKeyServiceModifiers, NumLocksBitIsWhereverTheModifierMapPutsIt)
{
    // Two keycodes a modifier: Shift, Lock, Control, Mod1 ... Mod5.
    const QList<quint8> usual { 50, 62, 66, 0, 37, 105, 64, 108, 77, 0, 0, 0, 133, 134, 92, 0 };
    const QList<quint8> onMod3 { 50, 62, 66, 0, 37, 105, 64, 108, 0, 0, 77, 0, 133, 134, 92, 0 };
    const QList<quint8> twice { 50, 62, 66, 0, 37, 105, 64, 108, 77, 0, 0, 0, 133, 77, 92, 0 };
    const struct {
        const char* name;
        QList<quint8> map;
        int keycodesPerModifier;
        QList<quint8> keycodes;
        quint16 bits;
    } cases[] = {
        { "Mod2", usual, 2, { 77 }, XCB_MOD_MASK_2 },
        { "Mod3", onMod3, 2, { 77 }, XCB_MOD_MASK_3 },
        { "Mod2 and Mod4", twice, 2, { 77 }, XCB_MOD_MASK_2 | XCB_MOD_MASK_4 },
        { "second of two keys", usual, 2, { 200, 77 }, XCB_MOD_MASK_2 },
        { "no modifier", onMod3, 2, { 78 }, 0 },
        { "empty places are no key", usual, 2, { 0 }, 0 },
        { "no Num Lock key", usual, 2, {}, 0 },
        { "a map cut short", { 50, 62, 66, 0, 37 }, 2, { 37 }, XCB_MOD_MASK_CONTROL },
        { "no places", usual, 0, { 77 }, 0 },
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(X11HotKeyService::modifierBitsOfKeycodes(testCase.map, testCase.keycodesPerModifier, testCase.keycodes),
            testCase.bits)
            << testCase.name;
    }
}

// Through Qt's own connection and event loop on the test run's X server,
// which other tests share: a single key without modifiers, pressed once, so
// that the keyboard is taken from them for no more than that press.
TEST(X11HotKeyServiceOnQtsConnection, ThePlatformsServiceDeliversPressesOnTheMainThread)
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    // This instance is shared with the rest of the process, so the test must leave neither its hot
    // key nor its handler behind.
    const std::shared_ptr<HotKeyService> service = HotKeyService::sharedInstance();
    ASSERT_NE(dynamic_cast<X11HotKeyService*>(service.get()), nullptr);

    QList<quint32> presses;
    bool onMainThread = true;
    service->setPressHandler([&](quint32 identifier) {
        presses.append(identifier);
        // Once false it stays false, so a single call on another thread is enough to fail the
        // test.
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        return false;
    });
    const HotKeyReference reference = service->registerHotKey(KeyF12, 0, 0x6F);
    ASSERT_TRUE(reference);
    ASSERT_EQ(QProcess::execute("xdotool", { "key", "F12" }), 0);
    // Nothing polls the connection by hand here. The press reaches the service only because Qt's
    // event loop passes native events on to it.
    EXPECT_TRUE(test::processEventsUntil([&] { return !presses.isEmpty(); }));
    EXPECT_EQ(presses, QList<quint32> { 0x6F });
    EXPECT_TRUE(onMainThread);

    service->unregisterHotKey(reference);
    // The handler refers to local variables of this test, and the service can live on after they
    // are gone.
    service->setPressHandler({});
}

} // namespace
} // namespace tarvel
