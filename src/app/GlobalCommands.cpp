/*
 * Carries out captures and the showing or hiding of screenshots, both when called directly and
 * when a global shortcut arrives through performShortcut(). Finished captures go from the capture
 * manager to the canvas window through a callback. The constructor registers the shortcuts once,
 * and a preferences notification repeats that on each change.
 */
#include "app/GlobalCommands.h"

#include "library/Library.h"
#include "platform/PhaseLog.h"
#include "settings/Preferences.h"
#include "system/CaptureManager.h"
#include "system/ShortcutManager.h"
#include "window/CanvasWindowController.h"

namespace tarvel {

GlobalCommands::GlobalCommands(CanvasWindowController& canvasWindowController, Library& library, QObject* parent)
    : QObject(parent)
    , m_canvasWindowController(canvasWindowController)
    , m_library(library)
{
    m_preferencesToken = NotificationCenter::defaultCenter().addObserver(PreferencesDidChangeNotification,
        [this](const Notification&) { _updateShortcuts(); });
    _updateShortcuts();
}

// Defined here, where CaptureManager is a complete type, as the unique_ptr member needs that to
// delete it.
GlobalCommands::~GlobalCommands() = default;

CaptureManager& GlobalCommands::captureManager()
{
    if (!m_captureManager) {
        m_captureManager = std::make_unique<CaptureManager>(m_library,
            [this](const std::shared_ptr<LibraryItem>& item, const QRectF& globalRect) {
                m_canvasWindowController.presentLibraryItem(item, globalRect);
            });
    }
    return *m_captureManager;
}

bool GlobalCommands::captureSelection()
{
    CaptureManager& manager = captureManager();
    manager.captureSelection();
    return manager.isCapturing();
}

bool GlobalCommands::showScreenshots()
{
    // Remembered before the toggle, since hiding counts as success too. Only hidden before and
    // still hidden after gives false.
    const bool wasVisible = m_canvasWindowController.isWindowVisible();
    m_canvasWindowController.toggleVisibility();
    return wasVisible || m_canvasWindowController.isWindowVisible();
}

bool GlobalCommands::performShortcut(const Shortcut& shortcut)
{
    const Preferences& preferences = *Preferences::sharedInstance();
    bool performed = false;
    // An unset shortcut is an empty optional, which never equals a real one, so it cannot match
    // here.
    if (preferences.captureSelectionShortcut() == shortcut) {
        logPhase("capture-shortcut-pressed");
        captureSelection();
        performed = true;
    }
    if (preferences.showScreenshotsShortcut() == shortcut) {
        showScreenshots();
        performed = true;
    }
    return performed;
}

void GlobalCommands::_updateShortcuts()
{
    const Preferences& preferences = *Preferences::sharedInstance();
    QList<Shortcut> shortcuts;
    for (const std::optional<Shortcut>& shortcut :
        { preferences.captureSelectionShortcut(), preferences.captureWindowShortcut(), preferences.showScreenshotsShortcut() }) {
        if (shortcut)
            shortcuts.append(*shortcut);
    }
    // An empty list ends here only while no manager exists. With one, the empty list must still be
    // passed on, so that it replaces the shortcuts set earlier.
    if (shortcuts.isEmpty() && !ShortcutManager::hasSharedInstance())
        return;
    ShortcutManager& manager = ShortcutManager::sharedInstance();
    manager.addListener(this);
    manager.setShortcuts(shortcuts);
}

} // namespace tarvel
