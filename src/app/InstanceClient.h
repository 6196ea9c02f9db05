#pragma once

#include "app/InstanceServer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tarvel {

// A start of Tarvel that finds a copy already running hands its work to
// that copy (see InstanceServer).
class InstanceClient final {
public:
    InstanceClient() = delete;

    enum class Result {
        // No copy is listening: this start runs on its own.
        NoRunningInstance,
        // The running copy showed what was asked for.
        Shown,
        // It answered, but could open none of the files (or, without files,
        // had nothing to show).
        NotShown,
        // It took the connection but gave no proper answer in time.
        Failed,
    };

    // Absolute paths to open, or none to show the window.
    static Result handToRunningInstance(const QString& socketPath, const QStringList& paths, int timeoutMilliseconds = 30000);
    // A command for the running copy; Shown when it was carried out.
    static Result sendCommandToRunningInstance(const QString& socketPath, InstanceServer::Command command, int timeoutMilliseconds = 30000);

private:
    static Result _send(const QString& socketPath, const QByteArray& request, int timeoutMilliseconds);
};

} // namespace tarvel
