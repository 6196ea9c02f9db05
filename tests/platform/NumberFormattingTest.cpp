/*
 * Compares locale-dependent number texts with fixed strings and with ICU's own output. The locale
 * comes either from a process-wide override or, once that is cleared, from the environment, and
 * the tests switch both to show that a text made for one locale does not leak into another. Since
 * this state is shared by the process, each test has to leave it as it found it.
 */
#include "platform/NumberFormatting.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <unicode/unum.h>

#include <cmath>
#include <vector>

namespace tarvel {
namespace {

// Clears the locale override after each test, even when an assertion ended it early, so the next
// one starts from the environment's locale.
class NumberFormattingTest : public ::testing::Test {
protected:
    void TearDown() override { NumberFormatting::setLocaleForTesting({}); }
};

TEST_F(NumberFormattingTest, DecimalStyleOfTheLocale)
{
    // At most three fraction digits, rounded and without padding: 0.1236 gives 0.124, while 2.0
    // gives 2. French groups digits with U+202F, a narrow no-break space, written as an escape
    // because it looks like a plain space.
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

// What ICU itself makes of values, through a formatter of the test's own.
class ReferenceFormatter {
public:
    explicit ReferenceFormatter(const char* locale)
    {
        // ICU calls do nothing when handed a status that already holds a failure, so it must start
        // as U_ZERO_ERROR.
        UErrorCode status = U_ZERO_ERROR;
        m_format = unum_open(UNUM_DECIMAL, nullptr, 0, locale, nullptr, &status);
        EXPECT_FALSE(U_FAILURE(status)) << locale;
        // These settings must match those behind decimalString, or the comparison fails for
        // reasons unrelated to kept texts.
        unum_setAttribute(m_format, UNUM_MIN_FRACTION_DIGITS, 0);
        unum_setAttribute(m_format, UNUM_MAX_FRACTION_DIGITS, 3);
        unum_setAttribute(m_format, UNUM_GROUPING_USED, 1);
    }
    ~ReferenceFormatter() { unum_close(m_format); }
    // The object owns the ICU handle; a copy would close it a second time.
    ReferenceFormatter(const ReferenceFormatter&) = delete;
    ReferenceFormatter& operator=(const ReferenceFormatter&) = delete;

    QString text(double value) const
    {
        UChar buffer[128];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = unum_formatDouble(m_format, value, buffer, 128, nullptr, &status);
        // The returned length bounds the text, so no terminating zero is needed. Both character
        // types are 16-bit code units.
        return QString(reinterpret_cast<const QChar*>(buffer), length);
    }

private:
    UNumberFormat* m_format = nullptr;
};

// Texts are kept and handed out again; whether made afresh or handed out,
// and across changes of locale, each must be exactly what ICU makes.
TEST_F(NumberFormattingTest, TextsHandedOutAgainAreWhatICUMakes)
{
    // Values that are hard for a lookup of kept texts: 0.0 and -0.0 compare equal but ICU writes
    // them differently, and NaN does not equal itself. Others sit at the rounding edge, such as
    // 999.9995, or beyond 2^52, where a double has no fraction left.
    std::vector<double> values = { 0.0, -0.0, 0.0005, 0.0015, 1e-9, 999.9995, 1e15, 123456789.125,
        std::nan(""), INFINITY, -INFINITY, 2.5e-4, 4503599627370497.0 };
    // 17,315 whole numbers.
    for (int i = -1200; i <= 120000; i += 7)
        values.push_back(i);
    for (int i = -500; i <= 30000; i += 13)
        values.push_back(i / 10.0);
    // Steps across each change in digit count: for 1000 it adds 999, 1000, 1000.5 and -1000.
    for (double power = 1; power < 1e16; power *= 10)
        values.insert(values.end(), { power - 1, power, power + 0.5, -power });
    const char* const locales[] = { "en_US", "de_DE", "fr_FR", "hi_IN", "ar" };
    // The second pass repeats every value within one locale; the second round comes back to a
    // locale after the others have been used.
    for (int round = 0; round < 2; ++round) {
        for (const char* locale : locales) {
            NumberFormatting::setLocaleForTesting(locale);
            const ReferenceFormatter reference(locale);
            for (int pass = 0; pass < 2; ++pass) {
                for (const double value : values) {
                    ASSERT_EQ(NumberFormatting::decimalString(value), reference.text(value))
                        << locale << " " << value << " round " << round << " pass " << pass;
                }
            }
        }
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
    // The first non-empty variable wins, in the order LC_ALL, LC_NUMERIC, LANG. The encoding and
    // the modifier are cut off, and C, POSIX or nothing at all gives en_US.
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
    // The environment belongs to the whole process, so it is put back at the end. The checks
    // between use EXPECT, which lets a failing run still get there.
    const QByteArray saved[] = { qgetenv("LC_ALL"), qgetenv("LC_NUMERIC"), qgetenv("LANG") };
    for (const auto& entry : cases) {
        qputenv("LC_ALL", entry.lcAll);
        qputenv("LC_NUMERIC", entry.lcNumeric);
        qputenv("LANG", entry.lang);
        EXPECT_EQ(NumberFormatting::localeName(), QString(entry.expected)) << entry.lang;
    }
    qputenv("LC_ALL", "");
    qputenv("LC_NUMERIC", "");
    qputenv("LANG", "de_DE.UTF-8");
    EXPECT_EQ(NumberFormatting::decimalString(1234.5), "1.234,5");
    // A text already made in one locale is not handed out in another.
    qputenv("LANG", "en_US.UTF-8");
    EXPECT_EQ(NumberFormatting::decimalString(1234.5), "1,234.5");
    NumberFormatting::setLocaleForTesting("fr_FR");
    EXPECT_EQ(NumberFormatting::decimalString(1234.5), QString::fromUtf16(u"1\u202F234,5"));
    // LANG still names en_US here, so clearing the override brings back the English text.
    NumberFormatting::setLocaleForTesting({});
    EXPECT_EQ(NumberFormatting::decimalString(1234.5), "1,234.5");

    qputenv("LC_ALL", saved[0]);
    qputenv("LC_NUMERIC", saved[1]);
    qputenv("LANG", saved[2]);
}

} // namespace
} // namespace tarvel
