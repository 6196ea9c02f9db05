/*
 * Checks the text made from measured lengths: single numbers, the width and height shown together,
 * their copied form, and the lenient reading of a custom multiplier. The text functions take only
 * numbers; the scale, the copy type and the separators come from the shared Preferences and the
 * testing locale. Both outlive a test, so the fixture fixes the locale before each one and puts
 * the preferences back after it.
 */
#include "settings/MeasurementText.h"

#include "platform/NumberFormatting.h"
#include "settings/Preferences.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// The measurement text reads the shared preferences; every test sets what it
// needs and puts the defaults back.
class MeasurementTextTest : public ::testing::Test {
protected:
    // Pins the separators, so that "1,234" and "12.5" hold whatever locale the machine uses.
    void SetUp() override { NumberFormatting::setLocaleForTesting("en_US"); }
    void TearDown() override
    {
        // The shared object lives on after the test: a scale mode left at 3 would turn the next
        // test's 15 into 5.
        Preferences* preferences = Preferences::sharedInstance();
        preferences->setScaleMode(1);
        preferences->setCustomScaleMultiplier("");
        preferences->setMeasurementCopyType(2);
        NumberFormatting::setLocaleForTesting({});
    }

    // Writes both settings on each call, so leaving out the multiplier clears one set earlier.
    static void setScale(qint64 mode, const QString& multiplier = {})
    {
        Preferences::sharedInstance()->setScaleMode(mode);
        Preferences::sharedInstance()->setCustomScaleMultiplier(multiplier);
    }
};

// Mode 1 shows the value itself, 2 halves it, 3 divides by three and 0 applies the custom
// multiplier; 7 and -1 act like 1. Modes 1 and 2 keep up to three decimals, while 3 and 0 cut
// after one: 2 / 3 = 0.666 shows as 0.6, not 0.7. An empty, unreadable or zero multiplier leaves
// 15 as 15.
TEST_F(MeasurementTextTest, NumberTextInEachScale)
{
    const struct {
        qint64 mode;
        const char* multiplier;
        double value;
        const char* expected;
    } cases[] = {
        { 1, "", 1234, "1,234" },
        { 1, "", 12.5, "12.5" },
        { 1, "", 0.1234, "0.123" },
        { 1, "", 0, "0" },
        { 1, "", 1234567.5, "1,234,567.5" },
        { 2, "", 15, "7.5" },
        { 2, "", 1, "0.5" },
        { 2, "", 0.125, "0.062" },
        { 3, "", 100, "33.3" },
        { 3, "", 2, "0.6" },
        { 3, "", 3, "1" },
        { 3, "", 10000, "3,333.3" },
        // Divided by three, then times ten, then cut: 0.3 / 3 * 10 is just below 1.
        { 3, "", 0.3, "0" },
        { 0, "0.5", 15, "7.5" },
        { 0, "2.54", 10, "25.4" },
        { 0, "2.54", 1, "2.5" },
        { 0, "", 15, "15" },
        { 0, "abc", 15, "15" },
        { 0, "0", 15, "15" },
        { 0, " 2x", 1.26, "2.5" },
        // The multiplier comes first: 0.7 * 3 is just below 2.1, so the cut gives 2
        // (0.7 * 30 would give 2.1).
        { 0, "0.7", 3, "2" },
        { 7, "", 12.5, "12.5" },
        { -1, "", 1234, "1,234" },
    };
    for (const auto& entry : cases) {
        setScale(entry.mode, entry.multiplier);
        EXPECT_EQ(MeasurementString(entry.value), entry.expected)
            << "mode " << entry.mode << " multiplier '" << entry.multiplier << "' value " << entry.value;
    }
}

TEST_F(MeasurementTextTest, SizeAndCopyText)
{
    EXPECT_EQ(MeasurementSizeString(120, 45), QString::fromUtf16(u"120\u2009\u00D7\u200945"));
    EXPECT_EQ(MeasurementSizeString(1234, 0.5), QString::fromUtf16(u"1,234\u2009\u00D7\u20090.5"));

    // Type 1 joins with a comma, 2 with an x, and other values, negative ones included, with a
    // single space.
    const struct {
        qint64 copyType;
        const char* expected;
    } cases[] = {
        { 1, "120, 45" },
        { 2, "120 x 45" },
        { 0, "120 45" },
        { 3, "120 45" },
        { -5, "120 45" },
    };
    for (const auto& entry : cases) {
        Preferences::sharedInstance()->setMeasurementCopyType(entry.copyType);
        EXPECT_EQ(MeasurementCopyString(120, 45), entry.expected) << entry.copyType;
    }

    // Both numbers are scaled independently.
    setScale(3);
    // The loop above ended on type -5, so the x form has to be chosen again.
    Preferences::sharedInstance()->setMeasurementCopyType(2);
    EXPECT_EQ(MeasurementSizeString(100, 2), QString::fromUtf16(u"33.3\u2009\u00D7\u20090.6"));
    EXPECT_EQ(MeasurementCopyString(100, 2), "33.3 x 0.6");
}

TEST_F(MeasurementTextTest, FollowsTheLocale)
{
    NumberFormatting::setLocaleForTesting("de_DE");
    EXPECT_EQ(MeasurementString(1234), "1.234");
    EXPECT_EQ(MeasurementString(12.5), "12,5");
    EXPECT_EQ(MeasurementString(0.1234), "0,123");
    EXPECT_EQ(MeasurementSizeString(1234, 12.5), QString::fromUtf16(u"1.234\u2009\u00D7\u200912,5"));
    Preferences::sharedInstance()->setMeasurementCopyType(1);
    // The first comma is the German decimal sign, the second the separator of copy type 1, which
    // does not change with the locale.
    EXPECT_EQ(MeasurementCopyString(1234.5, 2), "1.234,5, 2");

    // A multiplier typed with the locale's decimal comma counts as such.
    setScale(0, "2,54");
    EXPECT_EQ(MeasurementString(10), "25,4");
}

TEST_F(MeasurementTextTest, TheSettingIsReadAtEveryCall)
{
    // Relies on scale mode 1 being in force when a test starts.
    EXPECT_EQ(MeasurementString(15), "15");
    Preferences::sharedInstance()->setScaleMode(2);
    EXPECT_EQ(MeasurementString(15), "7.5");
}

// Leading blanks are skipped and the longest number at the start counts, so "1,000" stops at the
// comma and gives 1. Text without a number there gives 0, as do infinite, undefined and
// overflowing values such as 1e999. In number text a 0 means no scaling.
TEST_F(MeasurementTextTest, MultiplierTextIsReadLeniently)
{
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        { "2.54", 2.54 },
        { "2.54abc", 2.54 },
        { "  0.5", 0.5 },
        { "+3", 3 },
        { "-2", -2 },
        { ".5", 0.5 },
        { "1e1", 10 },
        { "1,000", 1 },
        { "", 0 },
        { "abc", 0 },
        { "x2", 0 },
        { "inf", 0 },
        { "nan", 0 },
        { "0x10", 0 },
        { "1e999", 0 },
    };
    for (const auto& entry : cases)
        EXPECT_DOUBLE_EQ(ScaleMultiplierValue(entry.text), entry.expected) << entry.text;

    // With a decimal comma in the locale, the point still works as well.
    NumberFormatting::setLocaleForTesting("de_DE");
    EXPECT_DOUBLE_EQ(ScaleMultiplierValue("2,54"), 2.54);
    EXPECT_DOUBLE_EQ(ScaleMultiplierValue("2.54"), 2.54);
}

} // namespace
} // namespace tarvel
