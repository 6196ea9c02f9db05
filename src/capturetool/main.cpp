// tarvel-screencapture -s -x -i -ttiff PATH
//
// Freezes every screen, lets the user drag a rectangle and writes its
// device pixels to PATH as TIFF, then prints "press X Y" and "release X Y",
// the two points in global coordinates. Exit status: 0 written, 1 cancelled
// (nothing written or printed), 2 bad command line, 3 failed.

#include "capturetool/CaptureArguments.h"
#include "capturetool/FrozenScreens.h"
#include "capturetool/SelectionSession.h"
#include "platform/PhaseLog.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "tarvel-screencapture: %s\n", qPrintable(message));
    return tarvel::SelectionSession::Failed;
}

// Taking down the windows, the screens' pictures and Qt one by one takes
// some 45 ms on a 5K screen, and the caller waits for the exit before it
// shows the capture. Everything left is the kernel's and the X server's to
// release at once: the file is complete, the shared memory is marked for
// removal, and the grabs end with the connection.
[[noreturn]] void exitAtOnce(int status)
{
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker would have run at a normal exit.
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

} // namespace

int main(int argc, char** argv)
{
    tarvel::logPhase("capture-tool-started");

    // Read before Qt sees the command line: Qt would take options of its own
    // (such as -display) out of it, and a path could look like one.
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    const tarvel::CaptureArguments parsed = tarvel::CaptureArguments::parse(arguments);
    if (!parsed.isValid()) {
        std::fprintf(stderr, "tarvel-screencapture: %s\n%s", qPrintable(parsed.error()), qPrintable(tarvel::CaptureArguments::usage()));
        return 2;
    }
    // A selection that cannot be written should not be asked for.
    const QFileInfo target(parsed.path());
    if (target.isDir())
        return fail(QStringLiteral("%1 is a folder").arg(parsed.path()));
    if (!target.absoluteDir().exists())
        return fail(QStringLiteral("there is no folder %1").arg(target.absolutePath()));

    // A reader that went away shows as a failed write, not as death.
    std::signal(SIGPIPE, SIG_IGN);

    int qtArgumentCount = 1;
    char* qtArguments[] = { argv[0], nullptr };
    QGuiApplication application(qtArgumentCount, qtArguments);

    QString error;
    std::optional<tarvel::FrozenScreens> screens = tarvel::FrozenScreens::grab(&error);
    if (!screens)
        return fail(error);
    tarvel::logPhase("capture-frozen");

    tarvel::SelectionSession session(std::move(*screens), parsed.path());
    // Queued: the session may finish before the event loop runs.
    QObject::connect(
        &session, &tarvel::SelectionSession::finished, &application, [](int status) { QCoreApplication::exit(status); }, Qt::QueuedConnection);
    session.show();
    exitAtOnce(application.exec());
}
