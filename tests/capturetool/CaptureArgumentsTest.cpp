/*
 * Pins down the capture program's command line, first through CaptureArguments::parse within the
 * test and then by running the program itself. The parser tests compare the path or the exact
 * error text for lists of arguments. The others start the program named by TARVEL_SCREENCAPTURE
 * through runTool, without a display, and look at its exit status, its standard error and a
 * temporary folder that must stay as it was. Status 2 stands for a bad command line, status 3 for
 * a path that cannot be written.
 */
#include "capturetool/CaptureArguments.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace tarvel {
namespace {

TEST(CaptureArguments, AcceptsTheFourOptionsInAnyOrderThenOnePath)
{
    struct Case {
        QStringList arguments;
        QString path;
    };
    // A "--" ends the options and is not part of the result, which is how a path beginning with a
    // dash gets through.
    const Case cases[] = {
        { { "-s", "-x", "-i", "-ttiff", "/tmp/a/screenshot.tiff" }, "/tmp/a/screenshot.tiff" },
        { { "-ttiff", "-i", "-x", "-s", "relative.tiff" }, "relative.tiff" },
        { { "-s", "-x", "-i", "-ttiff", "--", "-starts-with-a-dash.tiff" }, "-starts-with-a-dash.tiff" },
        { { "-s", "-x", "-i", "-ttiff", "with space.tiff" }, "with space.tiff" },
    };
    for (const Case& c : cases) {
        // The list starts with the first real argument; the program's name is not in it.
        const CaptureArguments parsed = CaptureArguments::parse(c.arguments);
        EXPECT_TRUE(parsed.isValid()) << qPrintable(c.arguments.join(' ')) << ": " << qPrintable(parsed.error());
        EXPECT_EQ(parsed.path(), c.path);
    }
}

TEST(CaptureArguments, RefusesAnythingElseAndSaysWhy)
{
    struct Case {
        QStringList arguments;
        QString error;
    };
    // Options are matched whole, so "-sxi" and a "-t" parted from its "tiff" are unknown. An
    // unknown option is reported before missing ones. The first argument that is no option ends
    // the options: with "a.tiff" in front all four count as missing. Even "-display", which Qt
    // programs on X11 commonly accept, is refused.
    const Case cases[] = {
        { {}, "missing option -s -x -i -ttiff" },
        { { "-s", "-x", "-i", "-ttiff" }, "missing PATH" },
        { { "-s", "-x", "-i", "-ttiff", "--" }, "missing PATH" },
        { { "-s", "-x", "-i", "-ttiff", "" }, "PATH is empty" },
        { { "-s", "-x", "-i", "-tpng", "a.png" }, "unknown option \"-tpng\"" },
        { { "-s", "-x", "-i", "-t", "tiff", "a.tiff" }, "unknown option \"-t\"" },
        { { "-s", "-x", "-i", "-ttiff", "-c", "a.tiff" }, "unknown option \"-c\"" },
        { { "-sxi", "-ttiff", "a.tiff" }, "unknown option \"-sxi\"" },
        { { "--help" }, "unknown option \"--help\"" },
        { { "-display", ":0", "-s", "-x", "-i", "-ttiff", "a.tiff" }, "unknown option \"-display\"" },
        { { "-s", "-s", "-x", "-i", "-ttiff", "a.tiff" }, "option -s given twice" },
        { { "-s", "-x", "-ttiff", "a.tiff" }, "missing option -i" },
        { { "a.tiff", "-s", "-x", "-i", "-ttiff" }, "missing option -s -x -i -ttiff" },
        { { "-s", "-x", "-i", "-ttiff", "a.tiff", "b.tiff" }, "unexpected argument \"b.tiff\" after PATH" },
        { { "-s", "-x", "-i", "-ttiff", "a.tiff", "-s" }, "unexpected argument \"-s\" after PATH" },
    };
    for (const Case& c : cases) {
        const CaptureArguments parsed = CaptureArguments::parse(c.arguments);
        EXPECT_FALSE(parsed.isValid()) << qPrintable(c.arguments.join(' '));
        EXPECT_EQ(parsed.error(), c.error) << qPrintable(c.arguments.join(' '));
        // A refused command line yields no path, even where one was given, so a caller cannot go
        // on with half a result.
        EXPECT_TRUE(parsed.path().isEmpty());
    }
}

// An exit code of -1 means that the program did not start, did not finish in time or crashed; no
// test expects it.
struct ToolResult {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Runs the program to its end and blocks for up to 30 seconds. After a timeout the untouched
// defaults come back, and the QProcess destructor kills what still runs.
ToolResult runTool(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Nothing here may need a display: a bad command line is refused before
    // the program connects to one.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // Naming xcb overrides an inherited platform such as offscreen, which would let the program
    // start without a display and hide a check made too late.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("TARVEL_SCREENCAPTURE"), arguments);
    ToolResult run;
    if (!process.waitForFinished(30000))
        return run;
    // The exit code has no meaning after a crash, so a crash is turned into -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

TEST(CaptureToolCommandLine, BadCommandLinesExitWithStatusTwoAndWriteNothing)
{
    ASSERT_FALSE(qEnvironmentVariable("TARVEL_SCREENCAPTURE").isEmpty()) << "run through ctest, which names the program";
    const QString folder = test::makeTemporaryFolder();
    const QString path = folder + "/screenshot.tiff";
    // Where a path is given it lies in the temporary folder, so a file written despite the error
    // would turn up in the listing below.
    const QStringList cases[] = {
        {},
        { "-s", "-x", "-i", "-ttiff" },
        { "-s", "-x", "-i", "-tpng", path },
        { "-s", "-x", "-i", "-ttiff", path, path + "2" },
        { "-s", "-x", "-ttiff", path },
        { "-s", "-x", "-i", "-ttiff", "-display", path },
        { "--help" },
    };
    for (const QStringList& arguments : cases) {
        const ToolResult run = runTool(arguments);
        EXPECT_EQ(run.exitCode, 2) << qPrintable(arguments.join(' '));
        EXPECT_TRUE(run.errors.contains("usage: tarvel-screencapture -s -x -i -ttiff PATH")) << run.errors.constData();
        EXPECT_TRUE(run.output.isEmpty());
        // Hidden entries count too, so a leftover temporary file with a leading dot is noticed.
        // The check is repeated after every run.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
}

TEST(CaptureToolCommandLine, PathsThatCannotBeWrittenFailBeforeAnythingIsShown)
{
    ASSERT_FALSE(qEnvironmentVariable("TARVEL_SCREENCAPTURE").isEmpty()) << "run through ctest, which names the program";
    const QString folder = test::makeTemporaryFolder();
    ASSERT_TRUE(QDir(folder).mkdir("a-folder"));
    // The first path exists but is a folder, the second has a parent that does not exist. Both
    // command lines are well formed, so they must get past the parser.
    const struct {
        QString path;
        QByteArray error;
    } cases[] = {
        { folder + "/a-folder", "is a folder" },
        { folder + "/missing/screenshot.tiff", "there is no folder" },
    };
    for (const auto& c : cases) {
        const ToolResult run = runTool({ "-s", "-x", "-i", "-ttiff", c.path });
        // Status 3 and the message arrive although runTool offers no display, so the path is
        // examined before the program connects to one.
        EXPECT_EQ(run.exitCode, 3) << qPrintable(c.path);
        EXPECT_TRUE(run.errors.contains(c.error)) << run.errors.constData();
        EXPECT_TRUE(run.output.isEmpty());
    }
    // The folder made by the test is still the sole entry and still empty; the missing parent has
    // not been created either.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList { "a-folder" });
    EXPECT_TRUE(QDir(folder + "/a-folder").isEmpty());
}

} // namespace
} // namespace tarvel
