#pragma once

#include "settings/Shortcut.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>
#include <variant>

namespace tarvel {

class UserDefaults;

// Every setting, once, in the order of the defaults table: its name (the
// user-defaults key and the getter), its setter, the kind it is stored as,
// its default and, where it has them, its named values. The Key enum, the
// declarations, the getters and setters, loading and saving are all made
// from this list, so adding a setting is adding a line. The default
// expressions are evaluated in Preferences.cpp (colorWithRGB is its helper:
// 0xRRGGBB in sRGB, each component rounded to single precision).
//
// preferredDisplay is 0 for the display of the captured area, -1 for the
// main display, else a display identifier. customScaleMultiplier is the
// multiplier of scale mode 0 as typed.
#define TARVEL_PREFERENCES(SETTING)                                                                                     \
    SETTING(iconMode, setIconMode, Number, 0, { 0, "menuBar" }, { 1, "dock" }, { 2, "dockAndMenuBar" })                \
    SETTING(launchAtLogin, setLaunchAtLogin, Boolean, false)                                                           \
    SETTING(usesOverlayWindow, setUsesOverlayWindow, Boolean, true)                                                    \
    SETTING(allowsQuit, setAllowsQuit, Boolean, true)                                                                  \
    SETTING(captureSelectionShortcut, setCaptureSelectionShortcut, Shortcut, Shortcut::emptyShortcut())                \
    SETTING(captureWindowShortcut, setCaptureWindowShortcut, Shortcut, Shortcut::emptyShortcut())                      \
    SETTING(showScreenshotsShortcut, setShowScreenshotsShortcut, Shortcut, Shortcut::emptyShortcut())                  \
    SETTING(closeScreenshotsKey, setCloseScreenshotsKey, Number, 2,                                                    \
        { 0, "closeCommand" }, { 1, "escape" }, { 2, "closeCommandAndEscape" })                                        \
    SETTING(preferredDisplay, setPreferredDisplay, Number, 0)                                                          \
    SETTING(preferredDisplayName, setPreferredDisplayName, String, "")                                                 \
    SETTING(customScaleMultiplier, setCustomScaleMultiplier, String, "")                                               \
    SETTING(scaleMode, setScaleMode, Number, 1,                                                                        \
        { 1, "pixels" }, { 2, "halves" }, { 3, "thirds" }, { 0, "customMultiplier" })                                  \
    SETTING(measurementCopyType, setMeasurementCopyType, Number, 2,                                                    \
        { 1, "commaSeparated" }, { 2, "xSeparated" }, { 0, "spaceSeparated" })                                         \
    SETTING(screenshotExpiration, setScreenshotExpiration, Number, 0, { 0, "never" }, { -1, "atQuit" })                \
    SETTING(placedGuideColor, setPlacedGuideColor, Color, colorWithRGB(0x00FFFF, 1))                                   \
    SETTING(activeGuideColor, setActiveGuideColor, Color, colorWithRGB(0x00D4FF, 1))                                   \
    SETTING(previewGrappleColor, setPreviewGrappleColor, Color, colorWithRGB(0xFF0080, 1))                             \
    SETTING(placedGrappleColor, setPlacedGrappleColor, Color, colorWithRGB(0xFF0000, 1))                               \
    SETTING(activeGrappleColor, setActiveGrappleColor, Color, colorWithRGB(0xFF8000, 1))                               \
    SETTING(placedRectangleFillColor, setPlacedRectangleFillColor, Color, QColor::fromRgbF(0, 0, 0.33f, 0.25f))        \
    SETTING(placedRectangleBorderColor, setPlacedRectangleBorderColor, Color, QColor(Qt::white))

// Posted through NotificationCenter::defaultCenter() after every change of
// any setting, with the Preferences object as its object.
inline const QString PreferencesDidChangeNotification = QStringLiteral("PreferencesDidChange");

// What an icon mode (the iconMode setting) puts on the desktop.
struct IconModeBehaviour {
    // Tarvel's windows appear in the task bar and window switcher.
    bool showsDockIcon = false;
    bool showsStatusItem = false;
    // The Quit item answers Ctrl+Q.
    bool quitHasKeyEquivalent = false;

    bool operator==(const IconModeBehaviour&) const = default;
};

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

    // How a setting is stored. Boolean and Number are both qint64 values and
    // integers in the store (a Boolean as 0 or 1); a Shortcut is stored as its
    // preferences string, a Color as its archived data.
    enum class Kind { Boolean, Number, String, Shortcut, Color };

    // One named value of a setting. A setting with named values may still
    // hold others (screenshotExpiration N > 0 is N days; an unnamed scale mode
    // or copy type reads as the default).
    struct Choice {
        qint64 value;
        const char* name;
    };

    enum class Key {
#define TARVEL_PREFERENCE_KEY(name, ...) name,
        TARVEL_PREFERENCES(TARVEL_PREFERENCE_KEY)
#undef TARVEL_PREFERENCE_KEY
    };
#define TARVEL_PREFERENCE_COUNT(...) +1
    static constexpr int KeyCount = 0 TARVEL_PREFERENCES(TARVEL_PREFERENCE_COUNT);
#undef TARVEL_PREFERENCE_COUNT

    // A setting's value: Boolean and Number as qint64, String as QString,
    // Shortcut as std::optional<Shortcut>, Color as QColor.
    using Value = std::variant<qint64, QString, std::optional<Shortcut>, QColor>;

    struct Declaration {
        Key key;
        // The user-defaults key, which is also the getter's name.
        const char* name;
        Kind kind;
        Value defaultValue;
        std::span<const Choice> choices;
    };

    // Every setting, in Key order.
    static std::span<const Declaration> declarations();
    static const Declaration& declaration(Key key);

    // The user-defaults key of a setting, which is also its property's name.
    static QString keyName(Key key);
    // The value of a setting as the declaration gives it. A shortcut's
    // default is the empty shortcut, which is never stored: a shortcut
    // setting without a stored value loads as null.
    static Value defaultValue(Key key);

    // The value as its getter reads it (a Boolean as 0 or 1).
    Value value(Key key) const;
    // Sets a value as its setter does: announces and saves. A value of
    // another kind than the setting's is refused with a log line.
    void setValue(Key key, const Value& value);

    // The type each kind's getter answers, and its setter takes.
    template <Kind kind>
    using TypeOf = std::tuple_element_t<std::size_t(kind), std::tuple<bool, qint64, QString, std::optional<Shortcut>, QColor>>;
    template <Kind kind>
    using ParameterOf = std::conditional_t<std::is_scalar_v<TypeOf<kind>>, TypeOf<kind>, const TypeOf<kind>&>;

    // One getter and one setter per setting: iconMode() and setIconMode(),
    // launchAtLogin() and setLaunchAtLogin(), and so on down the list. A
    // Shortcut getter answers null when no shortcut is set (storing the
    // empty shortcut removes the setting, so it reads back as null); an
    // invalid QColor stands for no colour.
#define TARVEL_PREFERENCE_ACCESSORS(name, setter, kind, ...) \
    TypeOf<Kind::kind> name() const;                        \
    void setter(ParameterOf<Kind::kind> value);
    TARVEL_PREFERENCES(TARVEL_PREFERENCE_ACCESSORS)
#undef TARVEL_PREFERENCE_ACCESSORS

    // Sets each of the seven colours to its default: seven changes.
    void restoreDefaultColors();

    static IconModeBehaviour iconModeBehaviour(qint64 iconMode, bool allowsQuit);

private:
    void _load();
    void _save();
    void _set(Key key, Value value);
    template <Kind kind>
    TypeOf<kind> _get(Key key) const;

    UserDefaults& m_userDefaults;
    std::array<Value, KeyCount> m_values;
};

} // namespace tarvel
