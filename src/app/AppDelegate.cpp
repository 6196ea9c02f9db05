/*
 * Joins the tray menu, the shortcuts, later starts of the program and the windows to one set of
 * commands, and keeps the icon, shortcuts and login item in step with the settings. The
 * constructor makes the menu and filters the application's events; applicationDidFinishLaunching()
 * then starts the timer and crash reporting and runs the second stage once. Window controllers and
 * the capture manager are made on first use, so code that only wants to hide or save tests the
 * member instead of calling the accessor. applicationWillTerminate() needs the parts alive, so it
 * belongs before the destructor.
 */
#include "app/AppDelegate.h"

#include "app/AboutWindowController.h"
#include "app/Application.h"
#include "app/ApplicationResources.h"
#include "app/PreferencesWindowController.h"
#include "app/ProductLinks.h"
#include "app/TaskbarPresence.h"
#include "app/TutorialWindowController.h"
#include "app/Updater.h"
#include "app/UsageBeacon.h"
#include "library/Library.h"
#include "platform/BuildInfo.h"
#include "platform/CrashReporter.h"
#include "platform/Log.h"
#include "platform/PhaseLog.h"
#include "platform/UserDefaults.h"
#include "settings/Preferences.h"
#include "system/LoginItem.h"
#include "system/ShortcutManager.h"
#include "window/CanvasCommands.h"
#include "window/CanvasWindowController.h"
#include "window/DebuggerEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

namespace tarvel {

namespace {

const QString logTag = QStringLiteral("AppDelegate");
const QString statusBarIconResource = QStringLiteral(":/app/StatusBarIcon.svg");
const QKeySequence quitKey(Qt::CTRL | Qt::Key_Q);

} // namespace

// The set used in normal running; single functions can be replaced before it goes to the
// constructor. Only startCrashReporter may be left empty, because it is tested before its call.
// The others are called without a test.
AppDelegate::Services AppDelegate::Services::standard()
{
    Services services;
    services.makeCaptureManager = [](Library& library, CaptureManager::Presenter presenter) {
        return std::make_unique<CaptureManager>(library, std::move(presenter));
    };
    services.setLoginItemEnabled = [](bool enabled) {
        return LoginItem::setEnabled(QString::fromLatin1(buildinfo::loginHelperIdentifier), enabled,
            QCoreApplication::applicationFilePath());
    };
    services.runAlert = [](const QString& text) {
        QMessageBox alert(QMessageBox::Warning, QStringLiteral("Tarvel"), text, QMessageBox::Ok);
        alert.exec();
    };
    services.startCrashReporter = [] {
        const QString folder = CrashReporter::defaultReportsFolderPath();
        // Reports of earlier runs are taken before this run's reporter is installed on the same
        // folder, and they are returned even when installing fails, so an old crash still gets
        // logged.
        const QStringList reports = CrashReporter::takeNewReports(folder);
        if (!CrashReporter::install(folder, QString::fromLatin1(buildinfo::version)))
            logMessage(logTag, QStringLiteral("Could not start the crash reporter in %1").arg(folder));
        return reports;
    };
    services.isSystemTrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    services.openUrl = [](const QUrl& address) { return QDesktopServices::openUrl(address); };
    services.terminate = [] { QCoreApplication::quit(); };
    services.sendUsageBeacon = [](bool force) { SendUsageBeacon(UsageBeaconAddress(), force); };
    return services;
}

AppDelegate::AppDelegate(Preferences& preferences, Library& library, UserDefaults& userDefaults, Services services, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_library(library)
    , m_userDefaults(userDefaults)
    , m_services(std::move(services))
    , m_taskbarPresence(std::make_unique<TaskbarPresence>())
{
    // Must precede the window icon and the tray icon, which are both loaded from resource paths.
    registerApplicationResources();
    // Task bars and window switchers that read a window's own icon show
    // the one the desktop entry names.
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/app/Tarvel.svg")));
    // Has to be done before the first _updateDockAndMenuBar(), which sets the key of
    // m_quitMenuItem without testing the pointer.
    _makeStatusBarMenu();
    qApp->installEventFilter(this);
    // One input event makes one undo step of the shown canvas.
    if (auto* application = qobject_cast<Application*>(qApp)) {
        // The handler captures this, so the destructor replaces it with an empty one. It looks at
        // the member when it runs, because the canvas controller does not exist yet here.
        application->setInputEventDidFinishHandler([this] {
            if (m_canvasWindowController)
                m_canvasWindowController->closeUndoEventGroup();
        });
    }
}

// First cuts what could call back into this object: the input handler, the event filter, the
// shortcut listener and the settings observer. Only then are the parts destroyed. The canvas
// controller goes last, since the instance server's handlers and the capture manager's presenter
// both reach it.
AppDelegate::~AppDelegate()
{
    if (auto* application = qobject_cast<Application*>(qApp))
        application->setInputEventDidFinishHandler({});
    // qApp is null once the application object is gone, and then there is no filter left to
    // remove.
    if (qApp)
        qApp->removeEventFilter(this);
    // Asks first, so that tearing down does not create a shortcut manager merely to leave it.
    if (ShortcutManager::hasSharedInstance())
        ShortcutManager::sharedInstance().removeListener(this);
    m_preferencesToken = {};
    m_tutorialWindowController.reset();
    // Goes after the arrow that was pointed at it and while its menu still exists, because the
    // icon does not own the menu.
    delete m_statusItem.data();
    m_instanceServer.reset();
    m_captureManager.reset();
    m_preferencesWindowController.reset();
    m_aboutWindowController.reset();
    m_canvasWindowController.reset();
}

QUrl AppDelegate::websiteAddress()
{
    return QUrl(ProductWebPageAddress);
}

QUrl AppDelegate::feedbackAddress()
{
    return QUrl(ContactPageAddress);
}

// Start-up and quit --------------------------------------------------------

void AppDelegate::applicationDidFinishLaunching()
{
    m_preferencesToken = NotificationCenter::defaultCenter().addObserver(PreferencesDidChangeNotification,
        [this](const Notification&) { _handlePreferencesDidChange(); });
    // The library was made and loaded when it was handed in.
    m_periodicTimer = new QTimer(this);
    // Keeps time to the full second only, which is enough for expiry. The interval constant is in
    // seconds and QTimer wants milliseconds, hence the factor of 1000 below.
    m_periodicTimer->setTimerType(Qt::VeryCoarseTimer);
    m_periodicTimer->setInterval(periodicUpdateIntervalSeconds * 1000);
    connect(m_periodicTimer, &QTimer::timeout, this, &AppDelegate::_handlePeriodicUpdate);
    m_periodicTimer->start();
    // The first clean-up runs at once, as the event loop starts.
    QMetaObject::invokeMethod(this, &AppDelegate::_handlePeriodicUpdate, Qt::QueuedConnection);

    // Under a debugger the service is not called at all, so with the standard one earlier reports
    // are not taken either and wait for the next ordinary start.
    if (!DebuggerEnvironment::isRunningInDebugger() && m_services.startCrashReporter) {
        for (const QString& report : m_services.startCrashReporter())
            logMessage(logTag, QStringLiteral("Tarvel crashed before; the report is kept at %1").arg(report));
    }
    _runSecondStage();
}

void AppDelegate::_runSecondStage()
{
    if (m_hasRunSecondStage)
        return;
    // Set before the steps, so that a call arriving while they run returns at once. The login item
    // is left out here; it is written when the settings change.
    m_hasRunSecondStage = true;
    _updateShortcuts();
    _updateDockAndMenuBar();
    _sendUsageBeaconAndCheckForUpdates();
}

void AppDelegate::_sendUsageBeaconAndCheckForUpdates()
{
    // Forced: a start always counts, whatever the schedule says.
    m_services.sendUsageBeacon(true);
    Updater::sharedInstance().checkForUpdatesInBackground();
}

void AppDelegate::applicationWillTerminate()
{
    // Whatever ends Tarvel (the menu, a signal, the session), what is shown
    // is kept and copies under way are finished before anything expires.
    if (m_canvasWindowController)
        m_canvasWindowController->saveCurrentLibraryItem();
    m_library.finishPendingCopies();
    _cleanupLibrary(true);
    m_tutorialWindowController.reset();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    // Toggling is right only because no window is visible; with one showing it would hide it. The
    // result is true in both cases and does not tell whether a window came up, which is why
    // openFilesOrShow() asks the controller afterwards.
    if (!hasVisibleWindows)
        canvasWindowController().toggleVisibility();
    return true;
}

bool AppDelegate::applicationOpenFile(const QString& path)
{
    // Turned away before the accessor below would make a canvas controller for nothing.
    if (path.isEmpty())
        return false;
    return canvasWindowController().importFilesAtPaths({ path });
}

bool AppDelegate::applicationOpenFiles(const QStringList& paths)
{
    return canvasWindowController().importFilesAtPaths(paths);
}

// Lazily made parts ---------------------------------------------------------

CanvasWindowController& AppDelegate::canvasWindowController()
{
    // Held over both the test and the making, so that two callers at once cannot make two
    // controllers.
    const std::lock_guard lock(m_lock);
    if (!m_canvasWindowController)
        m_canvasWindowController = std::make_unique<CanvasWindowController>(m_preferences, m_library, m_userDefaults);
    return *m_canvasWindowController;
}

PreferencesWindowController& AppDelegate::preferencesWindowController()
{
    const std::lock_guard lock(m_lock);
    if (!m_preferencesWindowController) {
        m_preferencesWindowController = std::make_unique<PreferencesWindowController>(m_preferences);
        // Links in the preferences go through the same service as the menu's, so replacing openUrl
        // covers both.
        m_preferencesWindowController->setWebAddressOpener(
            [this](const QString& address) { return m_services.openUrl(QUrl(address)); });
    }
    return *m_preferencesWindowController;
}

CaptureManager& AppDelegate::captureManager()
{
    const std::lock_guard lock(m_lock);
    if (!m_captureManager) {
        // The presenter looks the canvas controller up only when it is called, so making the
        // capture manager creates no canvas window. The lookup takes m_lock as well, which this
        // function still holds while the factory runs.
        m_captureManager = m_services.makeCaptureManager(m_library,
            [this](const std::shared_ptr<LibraryItem>& item, const QRectF& globalRect) {
                canvasWindowController().presentLibraryItem(item, globalRect);
            });
    }
    return *m_captureManager;
}

// Commands -------------------------------------------------------------------

bool AppDelegate::captureSelection()
{
    // Not forced, unlike the one at start, so the schedule decides whether anything is sent.
    m_services.sendUsageBeacon(false);
    CaptureManager& manager = captureManager();
    manager.captureSelection();
    // Asked after the start, so the answer tells whether a capture is really under way;
    // performCommand() passes it on to the later start that asked.
    return manager.isCapturing();
}

bool AppDelegate::showScreenshots()
{
    CanvasWindowController& controller = canvasWindowController();
    // Read before the toggle, because hiding counts as success too: visible then hidden gives
    // true, hidden then visible gives true, and only hidden that stays hidden gives false.
    const bool wasVisible = controller.isWindowVisible();
    controller.toggleVisibility();
    return wasVisible || controller.isWindowVisible();
}

void AppDelegate::importImage()
{
    // Done before another window or the browser comes up, so that a canvas shown as an overlay
    // does not stay in its way. Testing the member avoids making a controller just to hide it.
    if (m_canvasWindowController)
        m_canvasWindowController->hideIfOverlay();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    auto* panel = new QFileDialog(nullptr, tr("Import Image"), folder, CanvasCommands::importNameFilter());
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    // open() returns at once, so the dialog must delete itself. The chosen file arrives through
    // the signal above; a cancelled dialog sends none and nothing is imported.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (!path.isEmpty())
            canvasWindowController().importFilesAtPaths({ path });
    });
    panel->open();
    panel->activateWindow();
}

void AppDelegate::showPreferences()
{
    if (m_canvasWindowController)
        m_canvasWindowController->hideIfOverlay();
    PreferencesWindowController& controller = preferencesWindowController();
    controller.showWindow();
    if (QWidget* window = controller.window())
        window->activateWindow();
}

void AppDelegate::showAbout()
{
    if (m_canvasWindowController)
        m_canvasWindowController->hideIfOverlay();
    if (!m_aboutWindowController) {
        m_aboutWindowController = std::make_unique<AboutWindowController>(
            [this](const QString& address) { return m_services.openUrl(QUrl(address)); });
    }
    m_aboutWindowController->showWindow();
}

void AppDelegate::provideFeedback()
{
    if (m_canvasWindowController)
        m_canvasWindowController->hideIfOverlay();
    m_services.openUrl(feedbackAddress());
}

void AppDelegate::visitWebsite()
{
    if (m_canvasWindowController)
        m_canvasWindowController->hideIfOverlay();
    m_services.openUrl(websiteAddress());
}

void AppDelegate::quit()
{
    // Saved here while everything still runs. applicationWillTerminate() saves as well, for
    // endings that do not come through this command.
    if (m_canvasWindowController)
        m_canvasWindowController->saveCurrentLibraryItem();
    m_services.terminate();
}

// Later starts ------------------------------------------------------------------

bool AppDelegate::openFilesOrShow(const QStringList& paths)
{
    // With files, success means that they were imported, and only then is the window brought
    // forward. Without files, a visible window is activated and not toggled, as toggling would
    // hide it.
    if (!paths.isEmpty()) {
        if (!applicationOpenFiles(paths))
            return false;
        canvasWindowController().activateWindow();
        return true;
    }
    CanvasWindowController& controller = canvasWindowController();
    if (controller.isWindowVisible()) {
        controller.activateWindow();
        return true;
    }
    applicationShouldHandleReopen(false);
    return controller.isWindowVisible();
}

bool AppDelegate::performCommand(InstanceServer::Command command)
{
    switch (command) {
    case InstanceServer::Command::Capture:
        return captureSelection();
    case InstanceServer::Command::ToggleScreenshots:
        return showScreenshots();
    case InstanceServer::Command::ShowPreferences:
        showPreferences();
        return true;
    case InstanceServer::Command::Quit:
        // After the answer has gone out.
        QMetaObject::invokeMethod(this, &AppDelegate::quit, Qt::QueuedConnection);
        return true;
    // A background start wants nothing shown, so there is nothing to do but to confirm it.
    case InstanceServer::Command::Background:
        return true;
    }
    // Reached only by a value that is none of the enumerators. The switch has no default, so that
    // compilers can warn when a new command is not handled.
    return false;
}

bool AppDelegate::listenForLaterStarts(const QString& socketPath)
{
    // Both handlers capture this and reach the controllers, so the destructor drops the server
    // before them. The object stays even when listen() fails; the caller learns that from the
    // result.
    m_instanceServer = std::make_unique<InstanceServer>([this](const QStringList& paths) { return openFilesOrShow(paths); },
        [this](InstanceServer::Command command) { return performCommand(command); });
    return m_instanceServer->listen(socketPath);
}

// Shortcuts --------------------------------------------------------------------

bool AppDelegate::performShortcut(const Shortcut& shortcut)
{
    // The two tests are independent: when both commands have the same shortcut, one press runs
    // both. An unset shortcut is an empty optional and equals no Shortcut. The result tells that a
    // command was matched, not that it succeeded.
    bool performed = false;
    if (m_preferences.captureSelectionShortcut() == shortcut) {
        logPhase("capture-shortcut-pressed");
        captureSelection();
        performed = true;
    }
    if (m_preferences.showScreenshotsShortcut() == shortcut) {
        showScreenshots();
        performed = true;
    }
    return performed;
}

void AppDelegate::_updateShortcuts()
{
    QList<Shortcut> shortcuts;
    for (const std::optional<Shortcut>& shortcut : { m_preferences.captureSelectionShortcut(),
             m_preferences.captureWindowShortcut(), m_preferences.showScreenshotsShortcut() }) {
        if (shortcut)
            shortcuts.append(*shortcut);
    }
    // With nothing to register there is no reason to create the manager. Once it exists the empty
    // list must still reach it, or a shortcut the user has just cleared would stay registered.
    if (shortcuts.isEmpty() && !ShortcutManager::hasSharedInstance())
        return;
    ShortcutManager& manager = ShortcutManager::sharedInstance();
    manager.addListener(this);
    manager.setShortcuts(shortcuts);
}

// Settings -----------------------------------------------------------------------

void AppDelegate::_handlePreferencesDidChange()
{
    // Runs in full whichever setting changed, so each of these steps has to bear being repeated
    // with nothing new.
    _updateShortcuts();
    _updateLaunchHelper();
    _updateDockAndMenuBar();
}

void AppDelegate::_handlePeriodicUpdate()
{
    _cleanupLibrary(false);
}

void AppDelegate::_cleanupLibrary(bool atQuit)
{
    // The expiry setting is read at each clean-up, so a change takes effect at the next one
    // without touching the timer. The flag is false for the periodic runs and true from
    // applicationWillTerminate().
    m_library.removeExpiredItems(m_preferences.screenshotExpiration(), atQuit);
}

void AppDelegate::_updateLaunchHelper()
{
    if (!m_preferences.launchAtLogin()) {
        // A failed removal is only logged, and the setting stays off. A failed addition, below, is
        // told to the user.
        if (!m_services.setLoginItemEnabled(false))
            logMessage(logTag, QStringLiteral("Could not remove the login item"));
        return;
    }
    if (m_services.setLoginItemEnabled(true))
        return;
    m_services.runAlert(tr("Couldn't add Tarvel to Login Items list."));
    // Takes the setting back, so that it does not claim a login item that could not be added. The
    // standard alert waits for the user, so this happens after it is dismissed.
    m_preferences.setLaunchAtLogin(false);
}

bool AppDelegate::showsStatusItem() const
{
    // QSystemTrayIcon counts as visible once show() was called, even with no tray to sit in, so
    // the tray is asked for separately.
    return m_statusItem && m_statusItem->isVisible() && m_services.isSystemTrayAvailable();
}

bool AppDelegate::showsDockIcon() const
{
    return m_taskbarPresence->showsWindowsInTaskbar();
}

void AppDelegate::_updateDockAndMenuBar()
{
    const IconModeBehaviour behaviour = Preferences::iconModeBehaviour(m_preferences.iconMode(), m_preferences.allowsQuit());
    const bool trayAvailable = m_services.isSystemTrayAvailable();
    // The empty sequence does two things: the menu shows no key, and eventFilter() finds it empty
    // and swallows Ctrl+Q without quitting.
    m_quitMenuItem->setShortcut(behaviour.quitHasKeyEquivalent ? quitKey : QKeySequence());

    // Without a tray to show the icon in, the windows stay in the task bar,
    // so that Tarvel can still be found.
    const bool showsDockIcon = behaviour.showsDockIcon || (behaviour.showsStatusItem && !trayAvailable);
    // The flag keeps this to one message, since the function runs again at each change of the
    // settings.
    if (behaviour.showsStatusItem && !trayAvailable && !m_hasLoggedMissingTray) {
        m_hasLoggedMissingTray = true;
        logMessage(logTag, QStringLiteral("There is no system tray; Tarvel's windows show in the task bar instead"));
    }
    // For a mode with the tray icon alone this is false while there is a tray and true while there
    // is none; for a mode that shows the dock icon it is true either way.
    m_taskbarPresence->setShowsWindowsInTaskbar(showsDockIcon);
    // A tray that starts after Tarvel (both started at login) takes the
    // icon in by itself; the windows then leave the task bar.
    if (behaviour.showsStatusItem && !trayAvailable) {
        // Made once and then only started and stopped. When a tray turns up, the handler calls
        // this function again, which takes the other branch and stops the timer. A tray that goes
        // away later is noticed at the next change of the settings.
        if (!m_trayWatchTimer) {
            m_trayWatchTimer = new QTimer(this);
            m_trayWatchTimer->setInterval(trayWatchIntervalMilliseconds);
            connect(m_trayWatchTimer, &QTimer::timeout, this, [this] {
                if (m_services.isSystemTrayAvailable())
                    _updateDockAndMenuBar();
            });
        }
        m_trayWatchTimer->start();
    } else if (m_trayWatchTimer) {
        m_trayWatchTimer->stop();
    }

    if (!behaviour.showsStatusItem) {
        // The arrow goes before the icon it points at. Deleting a null pointer does nothing, so
        // this also holds when no icon was ever made.
        m_tutorialWindowController.reset();
        delete m_statusItem.data();
        return;
    }
    if (m_statusItem) {
        // An arrow that found no tray to point into tries again once there is one.
        if (trayAvailable && m_tutorialWindowController && !m_tutorialWindowController->window())
            m_tutorialWindowController->orderInWithStatusItem(m_statusItem);
        return;
    }
    // Made even without a tray: it moves into one that starts later.
    m_statusItem = new QSystemTrayIcon(QIcon(statusBarIconResource), this);
    m_statusItem->setToolTip(QStringLiteral("Tarvel"));
    // The icon does not take ownership, so the menu outlives it and serves again if a later change
    // of mode makes a new icon.
    m_statusItem->setContextMenu(m_statusBarMenu.get());
    connect(m_statusItem, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Every click opens the menu, the icon's only purpose.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            m_statusBarMenu->popup(QCursor::pos());
    });
    m_statusItem->show();
    // The key is set when the menu opens, not when the arrow is shown, so a user who has never
    // opened the menu gets the arrow again at the next start.
    if (!m_userDefaults.boolForKey(didShowArrowKey)) {
        m_tutorialWindowController = std::make_unique<TutorialWindowController>();
        m_tutorialWindowController->orderInWithStatusItem(m_statusItem);
    }
}

// The tray menu ------------------------------------------------------------------

void AppDelegate::_makeStatusBarMenu()
{
    m_statusBarMenu = std::make_unique<QMenu>();
    // The object name is what menuItemNamed() and validateUserInterfaceItem() go by, because
    // titles are translated and one of them changes. A name altered here must be altered there
    // too.
    const auto add = [this](const char* name, const QString& title, auto command) {
        QAction* action = m_statusBarMenu->addAction(title);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, command);
        return action;
    };
    add("captureSelection", tr("Capture Screen Region"), [this] { captureSelection(); });
    add("showScreenshots", tr("Show Screenshots…"), [this] { showScreenshots(); });
    add("importImage", tr("Import Image…"), [this] { importImage(); });
    m_statusBarMenu->addSeparator();
    add("showPreferences", tr("Preferences…"), [this] { showPreferences(); });
    add("showAbout", tr("About Tarvel"), [this] { showAbout(); });
    add("provideFeedback", tr("Send Feedback…"), [this] { provideFeedback(); });
    add("visitWebsite", tr("Tarvel Web Site"), [this] { visitWebsite(); });
    m_statusBarMenu->addSeparator();
    m_quitMenuItem = add("quit", tr("Quit Tarvel"), [this] { quit(); });
    // The key is answered application-wide by the event filter; the menu
    // only shows it.
    m_quitMenuItem->setShortcutContext(Qt::WidgetShortcut);
    // Platforms may leave keys out of context menus, so this item asks for its key to be shown.
    m_quitMenuItem->setShortcutVisibleInContextMenu(true);
    // The title and the enabled states depend on the canvas window and the library, so they are
    // worked out afresh each time, just before the menu appears.
    connect(m_statusBarMenu.get(), &QMenu::aboutToShow, this, [this] {
        menuWillOpen();
        _validateStatusBarMenu();
    });
    // Once now as well, so that the items are right for code that reads them before the menu has
    // ever opened.
    _validateStatusBarMenu();
}

QAction* AppDelegate::menuItemNamed(const QByteArray& name) const
{
    for (QAction* action : m_statusBarMenu->actions()) {
        if (action->objectName() == QLatin1String(name))
            return action;
    }
    return nullptr;
}

void AppDelegate::_validateStatusBarMenu()
{
    for (QAction* action : m_statusBarMenu->actions()) {
        if (!action->isSeparator())
            action->setEnabled(validateUserInterfaceItem(action));
    }
}

bool AppDelegate::validateUserInterfaceItem(QAction* item)
{
    // A null item and each item but this one is always enabled. This one also gets its title here,
    // so validating it changes the menu.
    if (!item || item->objectName() != QLatin1String("showScreenshots"))
        return true;
    // A controller not made yet shows no window.
    const bool isVisible = m_canvasWindowController && m_canvasWindowController->isWindowVisible();
    item->setText(isVisible ? tr("Hide Screenshots") : tr("Show Screenshots…"));
    // An empty library has nothing to show, so the item is disabled whatever its title says.
    return !m_library.items().isEmpty();
}

void AppDelegate::menuWillOpen()
{
    // Recorded before the arrow is taken down, so that a later _updateDockAndMenuBar() does not
    // bring it back.
    m_userDefaults.setBool(didShowArrowKey, true);
    m_userDefaults.synchronize();
    if (m_tutorialWindowController) {
        m_tutorialWindowController->orderOut();
        m_tutorialWindowController.reset();
    }
}

// The Quit key ---------------------------------------------------------------------

bool AppDelegate::_isQuitKey(const QEvent* event) const
{
    // The cast is valid only for key events; eventFilter() checks the type before it calls this.
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The keypad flag is ignored, but other modifiers must match exactly: Ctrl+Q passes,
    // Ctrl+Shift+Q does not.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return key->key() == Qt::Key_Q && modifiers == Qt::ControlModifier;
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+Q is the Quit item's key: it quits from any of Tarvel's windows
    // when the icon mode and the allowsQuit setting give the item the key,
    // and does nothing otherwise. Taking the key before any window's own
    // shortcut keeps that one rule for every window.
    const QEvent::Type type = event->type();
    // The filter sits on the application and sees events for each object, so a key press passes
    // for the native window first and then for the widget. Taking only widgets answers it once.
    // The type test has to stand before _isQuitKey().
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && watched->isWidgetType() && _isQuitKey(event)) {
        if (type == QEvent::ShortcutOverride) {
            // Accepting the override makes Qt deliver the key as an ordinary press instead of
            // triggering a shortcut. That press then comes through here again and is dealt with
            // below.
            event->accept();
            return true;
        }
        // Repeats from a key held down are swallowed without another quit(). Returning true also
        // keeps the press from travelling on to parent widgets, each of which would bring it here
        // again.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat() && m_quitMenuItem && !m_quitMenuItem->shortcut().isEmpty())
            quit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tarvel
