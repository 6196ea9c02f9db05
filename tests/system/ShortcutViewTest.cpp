/*
 * Drives the shortcut recorder with made-up key and mouse events and checks what it records, when
 * it signals a change, how it looks and when it suspends the global shortcuts. RecorderWindow sets
 * up the scene: a fixed US layout, a manager of its own and a line edit on either side of the
 * recorder. A test usually gives the view a shortcut, calls startRecording(), attaches a spy and
 * then sends input, so the spy counts only what the input caused. Focus ties it together, since
 * gaining it starts recording and Tab, Escape or a click on the clear icon ends it.
 */
#include "system/ShortcutView.h"

#include "platform/KeyboardLayout.h"
#include "platform/NullHotKeyService.h"
#include "platform/USKeyboardLayout.h"
#include "system/ShortcutManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace tarvel {
namespace {

// X keycodes of a PC keyboard (evdev code + 8).
constexpr quint32 XKeyA = 38;
constexpr quint32 XKey5 = 14;
constexpr quint32 XKeyK = 45;
constexpr quint32 XKeyTab = 23;
constexpr quint32 XKeyBackspace = 22;
constexpr quint32 XKeyDelete = 119;
constexpr quint32 XKeyEscape = 9;
constexpr quint32 XKeyShiftLeft = 50;

// These masks use other names than Qt does. The cases below expect Qt's ControlModifier to be
// recorded as Command, MetaModifier as Control and AltModifier as Option.
constexpr quint64 Shift = Shortcut::ShiftKeyMask;
constexpr quint64 Control = Shortcut::ControlKeyMask;
constexpr quint64 Option = Shortcut::OptionKeyMask;
constexpr quint64 Command = Shortcut::CommandKeyMask;

// A window with a line edit before and after the recorder, so that focus has
// somewhere to go.
class RecorderWindow {
public:
    RecorderWindow()
    {
        // The layout is set for the whole process, so the names and key codes do not depend on the
        // machine running the tests. The destructor takes it back, or it would leak into later
        // tests.
        KeyboardLayout::setCurrentForTesting(std::make_shared<USKeyboardLayout>());
        auto* layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        view = new ShortcutView(&window);
        after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(view);
        layout->addWidget(after);
        // With a manager of its own, each window starts unsuspended and tests can read
        // isSuspended() without touching the process's shared manager.
        view->setShortcutManager(&manager);
        window.resize(240, 120);
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window. Without this wait setFocus() might not take
        // effect in time, and startRecording() would fail.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~RecorderWindow() { KeyboardLayout::setCurrentForTesting(nullptr); }

    void startRecording()
    {
        // Focus alone starts the recording; no other call is made. The ASSERT leaves only this
        // helper when it fails, not the test that called it.
        view->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(view->isRecording());
    }

    // Sends the key as the platform would: the widget with the focus gets
    // the shortcut override first, then the press.
    void press(int key, Qt::KeyboardModifiers modifiers, quint32 xKeycode, const QString& text = {},
        bool autoRepeat = false)
    {
        // The target is looked up once, before the first event. When the press moves the focus, as
        // Tab does, the release still goes to the widget that got the press.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        // The X keycode travels as the native scan code, which is where the physical key is read
        // from. The native virtual key stays 0.
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, xKeycode, 0, quint32(modifiers), text, autoRepeat);
        QApplication::sendEvent(target, &override);
        QKeyEvent event(QEvent::KeyPress, key, modifiers, xKeycode, 0, quint32(modifiers), text, autoRepeat);
        QApplication::sendEvent(target, &event);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, xKeycode, 0, quint32(modifiers), text);
        QApplication::sendEvent(target, &release);
    }

    // Asks the view for its present pill frame, so that clicks still hit the icon's place after
    // the layout or a test has resized the view.
    QPoint clearIconCentre() const
    {
        return ShortcutView::rectOfClearIconForFrame(view->pillFrame()).center().toPoint();
    }

    // Declared before the window so that it is destroyed after it: the window deletes the view as
    // its child, and a view that is still recording has to release a manager that still exists.
    ShortcutManager manager { std::make_shared<NullHotKeyService>(QString()) };
    QWidget window;
    QLineEdit* before = nullptr;
    ShortcutView* view = nullptr;
    QLineEdit* after = nullptr;
};

TEST(ShortcutViewTest, CombinationsAreRecordedFromThePhysicalKey)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 xKeycode;
        QString text;
        // Empty means that the press is refused, which also means no activated signal.
        std::optional<Shortcut> recorded;
    };
    // The first number of a Shortcut follows the X keycode and not the Qt key: keycode 38 gives
    // 0x00 whether Qt reports A or Q. A combination needs a modifier and a physical key, so
    // keycode 0 is refused even with Ctrl held.
    const Case cases[] = {
        { "Shift-A", Qt::Key_A, Qt::ShiftModifier, XKeyA, "A", Shortcut(0x00, Shift) },
        { "Ctrl is Command", Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier, XKey5, "%", Shortcut(0x17, Command | Shift) },
        { "Super is Control, Alt is Option", Qt::Key_K, Qt::MetaModifier | Qt::AltModifier, XKeyK, "k", Shortcut(0x28, Control | Option) },
        // An AZERTY layout prints Q on the key where QWERTY has A.
        { "same key, other layout", Qt::Key_Q, Qt::ControlModifier, XKeyA, "q", Shortcut(0x00, Command) },
        { "keypad flag dropped", Qt::Key_K, Qt::ControlModifier | Qt::KeypadModifier, XKeyK, "k", Shortcut(0x28, Command) },
        { "A alone", Qt::Key_A, Qt::NoModifier, XKeyA, "a", std::nullopt },
        { "Shift alone, pressed", Qt::Key_Shift, Qt::ShiftModifier, XKeyShiftLeft, "", std::nullopt },
        { "no physical key", Qt::Key_A, Qt::ControlModifier, 0, "a", std::nullopt },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Each case gets a new window, so a shortcut recorded by one case cannot pass for the
        // result of the next.
        RecorderWindow recorder;
        recorder.startRecording();
        QSignalSpy actions(recorder.view, &ShortcutView::activated);
        recorder.press(entry.key, entry.modifiers, entry.xKeycode, entry.text);
        EXPECT_EQ(recorder.view->shortcut(), entry.recorded);
        EXPECT_EQ(actions.count(), entry.recorded ? 1 : 0);
        // Holds for recorded and refused presses alike: a combination does not end the recording.
        EXPECT_TRUE(recorder.view->isRecording());
    }
}

TEST(ShortcutViewTest, CapsLockAndNumLockAreNeverRecorded)
{
    // Qt has no Caps Lock modifier; the lock bits only reach the native
    // modifiers, which the recorder does not read.
    RecorderWindow recorder;
    recorder.startRecording();
    const quint32 capsAndNumLock = 0x02 | 0x10;
    // The lock bits go into the native modifiers, next to a plain ControlModifier. If the recorder
    // read the native value, the flags checked below would not come out as Command alone.
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, XKeyA, 0, capsAndNumLock, "a");
    QApplication::sendEvent(recorder.view, &event);
    ASSERT_TRUE(recorder.view->shortcut());
    EXPECT_EQ(recorder.view->shortcut()->modifierFlags(), Command);
    // With every bit set, only the four known masks may come out. Keypad and other Qt flags have
    // to be dropped.
    EXPECT_EQ(ShortcutView::modifierFlagsForModifiers(Qt::KeyboardModifiers(0xFFFFFFFF)), Shift | Control | Option | Command);
}

TEST(ShortcutViewTest, ALaterCombinationReplacesTheFirst)
{
    RecorderWindow recorder;
    recorder.startRecording();
    QSignalSpy actions(recorder.view, &ShortcutView::activated);
    recorder.press(Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier, XKey5, "%");
    recorder.press(Qt::Key_K, Qt::MetaModifier | Qt::AltModifier, XKeyK, "k");
    EXPECT_EQ(recorder.view->shortcut(), Shortcut(0x28, Control | Option));
    EXPECT_EQ(actions.count(), 2);
    // Holding the keys repeats the press; that is no further change.
    recorder.press(Qt::Key_K, Qt::MetaModifier | Qt::AltModifier, XKeyK, "k", true);
    EXPECT_EQ(actions.count(), 2);
}

TEST(ShortcutViewTest, BackspaceAndDeleteClearAndRecordingGoesOn)
{
    for (const auto& [key, xKeycode] : { std::pair { Qt::Key_Backspace, XKeyBackspace }, std::pair { Qt::Key_Delete, XKeyDelete } }) {
        RecorderWindow recorder;
        // Set before the spy is attached, so the single signal counted below is the one for
        // clearing.
        recorder.view->setShortcut(Shortcut(0x00, Command));
        recorder.startRecording();
        QSignalSpy actions(recorder.view, &ShortcutView::activated);
        recorder.press(key, Qt::NoModifier, xKeycode);
        EXPECT_EQ(recorder.view->shortcut(), std::nullopt);
        EXPECT_EQ(actions.count(), 1);
        EXPECT_TRUE(recorder.view->isRecording());
        EXPECT_EQ(recorder.view->text(), "Type shortcut");
    }
}

// Escape leaves without a change, so no signal is sent, unlike Backspace and Delete, which count
// as a change to no shortcut.
TEST(ShortcutViewTest, EscapeEndsRecordingAndKeepsTheShortcut)
{
    RecorderWindow recorder;
    recorder.view->setShortcut(Shortcut(0x28, Command));
    recorder.startRecording();
    QSignalSpy actions(recorder.view, &ShortcutView::activated);
    recorder.press(Qt::Key_Escape, Qt::NoModifier, XKeyEscape);
    EXPECT_FALSE(recorder.view->isRecording());
    EXPECT_EQ(recorder.view->shortcut(), Shortcut(0x28, Command));
    EXPECT_EQ(actions.count(), 0);
}

TEST(ShortcutViewTest, TabAndShiftTabMoveTheFocusOn)
{
    RecorderWindow recorder;
    recorder.startRecording();
    recorder.press(Qt::Key_Tab, Qt::NoModifier, XKeyTab);
    EXPECT_TRUE(recorder.after->hasFocus());
    recorder.startRecording();
    // Qt reports Shift-Tab as Key_Backtab from the same physical key. Shift with a key is
    // otherwise a valid combination, so Tab needs its own treatment; the last check makes sure it
    // was not recorded.
    recorder.press(Qt::Key_Backtab, Qt::ShiftModifier, XKeyTab);
    EXPECT_TRUE(recorder.before->hasFocus());
    EXPECT_EQ(recorder.view->shortcut(), std::nullopt);
}

TEST(ShortcutViewTest, KeysAreNotRecordedWithoutTheFocus)
{
    RecorderWindow recorder;
    recorder.after->setFocus();
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, XKeyA, 0, 0, "a");
    // Called directly, as no event would reach a view without the focus. False tells the caller
    // that the key was not taken.
    EXPECT_FALSE(recorder.view->performKeyEquivalent(&event));
    EXPECT_EQ(recorder.view->shortcut(), std::nullopt);
}

TEST(ShortcutViewTest, ClickingTheClearIconOfAnIdleRecorderClearsWithoutTakingTheFocus)
{
    RecorderWindow recorder;
    recorder.after->setFocus();
    recorder.view->setShortcut(Shortcut(0x00, Command));
    QSignalSpy actions(recorder.view, &ShortcutView::activated);
    // The press only arms the icon. The shortcut goes and the signal comes with the release, so
    // both are checked on either side of it.
    QTest::mousePress(recorder.view, Qt::LeftButton, {}, recorder.clearIconCentre());
    EXPECT_TRUE(recorder.view->isMouseDownInClearIcon());
    EXPECT_EQ(actions.count(), 0);
    // The release counts wherever the pointer is.
    QTest::mouseRelease(recorder.view, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(recorder.view->isMouseDownInClearIcon());
    EXPECT_EQ(recorder.view->shortcut(), std::nullopt);
    EXPECT_EQ(actions.count(), 1);
    EXPECT_FALSE(recorder.view->isRecording());
    EXPECT_TRUE(recorder.after->hasFocus());
}

TEST(ShortcutViewTest, ClickingTheClearIconWhileRecordingClearsAndEndsRecording)
{
    RecorderWindow recorder;
    recorder.view->setShortcut(Shortcut(0x00, Command));
    recorder.startRecording();
    QSignalSpy actions(recorder.view, &ShortcutView::activated);
    QTest::mouseClick(recorder.view, Qt::LeftButton, {}, recorder.clearIconCentre());
    EXPECT_EQ(recorder.view->shortcut(), std::nullopt);
    EXPECT_EQ(actions.count(), 1);
    // Clearing with the mouse ends the recording, where clearing with Backspace or Delete lets it
    // go on.
    EXPECT_FALSE(recorder.view->isRecording());
}

TEST(ShortcutViewTest, AClickElsewhereStartsRecordingAndWithoutAShortcutTheIconIsNotThere)
{
    RecorderWindow recorder;
    recorder.after->setFocus();
    // Clicks the very spot where the icon would be. With no shortcut set there is nothing to
    // clear, so the click counts as one on the recorder itself.
    QTest::mouseClick(recorder.view, Qt::LeftButton, {}, recorder.clearIconCentre());
    EXPECT_TRUE(recorder.view->isRecording());
    EXPECT_FALSE(recorder.view->isMouseDownInClearIcon());

    recorder.after->setFocus();
    recorder.view->setShortcut(Shortcut(0x00, Command));
    // The icon sits at the right end of the pill, so a point 20 pixels from the left edge is well
    // away from it.
    QTest::mouseClick(recorder.view, Qt::LeftButton, {}, QPoint(20, recorder.view->height() / 2));
    EXPECT_TRUE(recorder.view->isRecording());
    EXPECT_EQ(recorder.view->shortcut(), Shortcut(0x00, Command));
}

TEST(ShortcutViewTest, TheGlobalShortcutsAreSuspendedExactlyWhileRecording)
{
    RecorderWindow recorder;
    EXPECT_FALSE(recorder.manager.isSuspended());
    recorder.startRecording();
    EXPECT_TRUE(recorder.manager.isSuspended());
    // Recording a combination must not lift the suspension; only the end of the recording does.
    recorder.press(Qt::Key_A, Qt::ControlModifier, XKeyA, "a");
    EXPECT_TRUE(recorder.manager.isSuspended());
    recorder.press(Qt::Key_Tab, Qt::NoModifier, XKeyTab);
    EXPECT_FALSE(recorder.manager.isSuspended());

    recorder.startRecording();
    recorder.press(Qt::Key_Escape, Qt::NoModifier, XKeyEscape);
    EXPECT_FALSE(recorder.manager.isSuspended());

    recorder.startRecording();
    // Setting a shortcut from code during a recording does not end it. It makes the clear icon
    // appear, and the click on that icon is what ends the recording here.
    recorder.view->setShortcut(Shortcut(0x00, Command));
    QTest::mouseClick(recorder.view, Qt::LeftButton, {}, recorder.clearIconCentre());
    EXPECT_FALSE(recorder.manager.isSuspended());

    // A recorder that goes away while recording gives the keys back.
    recorder.startRecording();
    // Deleting a child also removes it from its parent, so the window does not delete it again.
    // The view pointer must not be used after this.
    delete recorder.view;
    EXPECT_FALSE(recorder.manager.isSuspended());
}

TEST(ShortcutViewTest, MenuKeysOfTheWindowAreRecordedInstead)
{
    RecorderWindow recorder;
    QAction close(&recorder.window);
    close.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    recorder.window.addAction(&close);
    QSignalSpy triggered(&close, &QAction::triggered);
    // Through the window, as the platform delivers keys, so that the
    // window's shortcuts get their chance.
    QTest::keyClick(recorder.window.windowHandle(), Qt::Key_K, Qt::ControlModifier);
    // Proves that the action answers to Ctrl+K while nothing is recorded. Without this, the
    // unchanged count at the end could also mean that the shortcut never worked.
    ASSERT_EQ(triggered.count(), 1);
    recorder.startRecording();
    QTest::keyClick(recorder.window.windowHandle(), Qt::Key_K, Qt::ControlModifier);
    // While recording, the view claims the key in the shortcut override that Qt sends first, so
    // the key does not reach the action.
    EXPECT_EQ(triggered.count(), 1);
}

TEST(ShortcutViewTest, TheLookOfEachState)
{
    struct Case {
        const char* name;
        std::optional<Shortcut> shortcut;
        bool recording;
        QString text;
        bool showsIcon;
        double borderAlpha;
    };
    const Case cases[] = {
        { "idle, none", std::nullopt, false, "Click to record shortcut", false, 0.33 },
        { "idle, set", Shortcut(49, Command | Shift), false, QString::fromUtf8("⇧⌘Space"), true, 0.33 },
        { "recording, none", std::nullopt, true, "Type shortcut", false, 0.15 },
        { "recording, set", Shortcut(122, Control), true, QString::fromUtf8("⌃F1"), true, 0.15 },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        RecorderWindow recorder;
        // A fixed size makes the pixel positions below exact. The pill lies 3 pixels in from the
        // edge and is 194 wide, so the icon starts at 3 + 194 - 18 = 179 and at 3 + 4 = 7 from the
        // top.
        recorder.view->resize(200, 28);
        recorder.view->setShortcut(entry.shortcut);
        if (entry.recording)
            recorder.startRecording();
        else
            recorder.after->setFocus();
        EXPECT_EQ(recorder.view->text(), entry.text);
        QImage picture(recorder.view->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        recorder.view->render(&picture);

        const QRectF icon = ShortcutView::rectOfClearIconForFrame(recorder.view->pillFrame());
        // 14 × 14, 18 points in from the right edge, centred on whole points.
        EXPECT_EQ(icon, QRectF(3 + 194 - 18, 3 + 4, 14, 14));
        // Five pixels above the centre lies disc and not cross. The disc is grey there, below 220,
        // while the bare pill is lighter.
        const QColor iconCentre = picture.pixelColor(icon.center().toPoint() + QPoint(0, -5));
        EXPECT_EQ(iconCentre.red() < 220, entry.showsIcon) << iconCentre.name().toStdString();

        // The border on the pill's top edge, over a white ground.
        const QColor border = picture.pixelColor(100, 3);
        // A black border at this opacity over a pill of 0.95 white. While idle, 255 * 0.95 * (1 -
        // 0.33) gives 162; the tolerance of 6 covers blending and antialiasing.
        const int expected = int(std::lround(255 * 0.95 * (1 - entry.borderAlpha)));
        if (!entry.recording) {
            EXPECT_NEAR(border.red(), expected, 6);
        } else {
            EXPECT_NE(border, picture.pixelColor(100, 1)) << "the focus ring lies outside the pill";
        }
    }
}

TEST(ShortcutViewTest, TheClearIconIsACrossInAGreyDisc)
{
    for (const double ratio : { 1.0, 2.0 }) {
        SCOPED_TRACE(ratio);
        const QImage normal = ShortcutView::clearIconImage(false, ratio);
        const QImage pressed = ShortcutView::clearIconImage(true, ratio);
        // The size is in pixels: at a ratio of 2 the 14-point icon is an image of 28 × 28.
        EXPECT_EQ(normal.size(), QSize(14, 14) * ratio);
        EXPECT_EQ(normal.devicePixelRatio(), ratio);
        // Takes points and reads the pixel they fall in. At ratio 2, (7, 1.5) is pixel (14, 3); at
        // ratio 1 the fraction is cut off and it is (7, 1).
        const auto at = [ratio](const QImage& image, double x, double y) {
            return image.pixelColor(int(x * ratio), int(y * ratio));
        };
        EXPECT_EQ(at(normal, 0.2, 0.2).alpha(), 0) << "outside the disc";
        EXPECT_EQ(at(normal, 7, 7).alpha(), 0) << "the cross's centre is cut out";
        EXPECT_EQ(at(normal, 7, 1.5).alpha(), 255);
        // Top to bottom: 0.75 to 0.66 normally, 0.66 to 0.5 while pressed.
        EXPECT_NEAR(at(normal, 7, 1.5).red(), 0.74 * 255, 3);
        // At 12.5 of 14 points the shade has gone about 0.89 of its way from 0.75 to 0.66, which
        // gives 0.67. The tolerance of 3 covers the cut-off fraction of the sampled row.
        EXPECT_NEAR(at(normal, 7, 12.5).red(), 0.67 * 255, 3);
        EXPECT_NEAR(at(pressed, 7, 1.5).red(), 0.65 * 255, 3);
        EXPECT_NEAR(at(pressed, 7, 12.5).red(), 0.51 * 255, 3);
    }
}

TEST(ShortcutViewTest, WithoutAManagerGivenTheProcesssOneIsSuspendedEvenWhenTheFirstShortcutMakesIt)
{
    RecorderWindow recorder;
    // Without a manager of its own the view has to fall back on the shared one, which may not
    // exist yet when the recording begins.
    recorder.view->setShortcutManager(nullptr);
    // As the application does: the manager is made once there is a shortcut.
    QObject::connect(recorder.view, &ShortcutView::activated, [] { ShortcutManager::sharedInstance(); });
    recorder.startRecording();
    recorder.press(Qt::Key_A, Qt::ControlModifier, XKeyA, "a");
    ASSERT_TRUE(ShortcutManager::hasSharedInstance());
    // The first recorded shortcut sends activated, and the handler above makes the manager in the
    // middle of the recording. It has to end up suspended although it was not there when the
    // recording started.
    EXPECT_TRUE(ShortcutManager::sharedInstance().isSuspended());
    recorder.press(Qt::Key_Escape, Qt::NoModifier, XKeyEscape);
    EXPECT_FALSE(ShortcutManager::sharedInstance().isSuspended());
}

} // namespace
} // namespace tarvel
