#pragma once

#include <QString>
#include <QStringList>

namespace tarvel {

// Tarvel's own crash reporter. A crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE or
// SIGILL) leaves a short text report in the reports folder, with the
// signal, the time, the version and a backtrace, and then ends the process
// with the same signal as before. The next start notices the reports it has
// not seen yet. Reports stay on this computer: nothing is sent anywhere.
class CrashReporter final {
public:
    CrashReporter() = delete;

    // "Crash Reports" in the application-support folder; null when there
    // is no such folder.
    static QString defaultReportsFolderPath();

    // Installs the handlers, writing into folderPath (made when missing)
    // with version in every report. False when the folder cannot be made.
    // Installing again moves the reports elsewhere.
    static bool install(const QString& folderPath, const QString& version);

    // The reports in folderPath written since the last call (oldest first),
    // by their paths; the reports themselves are kept.
    static QStringList takeNewReports(const QString& folderPath);

    // The report file name of a crash at the given time (UTC) by the
    // process: sorts by time.
    static QString reportFileName(qint64 secondsSinceEpoch, qint64 processIdentifier);
};

} // namespace tarvel
