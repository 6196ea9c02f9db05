#pragma once

#include <QString>

namespace tarvel {

// The hooks of a software updater. Tarvel is updated by the distribution's
// package manager, so there is no updater backend: checks do nothing. What
// stays is the rule by which an updater's user interface would show
// versions.
class Updater final {
public:
    // The single updater, made on first use.
    static Updater& sharedInstance();

    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    // Whether a backend that can check for updates is present; never here.
    bool hasBackend() const { return false; }

    // Asks the backend to check silently; called at start-up.
    void checkForUpdatesInBackground();
    // Asks the backend to check with its own user interface.
    void checkForUpdatesInForeground();

    // How a version text is shown: β and the text's leading integer, or β
    // and this build's number for the text "Public Beta". "57" shows as
    // "β57"; a text with no leading integer as "β0".
    static QString displayVersion(const QString& versionText, const QString& buildNumber);
    static QString displayVersion(const QString& versionText);

    // Rewrites both texts an updater is about to show.
    void formatVersion(QString& currentVersion, QString& offeredVersion) const;

private:
    Updater() = default;
};

} // namespace tarvel
