/*
 * Expands the TARVEL_PREFERENCES list into a table of declarations and typed accessors, and moves
 * the values between memory and the store. Construction registers the defaults, puts an empty
 * value of the right type in each slot of m_values and then loads; after that the getters read
 * memory only. The setters, setValue and restoreDefaultColors all end in _set, which changes one
 * slot, announces it and saves the whole set. Registering and saving share storedForm, so both
 * agree on which values have no stored form.
 */
#include "settings/Preferences.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/ColorArchive.h"

#include <initializer_list>

namespace tarvel {

namespace {

using Key = Preferences::Key;
using Kind = Preferences::Kind;
using Value = Preferences::Value;
using Choice = Preferences::Choice;
using Declaration = Preferences::Declaration;

// An sRGB colour from 0xRRGGBB, each component divided by 255 and rounded
// to single precision.
QColor colorWithRGB(quint32 rgb, float alpha)
{
    // Divides in double and narrows only the result. In 0x00D4FF a shift of 8 leaves 0xD4, which
    // is 212, so green is 212 / 255, about 0.831.
    const auto component = [rgb](int shift) { return float(double((rgb >> shift) & 0xFF) / 255.0); };
    return QColor::fromRgbF(component(16), component(8), component(0), alpha);
}

// A getter's value as the Value it is kept in, and back. Booleans are kept
// as 0 or 1, as they are stored.
template <Kind kind>
Value valueOf(Preferences::ParameterOf<kind> value)
{
    if constexpr (kind == Kind::Boolean)
        return qint64(value ? 1 : 0);
    else
        return Value(value);
}

// std::get throws when the variant holds another alternative, so whatever writes to m_values must
// keep the alternative that belongs to the setting's kind.
template <Kind kind>
Preferences::TypeOf<kind> typedValue(const Value& value)
{
    if constexpr (kind == Kind::Boolean)
        return std::get<qint64>(value) != 0;
    else
        return std::get<Preferences::TypeOf<kind>>(value);
}

// The table keeps only spans, so the named values need storage that outlives it: a list at
// namespace scope keeps its array for the whole run. A setting without named values gets an empty
// list.
#define TARVEL_PREFERENCE_CHOICES(name, setter, kind, defaultValue, ...) \
    constexpr std::initializer_list<Choice> name##Choices = { __VA_ARGS__ };
TARVEL_PREFERENCES(TARVEL_PREFERENCE_CHOICES)
#undef TARVEL_PREFERENCE_CHOICES

const std::array<Declaration, Preferences::KeyCount>& declarationTable()
{
    // Built on the first call, so default expressions such as Shortcut::emptyShortcut() run then
    // and not during static initialisation. The rows come from the same list as the Key enum,
    // which is what lets declaration() use a key as an index.
    static const std::array<Declaration, Preferences::KeyCount> table = {
#define TARVEL_PREFERENCE_DECLARATION(name, setter, kind, defaultValue, ...)                   \
    Declaration { Key::name, #name, Kind::kind, valueOf<Kind::kind>(defaultValue),            \
        std::span<const Choice>(name##Choices.begin(), name##Choices.size()) },
        TARVEL_PREFERENCES(TARVEL_PREFERENCE_DECLARATION)
#undef TARVEL_PREFERENCE_DECLARATION
    };
    return table;
}

// The store's form of a value; invalid when the key is to be removed.
QVariant storedForm(Kind kind, const Value& value)
{
    switch (kind) {
    case Kind::Boolean:
    case Kind::Number:
        return QVariant(std::get<qint64>(value));
    case Kind::String: {
        const QString& text = std::get<QString>(value);
        // Only a null string counts as absent; an empty string that is not null is stored as text.
        return text.isNull() ? QVariant() : QVariant(text);
    }
    case Kind::Shortcut: {
        const std::optional<Shortcut>& shortcut = std::get<std::optional<Shortcut>>(value);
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

// A default-constructed Value would hold a qint64 whatever the kind. _load can leave String and
// Color slots untouched, and their getters would then throw in std::get.
Value initialValue(Kind kind)
{
    switch (kind) {
    case Kind::Boolean:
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

Preferences::Preferences(UserDefaults& userDefaults, QObject* parent)
    : QObject(parent)
    , m_userDefaults(userDefaults)
{
    QVariantMap registered;
    for (const Declaration& declaration : declarations()) {
        // Defaults without a stored form, such as the empty shortcut, are left out of the
        // registration.
        const QVariant stored = storedForm(declaration.kind, declaration.defaultValue);
        if (stored.isValid())
            registered.insert(QString::fromLatin1(declaration.name), stored);
    }
    // Has to come before _load, which never falls back to a declaration's defaultValue itself.
    m_userDefaults.registerDefaults(registered);

    for (const Declaration& declaration : declarations())
        m_values[int(declaration.key)] = initialValue(declaration.kind);
    _load();
}

Preferences::~Preferences() = default;

std::span<const Preferences::Declaration> Preferences::declarations()
{
    return declarationTable();
}

const Preferences::Declaration& Preferences::declaration(Key key)
{
    // The index is not checked, so the key must be one of the enumerators.
    return declarationTable()[std::size_t(key)];
}

QString Preferences::keyName(Key key)
{
    return QString::fromLatin1(declaration(key).name);
}

Preferences::Value Preferences::defaultValue(Key key)
{
    return declaration(key).defaultValue;
}

Preferences::Value Preferences::value(Key key) const
{
    return m_values[std::size_t(key)];
}

void Preferences::setValue(Key key, const Value& value)
{
    const Declaration& setting = declaration(key);
    // A setting's value is always of its default's kind.
    if (value.index() != setting.defaultValue.index()) {
        logMessage(QStringLiteral("Preferences"),
            QStringLiteral("A value of another kind for %1 was not set").arg(QString::fromLatin1(setting.name)));
        return;
    }
    // Boolean and Number share the qint64 alternative, so the check above lets any number through
    // for a Boolean. It is reduced to 0 or 1 here: 5 is kept as 1.
    if (setting.kind == Kind::Boolean)
        _set(key, qint64(std::get<qint64>(value) != 0));
    else
        _set(key, value);
}

IconModeBehaviour Preferences::iconModeBehaviour(qint64 iconMode, bool allowsQuit)
{
    // The braces fill showsDockIcon, showsStatusItem and quitHasKeyEquivalent in that order. Mode
    // 0 ignores allowsQuit, and an unknown mode such as 7 shows neither icon.
    switch (iconMode) {
    case 0:
        return { false, true, false };
    case 1:
        return { true, false, allowsQuit };
    case 2:
        return { true, true, allowsQuit };
    default:
        return { false, false, false };
    }
}

void Preferences::_load()
{
    for (const Declaration& declaration : declarations()) {
        const QString key = QString::fromLatin1(declaration.name);
        Value& value = m_values[int(declaration.key)];
        switch (declaration.kind) {
        case Kind::Boolean:
            // Any non-zero integer in the store loads as 1.
            value = qint64(m_userDefaults.integerForKey(key) != 0);
            break;
        case Kind::Number:
            value = m_userDefaults.integerForKey(key);
            break;
        case Kind::String:
            if (const QString text = m_userDefaults.stringForKey(key); !text.isNull())
                value = text;
            break;
        case Kind::Shortcut: {
            const QVariant stored = m_userDefaults.objectForKey(key);
            // A stored value of another type is not converted; the setting then loads as having no
            // shortcut.
            if (stored.metaType().id() == QMetaType::QString)
                value = std::optional<Shortcut>(Shortcut::shortcutWithPreferencesString(stored.toString()));
            else
                value = std::optional<Shortcut>();
            break;
        }
        case Kind::Color: {
            const QVariant stored = m_userDefaults.objectForKey(key);
            // Anything but a byte array leaves the invalid colour from initialValue in place.
            if (stored.metaType().id() == QMetaType::QByteArray)
                value = ColorArchive::colorWithArchivedData(stored.toByteArray());
            break;
        }
        }
    }
}

void Preferences::_save()
{
    for (const Declaration& declaration : declarations()) {
        const QString key = QString::fromLatin1(declaration.name);
        // Settings still at their default are written too, since nothing here compares a value
        // with its default.
        const QVariant stored = storedForm(declaration.kind, m_values[int(declaration.key)]);
        if (stored.isValid())
            m_userDefaults.setObject(key, stored);
        else
            m_userDefaults.removeObjectForKey(key);
    }
    m_userDefaults.synchronize();
}

void Preferences::_set(Key key, Value value)
{
    // Memory changes before the post, so an observer that calls a getter reads the new value,
    // while the store is written only afterwards. The parameter is a copy, so moving from it
    // leaves the declaration's default intact when restoreDefaultColors passes one.
    m_values[int(key)] = std::move(value);
    NotificationCenter::defaultCenter().post(PreferencesDidChangeNotification, this);
    _save();
}

template <Preferences::Kind kind>
Preferences::TypeOf<kind> Preferences::_get(Key key) const
{
    // The kind comes from the same list line that chose the slot's initial alternative, so the two
    // match.
    return typedValue<kind>(m_values[int(key)]);
}

// The launchAtLogin line, for instance, becomes a bool getter calling _get with Kind::Boolean and
// a setter that passes 0 or 1 to _set. The default and the named values fall into the unused
// variadic part.
#define TARVEL_PREFERENCE_ACCESSORS(name, setter, kind, ...)                                                     \
    Preferences::TypeOf<Preferences::Kind::kind> Preferences::name() const { return _get<Kind::kind>(Key::name); } \
    void Preferences::setter(ParameterOf<Kind::kind> value) { _set(Key::name, valueOf<Kind::kind>(value)); }
TARVEL_PREFERENCES(TARVEL_PREFERENCE_ACCESSORS)
#undef TARVEL_PREFERENCE_ACCESSORS

void Preferences::restoreDefaultColors()
{
    // The colours change one at a time, each with its own save, so at the first announcement the
    // colours further down the list still have their old values.
    for (const Declaration& declaration : declarations()) {
        if (declaration.kind == Kind::Color)
            _set(declaration.key, declaration.defaultValue);
    }
}

} // namespace tarvel
