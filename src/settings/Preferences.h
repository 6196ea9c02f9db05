#pragma once

#include "settings/Shortcut.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <variant>

namespace tarvel {

class UserDefaults;

// Posted through NotificationCenter::defaultCenter() after every change of
// any setting, with the Preferences object as its object.
inline const QString PreferencesDidChangeNotification = QStringLiteral("PreferencesDidChange");

// The user's settings. Every setting is read from the user defaults when the
// object is made, and every change is announced and then written back with
// all the others. Setting a value, even the current one, counts as a change.
class Preferences final : public QObject {
    Q_OBJECT

public:
    // The process-wide object over UserDefaults::standardUserDefaults(),
    // made on first use; it lives until the process ends.
    static Preferences* sharedInstance();

    // Registers the defaults with the store and loads every setting from it.
    // Tests make one over a temporary store; a second object over the same
    // store sees what the first saved, as after a restart.
    explicit Preferences(UserDefaults& userDefaults, QObject* parent = nullptr);
    ~Preferences() override;

    // 0 status item only, 1 dock icon only, 2 both.
    qint64 iconMode() const;
    void setIconMode(qint64 iconMode);
    bool launchAtLogin() const;
    void setLaunchAtLogin(bool launchAtLogin);
    bool usesOverlayWindow() const;
    void setUsesOverlayWindow(bool usesOverlayWindow);
    bool allowsQuit() const;
    void setAllowsQuit(bool allowsQuit);

    // Null when no shortcut is set; storing the empty shortcut removes the
    // setting, so it also reads back as null.
    std::optional<Shortcut> captureSelectionShortcut() const;
    void setCaptureSelectionShortcut(const std::optional<Shortcut>& shortcut);
    std::optional<Shortcut> captureWindowShortcut() const;
    void setCaptureWindowShortcut(const std::optional<Shortcut>& shortcut);
    std::optional<Shortcut> showScreenshotsShortcut() const;
    void setShowScreenshotsShortcut(const std::optional<Shortcut>& shortcut);

    // 0 the close command only, 1 Escape only, 2 both.
    qint64 closeScreenshotsKey() const;
    void setCloseScreenshotsKey(qint64 closeScreenshotsKey);
    // 0 the display of the captured area, -1 the main display, else a display identifier.
    qint64 preferredDisplay() const;
    void setPreferredDisplay(qint64 preferredDisplay);
    QString preferredDisplayName() const;
    void setPreferredDisplayName(const QString& preferredDisplayName);
    // The multiplier text of scale mode 0, as typed.
    QString customScaleMultiplier() const;
    void setCustomScaleMultiplier(const QString& customScaleMultiplier);
    // 1 pixels, 2 halved, 3 divided by three, 0 times the custom multiplier.
    qint64 scaleMode() const;
    void setScaleMode(qint64 scaleMode);
    // 1 "w, h", 2 "w x h", anything else "w h".
    qint64 measurementCopyType() const;
    void setMeasurementCopyType(qint64 measurementCopyType);
    // 0 never, -1 all at quit, N > 0 after N whole days.
    qint64 screenshotExpiration() const;
    void setScreenshotExpiration(qint64 screenshotExpiration);

    // An invalid QColor stands for no colour.
    QColor placedGuideColor() const;
    void setPlacedGuideColor(const QColor& color);
    QColor activeGuideColor() const;
    void setActiveGuideColor(const QColor& color);
    QColor previewGrappleColor() const;
    void setPreviewGrappleColor(const QColor& color);
    QColor placedGrappleColor() const;
    void setPlacedGrappleColor(const QColor& color);
    QColor activeGrappleColor() const;
    void setActiveGrappleColor(const QColor& color);
    QColor placedRectangleFillColor() const;
    void setPlacedRectangleFillColor(const QColor& color);
    QColor placedRectangleBorderColor() const;
    void setPlacedRectangleBorderColor(const QColor& color);

    // Sets each of the seven colours to its default: seven changes.
    void restoreDefaultColors();

    // The settings, in the order of the defaults table.
    enum class Key {
        iconMode,
        launchAtLogin,
        usesOverlayWindow,
        allowsQuit,
        captureSelectionShortcut,
        captureWindowShortcut,
        showScreenshotsShortcut,
        closeScreenshotsKey,
        preferredDisplay,
        preferredDisplayName,
        customScaleMultiplier,
        scaleMode,
        measurementCopyType,
        screenshotExpiration,
        placedGuideColor,
        activeGuideColor,
        previewGrappleColor,
        placedGrappleColor,
        activeGrappleColor,
        placedRectangleFillColor,
        placedRectangleBorderColor,
    };
    static constexpr int KeyCount = int(Key::placedRectangleBorderColor) + 1;

    // The user-defaults key of a setting, which is also its property's name.
    static QString keyName(Key key);

    using Value = std::variant<qint64, QString, std::optional<Shortcut>, QColor>;
    // The value of a setting as the defaults table gives it.
    static Value defaultValue(Key key);

private:
    void _load();
    void _save();
    void _set(Key key, Value value);
    const Value& _value(Key key) const;
    qint64 _number(Key key) const;
    QString _string(Key key) const;
    std::optional<Shortcut> _shortcut(Key key) const;
    QColor _color(Key key) const;

    UserDefaults& m_userDefaults;
    std::array<Value, KeyCount> m_values;
};

} // namespace tarvel
