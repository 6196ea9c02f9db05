/*
 * Keeps the settings as an array of variants in memory, backed by a user-defaults store. One table
 * gives each setting its key, stored name and kind, and the kind picks the variant alternative,
 * the stored form and the way of loading. The constructor registers the defaults, fills the array
 * with empty values of the right type and loads the store over them. From then on getters read
 * only the array, while setters go through _set, which updates the array, posts the notification
 * and writes all settings back.
 */
#include "settings/Preferences.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/ColorArchive.h"

namespace tarvel {

namespace {

using Key = Preferences::Key;
using Value = Preferences::Value;

// The kind of a setting's default decides how it is loaded and stored.
enum class Kind { Number, String, Shortcut, Color };

// One row of the settings table. The kind must match the alternative that defaultValue() holds for
// the key, because storedForm() and the typed getters use std::get, which throws
// std::bad_variant_access on a mismatch.
struct Setting {
    // Must equal the row's position in the table, since settingFor() uses it as an index.
    Key key;
    // The name under which the value is stored. After a rename, values saved under the old name
    // are no longer found.
    const char* name;
    Kind kind;
};

// Every setting, once: its key (also the property's name) and kind. The
// defaults follow in defaultValue(), in the same order.
constexpr Setting Settings[] = {
    { Key::iconMode, "iconMode", Kind::Number },
    { Key::launchAtLogin, "launchAtLogin", Kind::Number },
    { Key::usesOverlayWindow, "usesOverlayWindow", Kind::Number },
    { Key::allowsQuit, "allowsQuit", Kind::Number },
    { Key::captureSelectionShortcut, "captureSelectionShortcut", Kind::Shortcut },
    { Key::captureWindowShortcut, "captureWindowShortcut", Kind::Shortcut },
    { Key::showScreenshotsShortcut, "showScreenshotsShortcut", Kind::Shortcut },
    { Key::closeScreenshotsKey, "closeScreenshotsKey", Kind::Number },
    { Key::preferredDisplay, "preferredDisplay", Kind::Number },
    { Key::preferredDisplayName, "preferredDisplayName", Kind::String },
    { Key::customScaleMultiplier, "customScaleMultiplier", Kind::String },
    { Key::scaleMode, "scaleMode", Kind::Number },
    { Key::measurementCopyType, "measurementCopyType", Kind::Number },
    { Key::screenshotExpiration, "screenshotExpiration", Kind::Number },
    { Key::placedGuideColor, "placedGuideColor", Kind::Color },
    { Key::activeGuideColor, "activeGuideColor", Kind::Color },
    { Key::previewGrappleColor, "previewGrappleColor", Kind::Color },
    { Key::placedGrappleColor, "placedGrappleColor", Kind::Color },
    { Key::activeGrappleColor, "activeGrappleColor", Kind::Color },
    { Key::placedRectangleFillColor, "placedRectangleFillColor", Kind::Color },
    { Key::placedRectangleBorderColor, "placedRectangleBorderColor", Kind::Color },
};
// A key added to the enum without a row here stops the build. KeyCount follows the last
// enumerator, so a new key placed after that one needs KeyCount changed too.
static_assert(std::size(Settings) == Preferences::KeyCount);

// Checks at compile time that row N describes the key with the number N, which lets settingFor()
// index the table instead of searching it.
constexpr bool settingsAreInKeyOrder()
{
    for (int index = 0; index < Preferences::KeyCount; ++index) {
        if (int(Settings[index].key) != index)
            return false;
    }
    return true;
}
static_assert(settingsAreInKeyOrder());

const Setting& settingFor(Key key)
{
    return Settings[int(key)];
}

// An sRGB colour from 0xRRGGBB, each component divided by 255 and rounded
// to single precision.
QColor colorWithRGB(quint32 rgb, float alpha)
{
    // Shifts the wanted byte down and scales it to 0 to 1. For 0x00D4FF, shift 8 leaves 0xD4,
    // which is 212, and 212 / 255 gives about 0.831 for green.
    const auto component = [rgb](int shift) { return float(double((rgb >> shift) & 0xFF) / 255.0); };
    return QColor::fromRgbF(component(16), component(8), component(0), alpha);
}

// The defaults by key number, built on the first call. The order is not checked by the compiler:
// two swapped entries of one type would exchange their defaults silently, and a missing last entry
// would become the number 0, the variant's first alternative.
const std::array<Value, Preferences::KeyCount>& defaults()
{
    // Numbers and flags are cast to qint64 because the variant has no int or bool alternative and
    // the getters ask for exactly qint64.
    static const std::array<Value, Preferences::KeyCount> values = {
        Value(qint64(0)), // iconMode
        Value(qint64(false)), // launchAtLogin
        Value(qint64(true)), // usesOverlayWindow
        Value(qint64(true)), // allowsQuit
        Value(std::optional<Shortcut>(Shortcut::emptyShortcut())), // captureSelectionShortcut
        Value(std::optional<Shortcut>(Shortcut::emptyShortcut())), // captureWindowShortcut
        Value(std::optional<Shortcut>(Shortcut::emptyShortcut())), // showScreenshotsShortcut
        Value(qint64(2)), // closeScreenshotsKey
        Value(qint64(0)), // preferredDisplay
        Value(QStringLiteral("")), // preferredDisplayName
        Value(QStringLiteral("")), // customScaleMultiplier
        Value(qint64(1)), // scaleMode
        Value(qint64(2)), // measurementCopyType
        Value(qint64(0)), // screenshotExpiration
        Value(colorWithRGB(0x00FFFF, 1)), // placedGuideColor
        Value(colorWithRGB(0x00D4FF, 1)), // activeGuideColor
        Value(colorWithRGB(0xFF0080, 1)), // previewGrappleColor
        Value(colorWithRGB(0xFF0000, 1)), // placedGrappleColor
        Value(colorWithRGB(0xFF8000, 1)), // activeGrappleColor
        Value(QColor::fromRgbF(0, 0, 0.33f, 0.25f)), // placedRectangleFillColor
        Value(QColor(Qt::white)), // placedRectangleBorderColor
    };
    return values;
}

// The store's form of a value; invalid when the key is to be removed.
QVariant storedForm(Kind kind, const Value& value)
{
    // Each std::get relies on the value having the alternative that belongs to the kind; the
    // setters and initialValue() keep to that.
    switch (kind) {
    case Kind::Number:
        return QVariant(std::get<qint64>(value));
    case Kind::String: {
        const QString& text = std::get<QString>(value);
        // Only a null string counts as no value; an empty string that is not null is stored as
        // text.
        return text.isNull() ? QVariant() : QVariant(text);
    }
    case Kind::Shortcut: {
        const std::optional<Shortcut>& shortcut = std::get<std::optional<Shortcut>>(value);
        // A missing shortcut and an empty one are treated alike: neither has a stored form, so
        // saving either removes the key.
        if (!shortcut || shortcut->isEmpty())
            return {};
        return shortcut->preferencesString();
    }
    case Kind::Color: {
        const QColor& color = std::get<QColor>(value);
        return color.isValid() ? QVariant(ColorArchive::archivedDataWithColor(color)) : QVariant();
    }
    }
    return {};
}

// The value a setting has before loading. It fixes the variant's type, which matters for strings
// and colours: _load() leaves them alone when the store has nothing usable, and a default-made
// variant would hold a number there and make the getter throw.
Value initialValue(Kind kind)
{
    switch (kind) {
    case Kind::Number:
        return qint64(0);
    case Kind::String:
        return QString();
    case Kind::Shortcut:
        return std::optional<Shortcut>();
    case Kind::Color:
        return QColor();
    }
    return qint64(0);
}

} // namespace

Preferences* Preferences::sharedInstance()
{
    // Never destroyed: observers and the store may be used until exit.
    static Preferences* const instance = new Preferences(UserDefaults::standardUserDefaults());
    return instance;
}

// Only a reference to the store is kept, so the store must outlive this object. Loading writes to
// the array directly, so making the object neither posts a notification nor saves anything.
Preferences::Preferences(UserDefaults& userDefaults, QObject* parent)
    : QObject(parent)
    , m_userDefaults(userDefaults)
{
    QVariantMap registered;
    for (const Setting& setting : Settings) {
        const QVariant stored = storedForm(setting.kind, defaultValue(setting.key));
        // Defaults without a stored form are left out. The three shortcuts are such a case, as
        // their default is the empty shortcut.
        if (stored.isValid())
            registered.insert(QString::fromLatin1(setting.name), stored);
    }
    // Has to come before _load(), so that settings the user has never saved can be read as their
    // defaults.
    m_userDefaults.registerDefaults(registered);

    // Must also precede _load(), which does not assign every entry in every case.
    for (const Setting& setting : Settings)
        m_values[int(setting.key)] = initialValue(setting.kind);
    _load();
}

Preferences::~Preferences() = default;

QString Preferences::keyName(Key key)
{
    return QString::fromLatin1(settingFor(key).name);
}

Preferences::Value Preferences::defaultValue(Key key)
{
    return defaults()[int(key)];
}

// Reads each setting by its kind. Numbers and shortcuts are always assigned, while strings and
// colours keep their earlier value when the store has none of the right type.
void Preferences::_load()
{
    for (const Setting& setting : Settings) {
        const QString key = QString::fromLatin1(setting.name);
        Value& value = m_values[int(setting.key)];
        switch (setting.kind) {
        case Kind::Number:
            value = m_userDefaults.integerForKey(key);
            break;
        case Kind::String:
            if (const QString text = m_userDefaults.stringForKey(key); !text.isNull())
                value = text;
            break;
        case Kind::Shortcut: {
            const QVariant stored = m_userDefaults.objectForKey(key);
            // Only a stored string is parsed as a shortcut; anything else, including no entry at
            // all, gives no shortcut.
            if (stored.metaType().id() == QMetaType::QString)
                value = std::optional<Shortcut>(Shortcut::shortcutWithPreferencesString(stored.toString()));
            else
                value = std::optional<Shortcut>();
            break;
        }
        case Kind::Color: {
            const QVariant stored = m_userDefaults.objectForKey(key);
            // The type test only keeps out values that are not byte arrays. A byte array with a
            // wrong size, version or model still gets through and becomes an invalid colour.
            if (stored.metaType().id() == QMetaType::QByteArray)
                value = ColorArchive::colorWithArchivedData(stored.toByteArray());
            break;
        }
        }
    }
}

// Writes the whole array, not just the setting that changed, so after the first change settings
// still at their defaults are handed to the store as explicit values too.
void Preferences::_save()
{
    for (const Setting& setting : Settings) {
        const QString key = QString::fromLatin1(setting.name);
        const QVariant stored = storedForm(setting.kind, m_values[int(setting.key)]);
        // A value without a stored form must remove its key; otherwise a shortcut the user cleared
        // would return at the next load.
        if (stored.isValid())
            m_userDefaults.setObject(key, stored);
        else
            m_userDefaults.removeObjectForKey(key);
    }
    // Called once after the loop, so one synchronisation covers all the settings.
    m_userDefaults.synchronize();
}

// The single path for every change. There is no comparison with the old value, so setting the same
// value again also notifies and saves.
void Preferences::_set(Key key, Value value)
{
    // Stored before the post, so that an observer reading the setting from this object gets the
    // new value. The store itself is still behind at that point, as _save() runs last.
    m_values[int(key)] = std::move(value);
    NotificationCenter::defaultCenter().post(PreferencesDidChangeNotification, this);
    _save();
}

// Refers into the array, so what it shows changes with the next _set() for the key. The typed
// getters below return copies instead.
const Preferences::Value& Preferences::_value(Key key) const
{
    return m_values[int(key)];
}

qint64 Preferences::_number(Key key) const
{
    // Throws std::bad_variant_access if the key belongs to a setting of another kind; the other
    // typed getters behave the same way.
    return std::get<qint64>(_value(key));
}

QString Preferences::_string(Key key) const
{
    return std::get<QString>(_value(key));
}

std::optional<Shortcut> Preferences::_shortcut(Key key) const
{
    return std::get<std::optional<Shortcut>>(_value(key));
}

QColor Preferences::_color(Key key) const
{
    return std::get<QColor>(_value(key));
}

qint64 Preferences::iconMode() const { return _number(Key::iconMode); }
void Preferences::setIconMode(qint64 iconMode) { _set(Key::iconMode, iconMode); }
// Flags are kept as numbers: the setter writes 0 or 1, and any stored number other than 0 reads as
// true.
bool Preferences::launchAtLogin() const { return _number(Key::launchAtLogin) != 0; }
void Preferences::setLaunchAtLogin(bool launchAtLogin) { _set(Key::launchAtLogin, qint64(launchAtLogin)); }
bool Preferences::usesOverlayWindow() const { return _number(Key::usesOverlayWindow) != 0; }
void Preferences::setUsesOverlayWindow(bool usesOverlayWindow) { _set(Key::usesOverlayWindow, qint64(usesOverlayWindow)); }
bool Preferences::allowsQuit() const { return _number(Key::allowsQuit) != 0; }
void Preferences::setAllowsQuit(bool allowsQuit) { _set(Key::allowsQuit, qint64(allowsQuit)); }

std::optional<Shortcut> Preferences::captureSelectionShortcut() const { return _shortcut(Key::captureSelectionShortcut); }
void Preferences::setCaptureSelectionShortcut(const std::optional<Shortcut>& shortcut) { _set(Key::captureSelectionShortcut, shortcut); }
std::optional<Shortcut> Preferences::captureWindowShortcut() const { return _shortcut(Key::captureWindowShortcut); }
void Preferences::setCaptureWindowShortcut(const std::optional<Shortcut>& shortcut) { _set(Key::captureWindowShortcut, shortcut); }
std::optional<Shortcut> Preferences::showScreenshotsShortcut() const { return _shortcut(Key::showScreenshotsShortcut); }
void Preferences::setShowScreenshotsShortcut(const std::optional<Shortcut>& shortcut) { _set(Key::showScreenshotsShortcut, shortcut); }

qint64 Preferences::closeScreenshotsKey() const { return _number(Key::closeScreenshotsKey); }
void Preferences::setCloseScreenshotsKey(qint64 closeScreenshotsKey) { _set(Key::closeScreenshotsKey, closeScreenshotsKey); }
qint64 Preferences::preferredDisplay() const { return _number(Key::preferredDisplay); }
void Preferences::setPreferredDisplay(qint64 preferredDisplay) { _set(Key::preferredDisplay, preferredDisplay); }
QString Preferences::preferredDisplayName() const { return _string(Key::preferredDisplayName); }
void Preferences::setPreferredDisplayName(const QString& preferredDisplayName) { _set(Key::preferredDisplayName, preferredDisplayName); }
QString Preferences::customScaleMultiplier() const { return _string(Key::customScaleMultiplier); }
void Preferences::setCustomScaleMultiplier(const QString& customScaleMultiplier) { _set(Key::customScaleMultiplier, customScaleMultiplier); }
qint64 Preferences::scaleMode() const { return _number(Key::scaleMode); }
void Preferences::setScaleMode(qint64 scaleMode) { _set(Key::scaleMode, scaleMode); }
qint64 Preferences::measurementCopyType() const { return _number(Key::measurementCopyType); }
void Preferences::setMeasurementCopyType(qint64 measurementCopyType) { _set(Key::measurementCopyType, measurementCopyType); }
qint64 Preferences::screenshotExpiration() const { return _number(Key::screenshotExpiration); }
void Preferences::setScreenshotExpiration(qint64 screenshotExpiration) { _set(Key::screenshotExpiration, screenshotExpiration); }

QColor Preferences::placedGuideColor() const { return _color(Key::placedGuideColor); }
void Preferences::setPlacedGuideColor(const QColor& color) { _set(Key::placedGuideColor, color); }
QColor Preferences::activeGuideColor() const { return _color(Key::activeGuideColor); }
void Preferences::setActiveGuideColor(const QColor& color) { _set(Key::activeGuideColor, color); }
QColor Preferences::previewGrappleColor() const { return _color(Key::previewGrappleColor); }
void Preferences::setPreviewGrappleColor(const QColor& color) { _set(Key::previewGrappleColor, color); }
QColor Preferences::placedGrappleColor() const { return _color(Key::placedGrappleColor); }
void Preferences::setPlacedGrappleColor(const QColor& color) { _set(Key::placedGrappleColor, color); }
QColor Preferences::activeGrappleColor() const { return _color(Key::activeGrappleColor); }
void Preferences::setActiveGrappleColor(const QColor& color) { _set(Key::activeGrappleColor, color); }
QColor Preferences::placedRectangleFillColor() const { return _color(Key::placedRectangleFillColor); }
void Preferences::setPlacedRectangleFillColor(const QColor& color) { _set(Key::placedRectangleFillColor, color); }
QColor Preferences::placedRectangleBorderColor() const { return _color(Key::placedRectangleBorderColor); }
void Preferences::setPlacedRectangleBorderColor(const QColor& color) { _set(Key::placedRectangleBorderColor, color); }

// Each colour is a separate _set(), so observers told of the first change still find the other six
// as they were, and all settings are written seven times. Settings of other kinds keep their
// values.
void Preferences::restoreDefaultColors()
{
    for (const Setting& setting : Settings) {
        if (setting.kind == Kind::Color)
            _set(setting.key, defaultValue(setting.key));
    }
}

} // namespace tarvel
