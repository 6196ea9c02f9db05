#pragma once

#include "platform/NotificationCenter.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QScreen;
class QToolBar;
class QVariantAnimation;
class QWidget;

namespace tarvel {

class PreferenceControls;
class Preferences;
class PreferencesConversionPane;
class PreferencesGeneralPane;
class PreferencesKeyboardPane;
class ShortcutView;

// The preferences window: three panes, General, Conversion and Keyboard,
// picked from a toolbar, each replacing the last while the window resizes
// with its top edge in place. Every setting can be changed in it, and it
// shows every change made elsewhere at once.
//
// The window is made on the first showWindow() (or window()) and lives as
// long as the controller. Main thread only.
class PreferencesWindowController final : public QObject {
    Q_OBJECT

public:
    enum Pane { GeneralPane = 0, ConversionPane = 1, KeyboardPane = 2 };
    static constexpr int paneCount = 3;
    // How long the window takes to change to another pane's size.
    static constexpr int resizeAnimationMilliseconds = 200;

    explicit PreferencesWindowController(Preferences& preferences, QObject* parent = nullptr);
    ~PreferencesWindowController() override;

    // Shows the window in front, on the pane last chosen (General at first).
    void showWindow();
    // The window, made on first use.
    QWidget* window();
    bool isWindowLoaded() const { return m_window != nullptr; }

    // Shows the pane (an index of Pane), resizing the window so that its top
    // edge stays; in icon mode 0 the Keyboard pane's bottom band is cut off.
    void selectPane(int index, bool animated);
    int selectedPane() const { return m_selectedPane; }
    // Whether the Keyboard pane is shown without its bottom band.
    bool isKeyboardBandCut() const;
    // The size the window's content has, or is animating to, for the pane.
    QSize contentSizeForPane(int index) const;

    // The recorders' action: stores the sender's shortcut in its setting.
    // Other senders are ignored.
    void updatePreferences(QObject* sender);
    // The display pop-up's action: the chosen item's tag and title become
    // the preferred display and its name.
    void updatePreferredDisplay();
    void restoreDefaultColors();
    void visitWebsite();

    // The product's web page.
    static QString websiteAddress();
    // Opens web addresses; the desktop's browser unless replaced (tests).
    void setWebAddressOpener(std::function<bool(const QString&)> opener);

    Preferences& preferences() const { return m_preferences; }
    QToolBar* toolbar() const { return m_toolbar; }
    QAction* itemForPane(int index) const;
    QWidget* pane(int index) const;
    PreferencesGeneralPane* generalPane() const { return m_generalPane; }
    PreferencesConversionPane* appearancePane() const { return m_appearancePane; }
    PreferencesKeyboardPane* keyboardPane() const { return m_keyboardPane; }
    QComboBox* screenPopUp() const;
    QCheckBox* overlayScreenshotsButton() const;
    ShortcutView* captureSelectionShortcutView() const;
    ShortcutView* showScreenshotsShortcutView() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _windowDidLoad();
    void _setupScreenMenu();
    void _selectPreferredDisplay();
    void _handlePreferencesDidChange();
    void _handleApplicationDidChangeScreenParameters();
    void _watchScreen(QScreen* screen);
    void _updateScreenSize();
    void _setWindowContentSize(QSize size);
    void _layOutWindow();

    Preferences& m_preferences;
    std::unique_ptr<PreferenceControls> m_controls;
    std::unique_ptr<QWidget> m_window;
    // The first showing centres the window; later ones keep where the user put it.
    bool m_hasBeenPlaced = false;
    QToolBar* m_toolbar = nullptr;
    QActionGroup* m_paneItems = nullptr;
    QWidget* m_contentView = nullptr;
    PreferencesGeneralPane* m_generalPane = nullptr;
    PreferencesConversionPane* m_appearancePane = nullptr;
    PreferencesKeyboardPane* m_keyboardPane = nullptr;
    QPointer<QVariantAnimation> m_resizeAnimation;
    int m_selectedPane = GeneralPane;
    bool m_keyboardBandCut = false;
    std::function<bool(const QString&)> m_webAddressOpener;
    NotificationToken m_preferencesToken;
};

} // namespace tarvel
