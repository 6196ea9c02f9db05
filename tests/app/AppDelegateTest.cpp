/*
 * Runs the application delegate on real preferences, library and defaults in a temporary folder,
 * with the services it calls replaced. The fixture's services() turns those calls into counters
 * and lists, and start() builds the delegate, launches it and lets waiting events run. Tests then
 * change a preference, trigger a menu item or send a command, and read the recorders or the
 * delegate's state. Dropping the delegate and calling start() again over the same stores plays a
 * restart. The shared shortcut manager outlives each delegate, so the order of the tests matters
 * for the first one.
 */
#include "app/AppDelegate.h"

#include "app/AboutWindowController.h"
#include "app/PreferencesWindowController.h"
#include "app/TaskbarPresence.h"
#include "app/TutorialWindowController.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "platform/BuildInfo.h"
#include "platform/UserDefaults.h"
#include "settings/Preferences.h"
#include "system/LoginItem.h"
#include "system/ShortcutManager.h"
#include "window/CanvasWindowController.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QUrl>
#include <QWidget>

namespace tarvel {
namespace {

using test::processEventsUntil;

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A value inherited from the shell would otherwise decide whether the crash reporter
        // starts.
        qunsetenv("TarvelInDebugger");
        defaults = std::make_unique<UserDefaults>(root + "/tarvel.ini");
        // No tips item: the library starts empty unless a test fills it.
        defaults->setBool(QStringLiteral("did-add-tips"), true);
        preferences = std::make_unique<Preferences>(*defaults);
        // The clock reads the member on each call, so a test moves the library's time by assigning
        // to now.
        library = std::make_unique<Library>(root + "/Screenshots", *defaults, [this] { return now; });
    }

    void TearDown() override
    {
        // The delegate was built on the library and preferences, so it goes first. The recorders
        // are declared after it and would be destroyed before it; resetting here keeps them alive
        // for a service called while it shuts down.
        delegate.reset();
        library.reset();
        preferences.reset();
    }

    AppDelegate::Services services()
    {
        AppDelegate::Services services;
        services.makeCaptureManager = [this](Library& library, CaptureManager::Presenter presenter) {
            // Counts how often a manager is made, which shows that the delegate makes one only
            // when a capture needs it.
            ++captureManagersMade;
            // A capture tool that ends at once without a picture.
            return std::make_unique<CaptureManager>(library, std::move(presenter), QStringLiteral("/bin/true"));
        };
        services.setLoginItemEnabled = [this](bool enabled) {
            loginItemCalls.append(enabled);
            // Turning the login item off always succeeds; turning it on succeeds as the test has
            // chosen.
            return !enabled || loginItemSucceeds;
        };
        services.runAlert = [this](const QString& text) { alerts.append(text); };
        services.startCrashReporter = [this] {
            ++crashReporterStarts;
            return QStringList();
        };
        services.isSystemTrayAvailable = [this] { return trayAvailable; };
        services.openUrl = [this](const QUrl& address) {
            openedAddresses.append(address);
            return true;
        };
        // Only counts, so the process and the delegate carry on after a quit and the test can go
        // on using both.
        services.terminate = [this] { ++terminations; };
        services.sendUsageBeacon = [this](bool force) { beacons.append(force); };
        return services;
    }

    AppDelegate& start()
    {
        // The new delegate is built before the assignment destroys the old one. Tests that restart
        // therefore reset the delegate first, or two would exist side by side on the same stores.
        delegate = std::make_unique<AppDelegate>(*preferences, *library, *defaults, services());
        delegate->applicationDidFinishLaunching();
        // Gives work that the launch leaves to the event loop a turn before the test looks at the
        // result.
        QCoreApplication::processEvents();
        return *delegate;
    }

    // Adds a screenshot dated as asked. The clock is moved only around newItem(), and the picture
    // is written to the item's path before addItem(), so the library receives an item whose file
    // already exists.
    std::shared_ptr<LibraryItem> capture(const QDateTime& date)
    {
        const QDateTime saved = now;
        now = date;
        auto item = library->newItem();
        now = saved;
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(qRgb(200, 40, 40));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so works only in
        // void functions.
        EXPECT_TRUE(image.save(item->screenshotPath(), "PNG"));
        library->addItem(item);
        return item;
    }

    QString root = test::makeTemporaryFolder();
    // A fixed moment, so that ages in days do not depend on when the tests run.
    QDateTime now = QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<Library> library;
    std::unique_ptr<AppDelegate> delegate;

    int captureManagersMade = 0;
    QList<bool> loginItemCalls;
    bool loginItemSucceeds = true;
    QStringList alerts;
    int crashReporterStarts = 0;
    bool trayAvailable = true;
    QList<QUrl> openedAddresses;
    int terminations = 0;
    QList<bool> beacons;
};

// Kept first: the shared shortcut manager must not exist yet.
TEST_F(AppDelegateTest, ShortcutsReachTheManagerOnlyOnceOneIsSet)
{
    const Shortcut captureKey(21, Shortcut::CommandKeyMask | Shortcut::ShiftKeyMask);
    const Shortcut windowKey(23, Shortcut::CommandKeyMask | Shortcut::ShiftKeyMask);
    AppDelegate& app = start();
    ASSERT_TRUE(app.hasRunSecondStage());
    EXPECT_FALSE(ShortcutManager::hasSharedInstance()) << "no shortcut set, yet a manager was made";

    // The delegate follows the setting, so the manager has to exist as soon as the setter returns.
    preferences->setCaptureSelectionShortcut(captureKey);
    ASSERT_TRUE(ShortcutManager::hasSharedInstance());
    EXPECT_EQ(ShortcutManager::sharedInstance().shortcuts(), QList<Shortcut> { captureKey });
    EXPECT_TRUE(ShortcutManager::sharedInstance().listeners().contains(&app));

    preferences->setCaptureWindowShortcut(windowKey);
    preferences->setShowScreenshotsShortcut(captureKey);
    // The order is capture selection, capture window, show screenshots, whatever order they were
    // set in. A shortcut used twice is listed twice.
    EXPECT_EQ(ShortcutManager::sharedInstance().shortcuts(), (QList<Shortcut> { captureKey, windowKey, captureKey }));

    // The start sent the beacon, forced; every capture sends it unforced.
    EXPECT_EQ(beacons, QList<bool> { true });
    // The same shortcut in both settings runs both commands.
    capture(now);
    // The item captured just before gives the second command something to show; with an empty
    // library there would be no window to check below.
    EXPECT_TRUE(app.performShortcut(captureKey));
    EXPECT_EQ(captureManagersMade, 1);
    // The tool exits at once, but the manager learns of it only when events are processed, so the
    // capture still counts as running here.
    EXPECT_TRUE(app.captureManager().isCapturing());
    EXPECT_EQ(beacons, (QList<bool> { true, false }));
    EXPECT_TRUE(app.canvasWindowController().isWindowVisible());
    // The window shortcut is registered, but nothing answers it here.
    EXPECT_FALSE(app.performShortcut(windowKey));
    EXPECT_FALSE(app.performShortcut(Shortcut(0, Shortcut::CommandKeyMask)));

    // The setters take an optional, and std::nullopt clears the shortcut. get() is needed because
    // std::unique_ptr has no ->* operator.
    for (auto clear : { &Preferences::setCaptureSelectionShortcut, &Preferences::setCaptureWindowShortcut,
             &Preferences::setShowScreenshotsShortcut })
        (preferences.get()->*clear)(std::nullopt);
    EXPECT_TRUE(ShortcutManager::sharedInstance().shortcuts().isEmpty());
    EXPECT_TRUE(ShortcutManager::sharedInstance().shortcutIDToRefMap().isEmpty());
    // Lets the running capture end before the delegate is destroyed.
    processEventsUntil([&] { return !app.captureManager().isCapturing(); });
    delegate.reset();
    // The manager outlives the delegate, so a listener that is gone must not leave a null entry in
    // its list.
    EXPECT_FALSE(ShortcutManager::sharedInstance().listeners().contains(nullptr));
}

TEST_F(AppDelegateTest, IconModesDecideTrayIconTaskBarAndQuitKey)
{
    struct Case {
        qint64 iconMode;
        bool allowsQuit;
        IconModeBehaviour behaviour;
    };
    // The inner braces give task bar icon, tray icon and quit key, in that order. Mode 1 with
    // quitting allowed is { true, false, true }: in the task bar, not in the tray, with Ctrl+Q.
    // The key needs both the task bar icon and allowsQuit, so mode 0 never has it. The values 3
    // and -1 show nothing at all.
    const Case cases[] = {
        { 0, true, { false, true, false } },
        { 0, false, { false, true, false } },
        { 1, true, { true, false, true } },
        { 1, false, { true, false, false } },
        { 2, true, { true, true, true } },
        { 2, false, { true, true, false } },
        { 3, true, { false, false, false } },
        { -1, true, { false, false, false } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Preferences::iconModeBehaviour(c.iconMode, c.allowsQuit), c.behaviour) << c.iconMode << " " << c.allowsQuit;

    // The delegate follows each change of the settings.
    AppDelegate& app = start();
    // Task bars that read the windows' own icon show Tarvel's.
    EXPECT_FALSE(QGuiApplication::windowIcon().availableSizes().isEmpty() && QGuiApplication::windowIcon().pixmap(32).isNull());
    // One delegate goes through all the rows without a restart. The third and fourth rows share
    // mode 1, so there a change of allowsQuit alone has to take the key away.
    for (const Case& c : cases) {
        preferences->setAllowsQuit(c.allowsQuit);
        preferences->setIconMode(c.iconMode);
        const std::string label = std::to_string(c.iconMode) + (c.allowsQuit ? " allowing quit" : "");
        EXPECT_EQ(app.statusItem() != nullptr, c.behaviour.showsStatusItem) << label;
        EXPECT_EQ(app.showsStatusItem(), c.behaviour.showsStatusItem) << label;
        EXPECT_EQ(app.showsDockIcon(), c.behaviour.showsDockIcon) << label;
        EXPECT_EQ(app.quitMenuItem()->shortcut(), c.behaviour.quitHasKeyEquivalent ? QKeySequence(Qt::CTRL | Qt::Key_Q) : QKeySequence())
            << label;
    }
}

TEST_F(AppDelegateTest, WithoutATrayTheWindowsStayInTheTaskBar)
{
    trayAvailable = false;
    preferences->setIconMode(0);
    AppDelegate& app = start();
    // Mode 0 asks for the tray icon only. Without a tray that would leave no icon anywhere, so the
    // task bar stands in for it.
    EXPECT_FALSE(app.showsStatusItem());
    EXPECT_TRUE(app.showsDockIcon());

    // A tray that comes later takes the icon, and the windows leave the task bar.
    trayAvailable = true;
    // The delegate looks for a tray at intervals, so the wait allows three of them before it gives
    // up.
    EXPECT_TRUE(processEventsUntil([&] { return !app.showsDockIcon(); }, 3 * AppDelegate::trayWatchIntervalMilliseconds));
    EXPECT_TRUE(app.showsStatusItem());

    // The mode that wants neither keeps to its word.
    trayAvailable = false;
    preferences->setIconMode(3);
    EXPECT_FALSE(app.showsDockIcon());
}

TEST_F(AppDelegateTest, LeavingTheTaskBarKeepsTheWindowsAndTheKeyWindow)
{
    // Mode 2 has the windows in the task bar, so the change to mode 0 below really takes them out.
    preferences->setIconMode(2);
    AppDelegate& app = start();
    QWidget behind;
    QWidget front;
    for (QWidget* window : { &behind, &front }) {
        window->resize(200, 120);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    front.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&front));
    EXPECT_FALSE(TaskbarPresence::windowSkipsTaskbar(&front));

    preferences->setIconMode(0);
    // Gives a late hide or loss of focus time to arrive; checked at once, the windows could look
    // untouched.
    QTest::qWait(50);
    for (QWidget* window : { &behind, &front }) {
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(TaskbarPresence::windowSkipsTaskbar(window));
    }
    EXPECT_EQ(QApplication::activeWindow(), &front);

    // A window shown later follows the mode too; the menu does not.
    QWidget later;
    later.show();
    // Checked without waiting: the window must have the mark as soon as it is shown.
    EXPECT_TRUE(TaskbarPresence::windowSkipsTaskbar(&later));
    // A menu is a top-level widget to Qt as well, so the delegate has to tell it apart from
    // ordinary windows.
    EXPECT_FALSE(TaskbarPresence::isApplicationWindow(app.statusBarMenu()));

    preferences->setIconMode(1);
    for (QWidget* window : { &behind, &front, &later })
        EXPECT_FALSE(TaskbarPresence::windowSkipsTaskbar(window));
    EXPECT_FALSE(app.statusItem());
}

TEST_F(AppDelegateTest, CtrlQQuitsOnlyWhenTheQuitItemHasTheKey)
{
    struct Case {
        qint64 iconMode;
        bool allowsQuit;
        int terminations;
    };
    // The last row allows quitting but has no task bar icon in mode 0, so Ctrl+Q must do nothing.
    const Case cases[] = { { 1, true, 1 }, { 2, true, 1 }, { 1, false, 0 }, { 0, true, 0 } };
    AppDelegate& app = start();
    QWidget window;
    window.show();
    window.activateWindow();
    // Qt matches key shortcuts against the active window. This one knows nothing of the delegate,
    // so the key has to work in any window of the program.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const Case& c : cases) {
        preferences->setAllowsQuit(c.allowsQuit);
        preferences->setIconMode(c.iconMode);
        terminations = 0;
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(terminations, c.terminations) << c.iconMode << " " << c.allowsQuit;
        // Q alone is anybody's key.
        QTest::keyClick(&window, Qt::Key_Q);
        EXPECT_EQ(terminations, c.terminations);
    }
    // The last row left mode 0, where the item has no key and the count is 0. The menu item itself
    // still quits, which brings the count to 1.
    app.menuItemNamed("quit")->trigger();
    EXPECT_EQ(terminations, 1);
}

TEST_F(AppDelegateTest, CleanUpRemovesNothingOnTheTimerWithMinusOneAndEverythingAtQuit)
{
    // The ages are 0, 3 and 400 days, measured from the fixture's fixed date.
    const auto today = capture(now);
    const auto threeDaysOld = capture(now.addDays(-3));
    const auto longAgo = capture(now.addDays(-400));

    preferences->setScreenshotExpiration(-1);
    start();
    // The first clean-up ran as the event loop started.
    QCoreApplication::processEvents();
    EXPECT_EQ(library->items().size(), 3);

    preferences->setScreenshotExpiration(3);
    // The clean-up runs at a start, so a restart applies the new limit without waiting for the
    // timer.
    delegate.reset();
    start();
    QCoreApplication::processEvents();
    // With a limit of 3 the item that is exactly three days old goes too.
    EXPECT_EQ(library->items(), LibraryItemList { today });

    preferences->setScreenshotExpiration(0);
    // Called directly in place of a real quit. A limit of 0 leaves today's item alone.
    delegate->applicationWillTerminate();
    EXPECT_EQ(library->items().size(), 1);
    preferences->setScreenshotExpiration(-1);
    // The same -1 that kept everything on the timer empties the library at quit.
    delegate->applicationWillTerminate();
    EXPECT_TRUE(library->items().isEmpty());
}

TEST_F(AppDelegateTest, TheShowScreenshotsItemSaysWhatItWillDo)
{
    AppDelegate& app = start();
    QAction* item = app.menuItemNamed("showScreenshots");
    ASSERT_TRUE(item);
    // With an empty library the item is disabled, yet its text is still set.
    EXPECT_FALSE(app.validateUserInterfaceItem(item));
    EXPECT_EQ(item->text(), QStringLiteral("Show Screenshots…"));
    // Validation runs whenever the menu opens, so it must not build the window just to learn
    // whether it is visible.
    EXPECT_FALSE(app.hasCanvasWindowController()) << "asking made the window";

    capture(now);
    EXPECT_TRUE(app.validateUserInterfaceItem(item));
    EXPECT_TRUE(app.showScreenshots());
    ASSERT_TRUE(app.canvasWindowController().isWindowVisible());
    EXPECT_TRUE(app.validateUserInterfaceItem(item));
    EXPECT_EQ(item->text(), QStringLiteral("Hide Screenshots"));
    EXPECT_TRUE(app.validateUserInterfaceItem(app.menuItemNamed("quit")));

    // Opening the menu validates it.
    app.canvasWindowController().hide();
    // Emitting the signal stands for opening the menu, without a popup that would grab the mouse
    // and keyboard.
    emit app.statusBarMenu()->aboutToShow();
    EXPECT_EQ(item->text(), QStringLiteral("Show Screenshots…"));
    EXPECT_TRUE(item->isEnabled());
}

TEST_F(AppDelegateTest, TheArrowShowsUntilTheMenuIsFirstOpened)
{
    preferences->setIconMode(0);
    AppDelegate& app = start();
    ASSERT_TRUE(app.statusItem());
    EXPECT_TRUE(app.tutorialWindowController());

    emit app.statusBarMenu()->aboutToShow();
    EXPECT_FALSE(app.tutorialWindowController());
    // Written to disk at once: a restart over the file does not show it.
    UserDefaults reread(defaults->filePath());
    EXPECT_TRUE(reread.boolForKey(AppDelegate::didShowArrowKey));

    // Mode 1 removes the tray icon and mode 0 makes a new one, which must not bring the arrow
    // back.
    preferences->setIconMode(1);
    preferences->setIconMode(0);
    EXPECT_TRUE(app.statusItem());
    EXPECT_FALSE(app.tutorialWindowController());
    delegate.reset();
    EXPECT_FALSE(start().tutorialWindowController());
}

TEST_F(AppDelegateTest, ALoginItemThatCannotBeWrittenIsReportedAndTurnedOff)
{
    start();
    preferences->setLaunchAtLogin(true);
    EXPECT_EQ(loginItemCalls.last(), true);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(preferences->launchAtLogin());

    preferences->setLaunchAtLogin(false);
    EXPECT_EQ(loginItemCalls.last(), false);

    loginItemCalls.clear();
    loginItemSucceeds = false;
    preferences->setLaunchAtLogin(true);
    EXPECT_EQ(alerts, QStringList { QStringLiteral("Couldn't add Tarvel to Login Items list.") });
    EXPECT_FALSE(preferences->launchAtLogin());
    // Turning it off again removes whatever is there.
    EXPECT_EQ(loginItemCalls, (QList<bool> { true, false }));
}

TEST_F(AppDelegateTest, TheLoginItemStartsThisProgramInTheBackground)
{
    // Uses the real service, not the fixture's recorder, so this test writes an actual autostart
    // entry.
    const auto setEnabled = AppDelegate::Services::standard().setLoginItemEnabled;
    const QString entry = LoginItem::autostartEntryPath(QString::fromLatin1(buildinfo::loginHelperIdentifier));
    // Stops the test before anything is written unless the entry lies under XDG_CONFIG_HOME. If
    // the variable is unset the prefix is just "/autostart/", which does not match either.
    ASSERT_TRUE(entry.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/")) << entry.toStdString();
    ASSERT_TRUE(entry.endsWith("LaunchTarvel.desktop")) << entry.toStdString();

    ASSERT_TRUE(setEnabled(true));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The line breaks on both sides pin the whole line, so an extra argument or a path without
    // quoting fails.
    EXPECT_TRUE(text.contains("\nExec=" + LoginItem::quotedExecArgument(QCoreApplication::applicationFilePath()) + " --background\n"))
        << text.toStdString();
    ASSERT_TRUE(setEnabled(false));
    EXPECT_FALSE(QFile::exists(entry));
}

TEST_F(AppDelegateTest, TheCrashReporterStartsUnlessInTheDebugger)
{
    struct Case {
        const char* value;
        int starts;
    };
    // The value counts as a number, and anything but zero means a debugger: "12" stops the
    // reporter as "1" does, while "yes" is no number and lets it start like "0".
    const Case cases[] = { { nullptr, 1 }, { "0", 1 }, { "yes", 1 }, { "1", 0 }, { "12", 0 } };
    for (const Case& c : cases) {
        if (c.value)
            qputenv("TarvelInDebugger", c.value);
        else
            qunsetenv("TarvelInDebugger");
        crashReporterStarts = 0;
        delegate.reset();
        EXPECT_TRUE(start().hasRunSecondStage()) << (c.value ? c.value : "unset");
        EXPECT_EQ(crashReporterStarts, c.starts) << (c.value ? c.value : "unset");
    }
    // The environment belongs to the whole process, so the last value would reach whatever runs
    // next.
    qunsetenv("TarvelInDebugger");
}

TEST_F(AppDelegateTest, LaterStartsOpenFilesShowAndQuit)
{
    AppDelegate& app = start();
    // Nothing to show in an empty library.
    EXPECT_FALSE(app.openFilesOrShow({}));
    EXPECT_FALSE(app.applicationOpenFile(QString()));
    EXPECT_FALSE(app.openFilesOrShow({ root + "/missing.png" }));

    const QString picture = root + "/picture.png";
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(qRgb(10, 120, 200));
    ASSERT_TRUE(image.save(picture, "PNG"));
    EXPECT_TRUE(app.openFilesOrShow({ picture }));
    EXPECT_EQ(library->items().size(), 1);
    EXPECT_TRUE(app.canvasWindowController().isWindowVisible());

    // Background succeeds but changes nothing on screen: the toggle after it hides the window, so
    // it was still visible.
    EXPECT_TRUE(app.performCommand(InstanceServer::Command::Background));
    EXPECT_TRUE(app.performCommand(InstanceServer::Command::ToggleScreenshots));
    EXPECT_FALSE(app.canvasWindowController().isWindowVisible());
    EXPECT_TRUE(app.applicationShouldHandleReopen(false));
    EXPECT_TRUE(app.canvasWindowController().isWindowVisible());

    // Quitting waits for the answer to go out first.
    EXPECT_TRUE(app.performCommand(InstanceServer::Command::Quit));
    // The command only schedules the quit. Terminating inside performCommand() would end the
    // program before the caller had its reply.
    EXPECT_EQ(terminations, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(terminations, 1);

    app.menuItemNamed("showPreferences")->trigger();
    PreferencesWindowController& preferencesWindow = app.preferencesWindowController();
    ASSERT_TRUE(preferencesWindow.isWindowLoaded());
    EXPECT_TRUE(preferencesWindow.window()->isVisible());
    // The same window again, from a later start too.
    EXPECT_TRUE(app.performCommand(InstanceServer::Command::ShowPreferences));
    EXPECT_EQ(&app.preferencesWindowController(), &preferencesWindow);
    // The overlay was visible until the settings opened, so opening them has to hide it.
    EXPECT_FALSE(app.canvasWindowController().isWindowVisible()) << "the overlay stayed over the settings";

    app.menuItemNamed("showAbout")->trigger();
    ASSERT_TRUE(app.aboutWindowController());
    EXPECT_TRUE(app.aboutWindowController()->window()->isVisible());
    AboutWindowController* about = app.aboutWindowController();
    app.menuItemNamed("showAbout")->trigger();
    EXPECT_EQ(app.aboutWindowController(), about);

    app.menuItemNamed("visitWebsite")->trigger();
    app.menuItemNamed("provideFeedback")->trigger();
    EXPECT_EQ(openedAddresses, (QList<QUrl> { AppDelegate::websiteAddress(), AppDelegate::feedbackAddress() }));
}

TEST_F(AppDelegateTest, TheImportPanelImportsTheChosenFileWithoutBlocking)
{
    AppDelegate& app = start();
    const QString picture = root + "/chosen.png";
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(30, 160, 60));
    ASSERT_TRUE(image.save(picture, "PNG"));

    // Has to return with the panel still open; a dialog run in its own event loop would hold the
    // test here for ever.
    app.importImage();
    QFileDialog* panel = nullptr;
    // The delegate is not asked for its panel, so the test looks through all top-level widgets for
    // a visible file dialog.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            panel = dialog;
    }
    ASSERT_TRUE(panel) << "no open panel on screen";
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Import Image"));
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
    // Opening the panel imports nothing; only accepting it does.
    EXPECT_TRUE(library->items().isEmpty());

    panel->selectFile(picture);
    // QFileDialog makes accept() protected while QDialog has it public. The call is virtual, so
    // the cast still runs the file dialog's own version.
    static_cast<QDialog*>(panel)->accept();
    // Read straight after accept() without processing events, so the import has to finish within
    // that call.
    ASSERT_EQ(library->items().size(), 1);
    EXPECT_TRUE(app.canvasWindowController().isWindowVisible());
}

} // namespace
} // namespace tarvel
