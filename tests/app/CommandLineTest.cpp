/*
 * Pins down how a list of arguments becomes an action, a list of paths and an error text, by
 * running a table of inputs through CommandLine::parse. The other tests check the version and
 * usage texts, and the reason given for a path that cannot be opened, which needs real files in a
 * temporary folder.
 */
#include "app/CommandLine.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

namespace tarvel {
namespace {

TEST(CommandLineTest, ReadsCommandsAndFiles)
{
    using Action = CommandLine::Action;
    struct Case {
        QStringList arguments;
        Action action;
        QStringList paths;
    };
    // Help wins over a file and the version over another command, while the same command given
    // twice counts once. A command together with a file, or with a different command, is Invalid.
    // After "--" even "--capture" is a path, and so is a lone "-".
    const Case cases[] = {
        { {}, Action::Open, {} },
        { { "a.png", "b c.tiff" }, Action::Open, { "a.png", "b c.tiff" } },
        { { "--capture" }, Action::Capture, {} },
        { { "--show" }, Action::ToggleScreenshots, {} },
        { { "--show", "--show" }, Action::ToggleScreenshots, {} },
        { { "--help" }, Action::Help, {} },
        { { "a.png", "-h" }, Action::Help, {} },
        { { "--", "--capture", "-x.png" }, Action::Open, { "--capture", "-x.png" } },
        { { "-" }, Action::Open, { "-" } },
        { { "--preferences" }, Action::ShowPreferences, {} },
        { { "--quit" }, Action::Quit, {} },
        { { "--background" }, Action::Background, {} },
        { { "--version" }, Action::Version, {} },
        { { "--quit", "--version" }, Action::Version, {} },
        { { "--capture", "a.png" }, Action::Invalid, {} },
        { { "a.png", "--quit" }, Action::Invalid, {} },
        { { "--quit", "--preferences" }, Action::Invalid, {} },
        { { "--Version" }, Action::Invalid, {} },
        { { "--capture", "--show" }, Action::Invalid, {} },
        { { "--verbose" }, Action::Invalid, {} },
        { { "-s" }, Action::Invalid, {} },
    };
    for (const Case& c : cases) {
        const CommandLine commandLine = CommandLine::parse(c.arguments);
        EXPECT_EQ(commandLine.action(), c.action) << c.arguments.join(' ').toStdString();
        // Paths are compared for Open alone, so the empty lists in the other rows claim nothing.
        if (c.action == Action::Open) {
            EXPECT_EQ(commandLine.paths(), c.paths) << c.arguments.join(' ').toStdString();
        }
        // An error text must be there exactly when the action is Invalid.
        EXPECT_EQ(commandLine.error().isEmpty(), c.action != Action::Invalid) << c.arguments.join(' ').toStdString();
    }
}

TEST(CommandLineTest, TheVersionAndTheUsageNameEveryCommand)
{
    // At least two numbers are wanted, so 1.2 and 1.2.3 match but 1 does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^tarvel \\d+\\.\\d+(\\.\\d+)*\n$")).match(CommandLine::versionText()).hasMatch())
        << CommandLine::versionText().toStdString();
    for (const char* option : { "--capture", "--show", "--preferences", "--quit", "--background", "--help", "--version" })
        EXPECT_TRUE(CommandLine::usage().contains(QLatin1String(option))) << option;
}

TEST(CommandLineTest, SaysWhyAFileCannotBeOpened)
{
    const QString folder = test::makeTemporaryFolder();
    // The name promises an image but the content is text, so the reason has to come from the
    // content and not from the extension.
    QFile text(folder + "/notes.png");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QFile secret(folder + "/secret.png");
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.close();
    // With the write permission alone the file exists but its owner cannot read it.
    secret.setPermissions(QFile::WriteOwner);
    struct Case {
        QString path;
        const char* reason;
    };
    const Case cases[] = {
        { folder + "/missing.png", "no such file" },
        { folder, "not a file" },
        { folder + "/notes.png", "not an image Tarvel can read" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLine::reasonFileCannotBeOpened(c.path), c.path + ": " + c.reason);
    // Root reads files whatever their permissions, so this reason can be expected for ordinary
    // users only.
    if (getuid() != 0)
        EXPECT_EQ(CommandLine::reasonFileCannotBeOpened(folder + "/secret.png"), folder + "/secret.png: not readable");
}

} // namespace
} // namespace tarvel
