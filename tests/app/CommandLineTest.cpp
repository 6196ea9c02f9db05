/*
 * Feeds argument lists to CommandLine::parse from one table and checks the action, the file paths
 * and whether an error text is set. Paths are compared only for Action::Open, so the empty lists
 * in the other rows claim nothing about what paths() returns there.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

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
        { { "--capture", "a.png" }, Action::Invalid, {} },
        { { "--capture", "--show" }, Action::Invalid, {} },
        { { "--verbose" }, Action::Invalid, {} },
        { { "-s" }, Action::Invalid, {} },
    };
    for (const Case& c : cases) {
        const CommandLine commandLine = CommandLine::parse(c.arguments);
        EXPECT_EQ(commandLine.action(), c.action) << c.arguments.join(' ').toStdString();
        if (c.action == Action::Open) {
            EXPECT_EQ(commandLine.paths(), c.paths) << c.arguments.join(' ').toStdString();
        }
        // An error text has to be present exactly when the action is Invalid, so a message on a
        // valid row fails as much as a missing one on an invalid row.
        EXPECT_EQ(commandLine.error().isEmpty(), c.action != Action::Invalid) << c.arguments.join(' ').toStdString();
    }
}

} // namespace
} // namespace tarvel
