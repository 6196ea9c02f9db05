// The tarvel program: `tarvel FILE...` imports the image files into the
// library and shows the last one in the canvas window; `tarvel` alone shows
// the newest capture; `tarvel --capture` captures a part of the screen and
// `tarvel --show` shows or hides the screenshots. A start while Tarvel
// already runs hands its work to the running copy and ends.

#include "analysis/Screenshot.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/GlobalCommands.h"
#include "app/InstanceClient.h"
#include "app/InstanceServer.h"
#include "app/TerminationSignals.h"
#include "library/Library.h"
#include "platform/BuildInfo.h"
#include "window/CanvasWindowController.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include <cstdio>

namespace {

QStringList absolutePaths(const QStringList& arguments)
{
    QStringList paths;
    for (const QString& argument : arguments)
        paths.append(QDir::cleanPath(QFileInfo(argument).absoluteFilePath()));
    return paths;
}

void complain(const QString& message)
{
    QTextStream(stderr) << "tarvel: " << message << Qt::endl;
}

QString reasonFileCannotBeOpened(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("%1: no such file").arg(path);
    if (!info.isFile())
        return QStringLiteral("%1: not a file").arg(path);
    if (!info.isReadable())
        return QStringLiteral("%1: not readable").arg(path);
    if (const QSize size = tarvel::Screenshot::headerImageSizeOfFileAtPath(path); tarvel::Screenshot::isTooLargeToShow(size))
        return QStringLiteral("%1: the image is too large (%2 x %3 pixels)").arg(path).arg(size.width()).arg(size.height());
    return QStringLiteral("%1: not an image Tarvel can read").arg(path);
}

void complainAboutNothingShown(const QStringList& paths)
{
    if (paths.isEmpty())
        complain(QStringLiteral("the library is empty"));
    for (const QString& path : paths)
        complain(reasonFileCannotBeOpened(path));
}

tarvel::InstanceServer::Command serverCommand(tarvel::CommandLine::Action action)
{
    return action == tarvel::CommandLine::Action::Capture ? tarvel::InstanceServer::Command::Capture
                                                          : tarvel::InstanceServer::Command::ToggleScreenshots;
}

} // namespace

int main(int argc, char** argv)
{
    using tarvel::CommandLine;
    // Read before the application object exists, so that --help and
    // mistakes are answered without a display.
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    const CommandLine commandLine = CommandLine::parse(arguments);
    switch (commandLine.action()) {
    case CommandLine::Action::Help:
        QTextStream(stdout) << CommandLine::usage();
        return 0;
    case CommandLine::Action::Invalid:
        complain(commandLine.error() + QStringLiteral(" (tarvel --help lists the commands)"));
        return CommandLine::usageExitStatus;
    default:
        break;
    }

    tarvel::Application application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvel"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tarvel"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(tarvel::buildinfo::version));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(tarvel::buildinfo::applicationIdentifier));
    // Tarvel lives on with its window hidden, ready to show it again.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    const bool isCommand = commandLine.action() != CommandLine::Action::Open;
    const QStringList givenPaths = absolutePaths(commandLine.paths());
    const QStringList paths = tarvel::InstanceServer::distinctPaths(givenPaths);
    if (paths.size() < QSet<QString>(givenPaths.begin(), givenPaths.end()).size())
        complain(QStringLiteral("only the first %1 files are opened").arg(tarvel::InstanceServer::maximumPathsPerRequest));
    const QString socketPath = tarvel::InstanceServer::socketPath();
    const tarvel::InstanceClient::Result handedOver = isCommand
        ? tarvel::InstanceClient::sendCommandToRunningInstance(socketPath, serverCommand(commandLine.action()))
        : tarvel::InstanceClient::handToRunningInstance(socketPath, paths);
    switch (handedOver) {
    case tarvel::InstanceClient::Result::Shown:
        return 0;
    case tarvel::InstanceClient::Result::NotShown:
        if (commandLine.action() == CommandLine::Action::Capture)
            complain(QStringLiteral("the running copy of Tarvel could not start a capture"));
        else
            complainAboutNothingShown(paths);
        return 1;
    case tarvel::InstanceClient::Result::Failed:
        complain(QStringLiteral("the running copy of Tarvel did not answer"));
        return 1;
    case tarvel::InstanceClient::Result::NoRunningInstance:
        break;
    }

    tarvel::Library::sharedInstance();
    tarvel::CanvasWindowController controller;
    application.setInputEventDidFinishHandler([&controller] { controller.closeUndoEventGroup(); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &controller,
        [&controller] {
            controller.saveCurrentLibraryItem();
            tarvel::Library::sharedInstance().finishPendingCopies();
        });
    tarvel::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &tarvel::TerminationSignals::terminationRequested, &application,
        &QCoreApplication::quit);

    const auto openOrShow = [&controller](const QStringList& files) {
        if (!files.isEmpty()) {
            if (!controller.importFilesAtPaths(files))
                return false;
            controller.activateWindow();
            return true;
        }
        if (controller.isWindowVisible()) {
            controller.activateWindow();
            return true;
        }
        controller.toggleVisibility();
        return controller.isWindowVisible();
    };

    tarvel::GlobalCommands commands(controller, tarvel::Library::sharedInstance());
    const auto perform = [&commands](tarvel::InstanceServer::Command command) {
        if (command == tarvel::InstanceServer::Command::Capture)
            return commands.captureSelection();
        return commands.showScreenshots();
    };

    tarvel::InstanceServer server(openOrShow, perform);
    if (!server.listen(socketPath))
        complain(QStringLiteral("could not listen at %1; later starts will run on their own").arg(socketPath));

    if (isCommand) {
        if (!perform(serverCommand(commandLine.action()))) {
            if (commandLine.action() == CommandLine::Action::Capture)
                complain(QStringLiteral("could not start a capture"));
            else
                complainAboutNothingShown({});
        }
    } else if (!openOrShow(paths)) {
        complainAboutNothingShown(paths);
        return 1;
    }
    const int status = QCoreApplication::exec();
    // The controller goes before the application object does.
    application.setInputEventDidFinishHandler({});
    return status;
}
