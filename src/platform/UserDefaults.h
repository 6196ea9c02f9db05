#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace tarvel {

// The user's settings store: values kept in an INI file under
// $XDG_CONFIG_HOME/tarvel/, with fallback values registered at start.
// Reads are lenient in the way of a defaults store: a value of the wrong
// kind reads as 0, false or null rather than failing.
class UserDefaults final {
public:
    // The store of this user, made on first use.
    static UserDefaults& standardUserDefaults();

    // A store kept in the given file; tests use one in a temporary folder.
    explicit UserDefaults(const QString& filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // Fallbacks answered for keys that hold no stored value. Registering
    // again adds to (and replaces entries of) the earlier registration.
    void registerDefaults(const QVariantMap& defaults);

    // The stored value, else the registered fallback, else an invalid QVariant.
    QVariant objectForKey(const QString& key) const;
    bool hasStoredValueForKey(const QString& key) const;

    // Integer reads: a number gives its integer part, a string its leading
    // integer, a boolean 0 or 1; anything else (and a missing key) 0.
    qint64 integerForKey(const QString& key) const;
    // A number as it is, a string's leading number with "." as the decimal
    // point whatever the locale (NumberParsing::leadingDoubleIgnoringLocale),
    // a boolean 0 or 1; anything else 0.
    double doubleForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    // A string, or a number as text; null for anything else.
    QString stringForKey(const QString& key) const;
    // Data only; null for anything else.
    QByteArray dataForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;

    // Stores value; an invalid (null) QVariant removes the key.
    void setObject(const QString& key, const QVariant& value);
    void setInteger(const QString& key, qint64 value);
    void setBool(const QString& key, bool value);
    void setDouble(const QString& key, double value);
    void removeObjectForKey(const QString& key);

    // Writes pending changes to disk; false when the file cannot be written.
    bool synchronize();

    QString filePath() const;

private:
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registeredDefaults;
};

} // namespace tarvel
