/*
 * Checks how a number is read from the start of a text, with whatever follows it ignored and 0 as
 * the answer when no usable number is there. One test follows the locale's decimal sign, set
 * through the override in NumberFormatting; the other shows that the variant ignoring the locale
 * gives the same results under a comma locale.
 */
#include "platform/NumberParsing.h"

#include "platform/NumberFormatting.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// Parsing reads the same locale override as formatting, so it is cleared after each test here too.
class NumberParsingTest : public ::testing::Test {
protected:
    void TearDown() override { NumberFormatting::setLocaleForTesting({}); }
};

TEST_F(NumberParsingTest, LeadingNumberInTheUsersLocale)
{
    // Reading stops at the first character that cannot continue the number. "1e" gives 1, as an
    // exponent without digits is not taken. In German "1.000,5" gives 1: the point is taken as the
    // decimal sign, so the comma ends the number.
    const struct {
        const char* locale;
        const char16_t* text;
        double expected;
    } cases[] = {
        { "en_US", u"2.54", 2.54 },
        { "en_US", u"1.5x", 1.5 },
        { "en_US", u"2.54 cm", 2.54 },
        { "en_US", u"  \t0.5\n", 0.5 },
        { "en_US", u"\u00A03", 3 },
        { "en_US", u"+3", 3 },
        { "en_US", u"-2", -2 },
        { "en_US", u".5", 0.5 },
        { "en_US", u"5.", 5 },
        { "en_US", u"1e1", 10 },
        { "en_US", u"2.5E-1", 0.25 },
        { "en_US", u"1e", 1 },
        { "en_US", u"0x10", 0 },
        // The group separator ends the number; so does a comma in English.
        { "en_US", u"1,000", 1 },
        { "en_US", u"2,54", 2 },
        // Nothing that starts a number.
        { "en_US", u"", 0 },
        { "en_US", u"   ", 0 },
        { "en_US", u"abc", 0 },
        { "en_US", u"x2", 0 },
        { "en_US", u".", 0 },
        { "en_US", u"+", 0 },
        { "en_US", u"+-3", 0 },
        { "en_US", u"--3", 0 },
        { "en_US", u"- 3", 0 },
        { "en_US", u"\u0662", 0 },
        // Not finite, or beyond a double: 0.
        { "en_US", u"inf", 0 },
        { "en_US", u"-Infinity", 0 },
        { "en_US", u"nan", 0 },
        { "en_US", u"1e999", 0 },
        { "en_US", u"-1e999", 0 },
        { "en_US", u"1e-999", 0 },
        { "en_US", u"-0", 0 },
        // A comma locale: both the comma and the point are decimal points.
        { "de_DE", u"2,54", 2.54 },
        { "de_DE", u"2.54", 2.54 },
        { "de_DE", u"0,5x", 0.5 },
        { "de_DE", u"1.000,5", 1 },
        { "de_DE", u"-1,5e2", -150 },
        { "de_DE", u",", 0 },
        { "fr_FR", u"2,54", 2.54 },
        { "fr_FR", u"1\u202F000", 1 },
    };
    for (const auto& entry : cases) {
        NumberFormatting::setLocaleForTesting(entry.locale);
        const QString text = QString::fromUtf16(entry.text);
        const double value = NumberParsing::leadingDouble(text);
        EXPECT_DOUBLE_EQ(value, entry.expected) << entry.locale << " '" << text.toStdString() << "'";
        // EXPECT_DOUBLE_EQ treats -0.0 and 0.0 as equal, so the sign of a zero needs its own
        // check; "-0" must come back as plain 0.
        EXPECT_FALSE(std::signbit(value) && value == 0) << text.toStdString();
    }
    // A null QString, as distinct from the empty text in the table.
    EXPECT_EQ(NumberParsing::leadingDouble(QString()), 0);
}

TEST_F(NumberParsingTest, IgnoringTheLocaleOnlyThePointIsDecimal)
{
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        { "2.54cm", 2.54 },
        { "2,54", 2 },
        { "  -7 px", -7 },
        { "3.5e2", 350 },
        { "abc", 0 },
        { "1e999", 0 },
    };
    // Under de_DE "2,54" must still give 2 here, where leadingDouble gives 2.54.
    for (const char* locale : { "en_US", "de_DE" }) {
        NumberFormatting::setLocaleForTesting(locale);
        for (const auto& entry : cases)
            EXPECT_DOUBLE_EQ(NumberParsing::leadingDoubleIgnoringLocale(entry.text), entry.expected) << locale << " " << entry.text;
    }
}

} // namespace
} // namespace tarvel
