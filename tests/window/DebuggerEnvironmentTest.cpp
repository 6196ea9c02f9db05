/*
 * Sets the environment variable to a range of texts and checks that those starting with a positive
 * number count as a debugger.
 */
#include "window/DebuggerEnvironment.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace tarvel {
namespace {

TEST(DebuggerEnvironmentTest, PositiveNumbersMeanADebugger)
{
    // Text after the number is ignored, so "2 please" reads as 2, and numbers too large for an
    // integer keep their sign.
    const struct {
        const char* value;
        bool expected;
    } cases[] = {
        { "1", true }, { "2 please", true }, { " 7", true }, { "+3", true }, { "99999999999999999999999", true },
        { "0", false }, { "-1", false }, { "yes", false }, { "", false }, { "-99999999999999999999999", false },
    };
    for (const auto& entry : cases) {
        qputenv("TarvelInDebugger", QByteArray(entry.value));
        EXPECT_EQ(DebuggerEnvironment::isRunningInDebugger(), entry.expected) << entry.value;
    }
    // The variable belongs to the whole process, so it is removed for later tests; unset counts as
    // no debugger.
    qunsetenv("TarvelInDebugger");
    EXPECT_FALSE(DebuggerEnvironment::isRunningInDebugger());
}

} // namespace
} // namespace tarvel
