/*
 * Checks crash reporting across two processes: a forked child installs the reporter and dies by a
 * signal, then the parent collects the report from disk and reads its text. The folder path is
 * what ties the two sides together. The later tests crash nothing: they write files under names
 * from reportFileName to check which ones count as new and in what order, and pin down the name
 * format itself.
 */
#include "platform/CrashReporter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvel {
namespace {

QString contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Installs the reporter in a child process, which then gets the signal;
// answers the signal the child ended with, or 0.
int crashChild(const QString& folder, int signalNumber)
{
    // The signal has to end a process, so a child takes it and the test runner lives on to inspect
    // the result.
    const pid_t child = fork();
    if (child == 0) {
        // Both _exit codes are ordinary exits, so a failed install or a signal that did not kill
        // the child makes crashChild answer 0, which matches no case. _exit also skips the exit
        // handlers and stream flushing inherited from the test runner.
        if (!CrashReporter::install(folder, QStringLiteral("9.8.7")))
            _exit(3);
        raise(signalNumber);
        _exit(4);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return 0;
    // WTERMSIG has a meaning only when WIFSIGNALED holds.
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST(CrashReporterTest, ACrashLeavesAReportAndEndsWithItsSignal)
{
    struct Case {
        int signalNumber;
        const char* name;
    };
    const Case cases[] = {
        { SIGSEGV, "SIGSEGV" }, { SIGABRT, "SIGABRT" }, { SIGBUS, "SIGBUS" }, { SIGFPE, "SIGFPE" }, { SIGILL, "SIGILL" },
    };
    for (const Case& c : cases) {
        // Each case gets its own folder, so exactly one report is expected. The test does not
        // create the subfolder, and its name contains a space.
        const QString folder = test::makeTemporaryFolder() + "/Crash Reports";
        EXPECT_EQ(crashChild(folder, c.signalNumber), c.signalNumber) << c.name;
        const QStringList reports = CrashReporter::takeNewReports(folder);
        // An assertion that stops the test, because first() below needs a non-empty list.
        ASSERT_EQ(reports.size(), 1) << c.name;
        const QString report = contentsOf(reports.first());
        EXPECT_TRUE(report.startsWith("Tarvel crash report\n")) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("Signal: %1 (%2)\n").arg(c.signalNumber).arg(c.name))) << report.toStdString();
        EXPECT_TRUE(report.contains("\nVersion: 9.8.7\n")) << report.toStdString();
        EXPECT_TRUE(report.contains(QRegularExpression("\nTime: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC\n")));
        // At least the handler's own frame and its callers.
        const QString backtrace = report.section("Backtrace:\n", 1);
        EXPECT_GE(backtrace.count('\n'), 2) << report.toStdString();
        // Masking leaves just the group and other read bits: mode 0600 passes, 0644 fails.
        EXPECT_EQ(QFile::permissions(reports.first()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }
}

TEST(CrashReporterTest, EachReportIsNoticedOnceAndKept)
{
    const QString folder = test::makeTemporaryFolder();
    EXPECT_TRUE(CrashReporter::takeNewReports(folder).isEmpty());
    EXPECT_TRUE(CrashReporter::takeNewReports(folder + "/missing").isEmpty());
    const auto write = [&folder](const QString& name) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("report\n");
    };
    // Written newest first, so the expected order below comes from the names: 900 seconds is
    // 00:15:00 and 1000 is 00:16:40. The text file must not be listed.
    write(CrashReporter::reportFileName(1000, 42));
    write(CrashReporter::reportFileName(900, 7));
    write("notes.txt");
    EXPECT_EQ(CrashReporter::takeNewReports(folder),
        (QStringList { folder + "/" + CrashReporter::reportFileName(900, 7), folder + "/" + CrashReporter::reportFileName(1000, 42) }));
    EXPECT_TRUE(CrashReporter::takeNewReports(folder).isEmpty());
    EXPECT_TRUE(QFile::exists(folder + "/" + CrashReporter::reportFileName(900, 7)));

    write(CrashReporter::reportFileName(2000, 5));
    EXPECT_EQ(CrashReporter::takeNewReports(folder), QStringList { folder + "/" + CrashReporter::reportFileName(2000, 5) });
}

TEST(CrashReporterTest, ReportNamesSortByTime)
{
    struct Case {
        qint64 seconds;
        qint64 process;
        const char* name;
    };
    // Times are in UTC and the process number is padded to seven digits, so text order follows
    // time. The last two dates lie around leap-year rules: 2000 has a 29 February, 2100 does not.
    const Case cases[] = {
        { 0, 1, "tarvel-19700101-000000-0000001.crash" },
        { 951782400, 4194304, "tarvel-20000229-000000-4194304.crash" },
        { 1798761599, 123, "tarvel-20261231-235959-0000123.crash" },
        { 4107542400, 99, "tarvel-21000301-000000-0000099.crash" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashReporter::reportFileName(c.seconds, c.process), QString::fromLatin1(c.name)) << c.seconds;
}

} // namespace
} // namespace tarvel
