#pragma once

#include "app/InstanceServer.h"
#include "platform/NotificationCenter.h"
#include "system/CaptureManager.h"
#include "system/ShortcutListener.h"

#include <QAction>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <mutex>

class QMenu;
class QTimer;
class QUrl;

namespace tarvel {

class AboutWindowController;
class CanvasWindowController;
class Library;
class Preferences;
class PreferencesWindowController;
class TaskbarPresence;
class TutorialWindowController;
class UserDefaults;

// Starts and ends Tarvel and carries its application-wide commands: those
// of the tray icon's menu, the global shortcuts and later starts of the
// program. It owns the capture manager and the canvas window controller,
// each made on first use, the tray icon and the first-start arrow, keeps
// the shortcuts, the login item and the icon mode those of the settings, and
// clears out expired captures every three hours and at quit.
//
// Main thread only.
class AppDelegate final : public QObject, public ShortcutListener {
    Q_OBJECT

public:
    // The services the delegate uses outside the process; tests give their
    // own.
    struct Services {
        std::function<std::unique_ptr<CaptureManager>(Library& library, CaptureManager::Presenter presenter)> makeCaptureManager;
        // Writes or removes the login item; false when that fails.
        std::function<bool(bool enabled)> setLoginItemEnabled;
        // Shows an alert and waits for the user to close it.
        std::function<void(const QString& text)> runAlert;
        // Installs the crash handler; answers the reports of earlier crashes
        // not noticed before.
        std::function<QStringList()> startCrashReporter;
        std::function<bool()> isSystemTrayAvailable;
        std::function<bool(const QUrl& address)> openUrl;
        // Ends the event loop.
        std::function<void()> terminate;
        // The usage beacon to the update-check address; forced, it goes out
        // whatever its schedule says.
        std::function<void(bool force)> sendUsageBeacon;

        static Services standard();
    };

    AppDelegate(Preferences& preferences, Library& library, UserDefaults& userDefaults, Services services = Services::standard(),
        QObject* parent = nullptr);
    ~AppDelegate() override;

    // Between two clean-ups of the library.
    static constexpr int periodicUpdateIntervalSeconds = 10800;
    // How often a tray is looked for while the icon waits for one.
    static constexpr int trayWatchIntervalMilliseconds = 2000;
    // The user-defaults key that says the tray menu has been opened once.
    static inline const QString didShowArrowKey = QStringLiteral("did-show-arrow");

    // Application life.
    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    // A start of tarvel without files while it runs: shows the screenshots
    // when no window is on screen; always true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    bool applicationOpenFile(const QString& path);
    bool applicationOpenFiles(const QStringList& paths);

    // Made on first use, then the same one until the delegate goes.
    CaptureManager& captureManager();
    CanvasWindowController& canvasWindowController();
    bool hasCanvasWindowController() const { return m_canvasWindowController != nullptr; }
    PreferencesWindowController& preferencesWindowController();

    // The tray menu's commands. captureSelection answers whether a capture
    // runs, showScreenshots whether anything was shown or hidden.
    bool captureSelection();
    bool showScreenshots();
    void importImage();
    void showPreferences();
    void provideFeedback();
    void visitWebsite();
    // Saves the shown item and quits.
    void quit();

    // A later start's wishes: files to open, or a command.
    bool openFilesOrShow(const QStringList& paths);
    bool performCommand(InstanceServer::Command command);
    // Serves later starts at the socket; false when it cannot listen.
    bool listenForLaterStarts(const QString& socketPath);

    bool performShortcut(const Shortcut& shortcut) override;
    // Titles the Show Screenshots item for what it will do and enables it
    // only with captures in the library; answers whether item is enabled.
    bool validateUserInterfaceItem(QAction* item);
    // The tray menu opens: the arrow has done its work.
    void menuWillOpen();

    bool hasRunSecondStage() const { return m_hasRunSecondStage; }
    QSystemTrayIcon* statusItem() const { return m_statusItem; }
    // Whether the tray icon is up in a tray (rather than waiting for one).
    bool showsStatusItem() const;
    bool showsDockIcon() const;
    QMenu* statusBarMenu() const { return m_statusBarMenu.get(); }
    QAction* quitMenuItem() const { return m_quitMenuItem; }
    // The tray menu's item for a command: "captureSelection",
    // "showScreenshots", "importImage", "showPreferences", "showAbout",
    // "provideFeedback", "visitWebsite", "quit".
    QAction* menuItemNamed(const QByteArray& name) const;
    TutorialWindowController* tutorialWindowController() const { return m_tutorialWindowController.get(); }
    // Made on the first showAbout.
    AboutWindowController* aboutWindowController() const { return m_aboutWindowController.get(); }

    static QUrl websiteAddress();
    static QUrl feedbackAddress();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _runSecondStage();
    void _sendUsageBeaconAndCheckForUpdates();
    void _handlePreferencesDidChange();
    void _handlePeriodicUpdate();
    void _cleanupLibrary(bool atQuit);
    void _updateShortcuts();
    void _updateLaunchHelper();
    void _updateDockAndMenuBar();
    void _makeStatusBarMenu();
    void _validateStatusBarMenu();
    void showAbout();
    bool _isQuitKey(const QEvent* event) const;

    Preferences& m_preferences;
    Library& m_library;
    UserDefaults& m_userDefaults;
    Services m_services;

    std::recursive_mutex m_lock;
    std::unique_ptr<CanvasWindowController> m_canvasWindowController;
    std::unique_ptr<CaptureManager> m_captureManager;
    std::unique_ptr<PreferencesWindowController> m_preferencesWindowController;
    std::unique_ptr<AboutWindowController> m_aboutWindowController;
    std::unique_ptr<TaskbarPresence> m_taskbarPresence;
    std::unique_ptr<TutorialWindowController> m_tutorialWindowController;
    std::unique_ptr<InstanceServer> m_instanceServer;
    std::unique_ptr<QMenu> m_statusBarMenu;
    QPointer<QAction> m_quitMenuItem;
    QPointer<QSystemTrayIcon> m_statusItem;
    QTimer* m_periodicTimer = nullptr;
    QTimer* m_trayWatchTimer = nullptr;
    NotificationToken m_preferencesToken;
    bool m_hasRunSecondStage = false;
    bool m_hasLoggedMissingTray = false;
};

} // namespace tarvel
