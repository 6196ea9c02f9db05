#pragma once

#include <QWidget>

#include <limits>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace tarvel {

class PreferenceControls;

// Where Tarvel shows itself and its screenshots, and how long it keeps them:
// the icon mode, launch at login, the overlay option, the display pop-up
// (filled by the window's controller), the expiration and the web-site link.
class PreferencesGeneralPane final : public QWidget {
    Q_OBJECT

public:
    // The pop-up item that stands for a number of days typed in the field.
    static constexpr qint64 someDaysItem = std::numeric_limits<qint64>::min();

    PreferencesGeneralPane(PreferenceControls& controls, QWidget* parent = nullptr);
    ~PreferencesGeneralPane() override;

    QComboBox* iconModePopUp() const { return m_iconModePopUp; }
    QCheckBox* launchAtLoginButton() const { return m_launchAtLoginButton; }
    QCheckBox* overlayScreenshotsButton() const { return m_overlayScreenshotsButton; }
    QComboBox* screenPopUp() const { return m_screenPopUp; }
    QComboBox* expirationPopUp() const { return m_expirationPopUp; }
    QSpinBox* expirationDaysField() const { return m_expirationDaysField; }
    QLabel* websiteLink() const { return m_websiteLink; }

signals:
    void websiteLinkActivated();

private:
    void _updateExpiration();

    PreferenceControls& m_controls;
    QComboBox* m_iconModePopUp = nullptr;
    QCheckBox* m_launchAtLoginButton = nullptr;
    QCheckBox* m_overlayScreenshotsButton = nullptr;
    QComboBox* m_screenPopUp = nullptr;
    QComboBox* m_expirationPopUp = nullptr;
    QSpinBox* m_expirationDaysField = nullptr;
    QLabel* m_websiteLink = nullptr;
    bool m_isRefreshing = false;
};

} // namespace tarvel
