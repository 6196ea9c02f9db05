/*
 * Checks number text and separators for given locales, and how the user's locale is found in the
 * environment. A locale set for testing takes precedence; once it is cleared, the environment
 * decides. Both are state of the whole process, so the fixture clears the first after each test
 * and the environment test puts back the values it saved.
 */
#include "platform/NumberFormatting.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace tarvel {
namespace {

class NumberFormattingTest : public ::testing::Test {
protected:
    // Without this, the last locale of one test would hide the environment from the next.
    void TearDown() override { NumberFormatting::setLocaleForTesting({}); }
};

TEST_F(NumberFormattingTest, DecimalStyleOfTheLocale)
{
    const struct {
        const char* locale;
        double value;
        const char16_t* expected;
    } cases[] = {
        { "en_US", 1234, u"1,234" },
        { "en_US", 12.5, u"12.5" },
        { "en_US", 0.1234, u"0.123" },
        { "en_US", 0.1236, u"0.124" },
        { "en_US", 2.0, u"2" },
        { "en_US", 0, u"0" },
        { "en_US", 1234567.891, u"1,234,567.891" },
        { "en_US", -1.5, u"-1.5" },
        { "en_US", 33.3, u"33.3" },
        { "de_DE", 1234, u"1.234" },
        { "de_DE", 12.5, u"12,5" },
        { "de_DE", 0.1234, u"0,123" },
        { "fr_FR", 1234.5, u"1\u202F234,5" },
    };
    for (const auto& entry : cases) {
        NumberFormatting::setLocaleForTesting(entry.locale);
        EXPECT_EQ(NumberFormatting::decimalString(entry.value), QString::fromUtf16(entry.expected))
            << entry.locale << " " << entry.value;
    }
}

TEST_F(NumberFormattingTest, DecimalSeparatorOfTheLocale)
{
    NumberFormatting::setLocaleForTesting("en_US");
    EXPECT_EQ(NumberFormatting::decimalSeparator(), ".");
    NumberFormatting::setLocaleForTesting("de_DE");
    EXPECT_EQ(NumberFormatting::decimalSeparator(), ",");
}

TEST_F(NumberFormattingTest, UserLocaleComesFromTheEnvironment)
{
    // LC_ALL wins over LC_NUMERIC, which wins over LANG, and an empty variable counts as not set.
    // Anything from the dot or the at sign on is cut off, and C, POSIX or nothing at all falls
    // back to en_US.
    const struct {
        const char* lcAll;
        const char* lcNumeric;
        const char* lang;
        const char* expected;
    } cases[] = {
        { "", "", "de_DE.UTF-8", "de_DE" },
        { "", "fr_FR.UTF-8", "de_DE.UTF-8", "fr_FR" },
        { "en_GB.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "en_GB" },
        { "", "", "de_AT@euro", "de_AT" },
        { "", "", "C.UTF-8", "en_US" },
        { "", "", "POSIX", "en_US" },
        { "", "", "", "en_US" },
    };
    const QByteArray saved[] = { qgetenv("LC_ALL"), qgetenv("LC_NUMERIC"), qgetenv("LANG") };
    for (const auto& entry : cases) {
        qputenv("LC_ALL", entry.lcAll);
        qputenv("LC_NUMERIC", entry.lcNumeric);
        qputenv("LANG", entry.lang);
        EXPECT_EQ(NumberFormatting::localeName(), QString(entry.expected)) << entry.lang;
    }
    // The formatter has to follow a change of the environment made while the program runs, not
    // just report its name.
    qputenv("LC_ALL", "");
    qputenv("LC_NUMERIC", "");
    qputenv("LANG", "de_DE.UTF-8");
    EXPECT_EQ(NumberFormatting::decimalString(1234.5), "1.234,5");

    qputenv("LC_ALL", saved[0]);
    qputenv("LC_NUMERIC", saved[1]);
    qputenv("LANG", saved[2]);
}

} // namespace
} // namespace tarvel
