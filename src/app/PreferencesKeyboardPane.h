#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;

namespace tarvel {

class PreferenceControls;
class ShortcutView;

// The keys: the two global shortcuts' recorders (wired by the window's
// controller), which keys close the screenshots, and, in the band at the
// bottom that only matters while Tarvel is in the task bar, whether Ctrl+Q
// quits it.
class PreferencesKeyboardPane final : public QWidget {
    Q_OBJECT

public:
    // The height of the bottom band, cut off while Tarvel lives only in the
    // system tray.
    static constexpr int bottomBandHeight = 35;

    PreferencesKeyboardPane(PreferenceControls& controls, QWidget* parent = nullptr);
    ~PreferencesKeyboardPane() override;

    ShortcutView* captureSelectionShortcutView() const { return m_captureSelectionShortcutView; }
    ShortcutView* showScreenshotsShortcutView() const { return m_showScreenshotsShortcutView; }
    QComboBox* closeKeyPopUp() const { return m_closeKeyPopUp; }
    QWidget* bottomBand() const { return m_bottomBand; }
    QCheckBox* allowsQuitButton() const { return m_allowsQuitButton; }

private:
    ShortcutView* m_captureSelectionShortcutView = nullptr;
    ShortcutView* m_showScreenshotsShortcutView = nullptr;
    QComboBox* m_closeKeyPopUp = nullptr;
    QWidget* m_bottomBand = nullptr;
    QCheckBox* m_allowsQuitButton = nullptr;
};

} // namespace tarvel
