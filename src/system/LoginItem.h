#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tarvel {

// Starting Tarvel when the user logs in, through an XDG autostart entry:
// "<identifier>.desktop" in the autostart folder of the user's
// configuration folder ($XDG_CONFIG_HOME, by default ~/.config), which
// starts the given program in the background.
class LoginItem final {
public:
    LoginItem() = delete;

    // The entry's path for the login helper's identifier; null when there
    // is no configuration folder or the identifier cannot be a file name.
    static QString autostartEntryPath(const QString& identifier);

    // Writes the entry (atomically) or removes it; false when that fails.
    // Removing an entry that is not there succeeds.
    static bool setEnabled(const QString& identifier, bool enabled, const QString& programPath);

    // The entry's text, which starts programPath with the given arguments.
    static QByteArray autostartEntry(const QString& programPath, const QStringList& arguments);

    // An argument of an Exec line as the desktop entry format quotes it,
    // so that the program receives exactly this text.
    static QString quotedExecArgument(const QString& argument);
};

} // namespace tarvel
