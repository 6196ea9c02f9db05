// The tarvel program: reads its command line, hands the work to the copy
// already running when there is one, and otherwise starts Tarvel (see
// CommandLine::usage() for the commands).

#include "app/AppDelegate.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/InstanceClient.h"
#include "app/InstanceServer.h"
#include "app/TerminationSignals.h"
#include "library/Library.h"
#include "platform/BuildInfo.h"
#include "platform/UserDefaults.h"
#include "settings/Preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

using tarvel::CommandLine;
using tarvel::InstanceClient;
using tarvel::InstanceServer;

// Done before anything is handed over, because the running copy may have another working
// directory. From /tmp/shots, "old/../b.png" and "b.png" both become "/tmp/shots/b.png", so two
// spellings of one file count as a duplicate later. Symbolic links are not resolved.
QStringList absolutePaths(const QStringList& arguments)
{
    QStringList paths;
    for (const QString& argument : arguments)
        paths.append(QDir::cleanPath(QFileInfo(argument).absoluteFilePath()));
    return paths;
}

// Needs no application object, since main() also calls it before one exists.
void complain(const QString& message)
{
    QTextStream(stderr) << "tarvel: " << message << Qt::endl;
}

// An empty list stands for a request to show the library, so that is what the message is about;
// otherwise each path gets its own line with its own reason.
void complainAboutNothingShown(const QStringList& paths)
{
    if (paths.isEmpty())
        complain(QStringLiteral("the library is empty"));
    for (const QString& path : paths)
        complain(CommandLine::reasonFileCannotBeOpened(path));
}

// No value means that the start travels as a list of paths instead of a command. Of the actions
// that get as far as handOver(), that is Open, with or without files.
std::optional<InstanceServer::Command> serverCommand(CommandLine::Action action)
{
    switch (action) {
    case CommandLine::Action::Capture:
        return InstanceServer::Command::Capture;
    case CommandLine::Action::ToggleScreenshots:
        return InstanceServer::Command::ToggleScreenshots;
    case CommandLine::Action::ShowPreferences:
        return InstanceServer::Command::ShowPreferences;
    case CommandLine::Action::Quit:
        return InstanceServer::Command::Quit;
    case CommandLine::Action::Background:
        return InstanceServer::Command::Background;
    default:
        return std::nullopt;
    }
}

// Hands the command line to the running copy; the exit status, or none
// when no copy runs.
std::optional<int> handOver(const CommandLine& commandLine, const QString& socketPath, const QStringList& paths)
{
    // The paths go along only when there is no command. A plain start with no arguments therefore
    // hands over an empty list.
    const std::optional<InstanceServer::Command> command = serverCommand(commandLine.action());
    const InstanceClient::Result result = command ? InstanceClient::sendCommandToRunningInstance(socketPath, *command)
                                                  : InstanceClient::handToRunningInstance(socketPath, paths);
    switch (result) {
    case InstanceClient::Result::Shown:
        return 0;
    case InstanceClient::Result::NotShown:
        if (commandLine.action() == CommandLine::Action::Capture)
            complain(QStringLiteral("the running copy of Tarvel could not start a capture"));
        else
            complainAboutNothingShown(paths);
        return 1;
    // A copy that exists but fails to answer ends this start with status 1; returning no status
    // here would make main() start a second copy beside it.
    case InstanceClient::Result::Failed:
        complain(QStringLiteral("the running copy of Tarvel did not answer"));
        return 1;
    case InstanceClient::Result::NoRunningInstance:
        break;
    }
    // With no copy running there is nothing to quit.
    if (commandLine.action() == CommandLine::Action::Quit)
        return 0;
    // No status tells main() to go on and become the running copy itself.
    return std::nullopt;
}

// What this start was asked to do, in the copy it has just started; false
// when files were given and none could be opened.
bool performOnStart(tarvel::AppDelegate& delegate, const CommandLine& commandLine, const QStringList& paths)
{
    switch (commandLine.action()) {
    case CommandLine::Action::Open:
        if (!paths.isEmpty()) {
            if (delegate.openFilesOrShow(paths))
                return true;
            complainAboutNothingShown(paths);
            // Makes main() return 1 before the event loop starts, so a start whose files all
            // failed leaves no copy behind.
            return false;
        }
        // With an icon in the tray Tarvel starts there; without one the
        // screenshots show, so that the start is seen.
        if (!delegate.showsStatusItem() && !delegate.openFilesOrShow({}))
            complain(QStringLiteral("the library is empty; Tarvel waits in the background (tarvel --capture captures)"));
        return true;
    // A failed capture still returns true, so the new copy stays running. The same failure in a
    // copy already running makes handOver() return 1, since that start has nothing else to do.
    case CommandLine::Action::Capture:
        if (!delegate.captureSelection())
            complain(QStringLiteral("could not start a capture"));
        return true;
    case CommandLine::Action::ToggleScreenshots:
        if (!delegate.showScreenshots())
            complainAboutNothingShown({});
        return true;
    case CommandLine::Action::ShowPreferences:
        delegate.showPreferences();
        return true;
    // Background asks for nothing beyond the start itself. Quit does not get here, as handOver()
    // has answered it, and main() has answered Help, Version and Invalid.
    default:
        return true;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Read before the application object exists, so that --help, --version
    // and mistakes are answered without a display.
    QStringList arguments;
    // Index 0 is the program's own name, not an argument.
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    const CommandLine commandLine = CommandLine::parse(arguments);
    switch (commandLine.action()) {
    case CommandLine::Action::Help:
        QTextStream(stdout) << CommandLine::usage();
        return 0;
    case CommandLine::Action::Version:
        QTextStream(stdout) << CommandLine::versionText();
        return 0;
    case CommandLine::Action::Invalid:
        complain(commandLine.error() + QStringLiteral(" (tarvel --help lists the commands)"));
        QTextStream(stderr) << CommandLine::usage();
        return CommandLine::usageExitStatus;
    default:
        break;
    }

    tarvel::Application application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvel"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tarvel"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(tarvel::buildinfo::version));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(tarvel::buildinfo::applicationIdentifier));
    // Tarvel lives on with its windows hidden, in the tray.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    const QStringList givenPaths = absolutePaths(commandLine.paths());
    const QStringList paths = InstanceServer::distinctPaths(givenPaths);
    // Compared with the set of distinct paths, not with the number given, so that repeats alone
    // raise no complaint: five arguments naming three files give a set of 3, and only a list cut
    // below 3 is reported.
    if (paths.size() < QSet<QString>(givenPaths.begin(), givenPaths.end()).size())
        complain(QStringLiteral("only the first %1 files are opened").arg(InstanceServer::maximumPathsPerRequest));
    const QString socketPath = InstanceServer::socketPath();
    // Comes before the delegate, preferences and library are asked for, so a start that only
    // passes on its request ends without loading them here.
    if (const std::optional<int> status = handOver(commandLine, socketPath, paths))
        return *status;

    // Declared after the application object and so destroyed before it.
    tarvel::AppDelegate delegate(*tarvel::Preferences::sharedInstance(), tarvel::Library::sharedInstance(),
        tarvel::UserDefaults::standardUserDefaults());
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate, &tarvel::AppDelegate::applicationWillTerminate);
    tarvel::TerminationSignals terminationSignals;
    // Routed through quit() so that a termination request ends the event loop and emits
    // aboutToQuit, which runs applicationWillTerminate() as an ordinary quit does.
    QObject::connect(&terminationSignals, &tarvel::TerminationSignals::terminationRequested, &application, &QCoreApplication::quit);
    // Not fatal: this copy works on, but later starts cannot reach it.
    if (!delegate.listenForLaterStarts(socketPath))
        complain(QStringLiteral("could not listen at %1; later starts will run on their own").arg(socketPath));

    // The launch is finished first, because performOnStart() asks the delegate for its tray icon,
    // windows and captures.
    delegate.applicationDidFinishLaunching();
    if (!performOnStart(delegate, commandLine, paths))
        return 1;
    return QCoreApplication::exec();
}
