#pragma once

#include <QString>
#include <QStringList>

namespace tarvel {

// What a start of tarvel is asked to do: open image files (or, without
// any, show the newest capture), start a capture, show or hide the
// screenshots, show the settings, quit the running copy, start quietly in
// the background, or print its usage or version.
class CommandLine final {
public:
    enum class Action {
        Open,
        Capture,
        ToggleScreenshots,
        ShowPreferences,
        Quit,
        // Into the tray without showing the screenshots (the login item).
        Background,
        Help,
        Version,
        // Not understood: error() says why.
        Invalid,
    };

    // The arguments after the program's name.
    static CommandLine parse(const QStringList& arguments);
    static QString usage();
    // "tarvel VERSION", one line.
    static QString versionText();

    Action action() const { return m_action; }
    // The files to open, as given.
    QStringList paths() const { return m_paths; }
    QString error() const { return m_error; }

    // Why a file given on the line could not be opened, for its message.
    static QString reasonFileCannotBeOpened(const QString& path);

    // The exit status for arguments that were not understood.
    static constexpr int usageExitStatus = 2;

private:
    Action m_action = Action::Open;
    QStringList m_paths;
    QString m_error;
};

} // namespace tarvel
