/*
 * Turns version texts into the "β" form that is shown: a table checks the static conversion with a
 * build number handed in, then the shared updater rewrites two strings in place with the number
 * compiled into this build.
 */
#include "app/Updater.h"

#include "platform/BuildInfo.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(UpdaterTest, VersionsShowAsBetaAndANumber)
{
    // The leading whole number counts and the rest is dropped, so "1.5.2" shows as β1. A number
    // too large for 64 bits stops at the nearest limit instead of wrapping round.
    const struct {
        const char* text;
        const char* buildNumber;
        const char* shown;
    } cases[] = {
        { "57", "123", "β57" },
        { "Public Beta", "123", "β123" },
        { "Public Beta", "12abc", "β12" },
        // Only the exact text stands for this build.
        { "public beta", "123", "β0" },
        { " Public Beta", "123", "β0" },
        { "  42 (b)", "1", "β42" },
        { "+7", "1", "β7" },
        { "-3", "1", "β-3" },
        { "1.5.2", "1", "β1" },
        { "", "1", "β0" },
        { "beta", "1", "β0" },
        { "99999999999999999999", "1", "β9223372036854775807" },
        { "-99999999999999999999", "1", "β-9223372036854775808" },
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(Updater::displayVersion(QString::fromUtf8(entry.text), QString::fromUtf8(entry.buildNumber)),
            QString::fromUtf8(entry.shown))
            << entry.text;
    }
}

TEST(UpdaterTest, BothTextsAreRewrittenWithThisBuildsNumber)
{
    QString current = QStringLiteral("Public Beta");
    QString offered = QStringLiteral("58");
    Updater::sharedInstance().formatVersion(current, offered);
    EXPECT_EQ(current, QStringLiteral("β") + QString::fromUtf8(buildinfo::buildNumber));
    EXPECT_EQ(offered, QStringLiteral("β58"));
}

} // namespace
} // namespace tarvel
