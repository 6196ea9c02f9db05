/*
 * Checks the words, times, day numbers and folder names that a formatter makes from a date, given
 * a locale and a time zone. Most tests use fixed New York wall clock times, so that the expected
 * strings do not depend on the day or the machine. One test compares with ICU itself and has to
 * use the real clock. The last one changes the override and the environment, which formatters
 * built without arguments read, and undoes both.
 */
#include "platform/DateFormatting.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <unicode/datefmt.h>
#include <unicode/locid.h>

#include <memory>

namespace tarvel {
namespace {

const QString newYork = QStringLiteral("America/New_York");

QDateTime inNewYork(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone(newYork.toLatin1()));
}

// Restores the environment variables it was given when it goes.
class EnvironmentScope final {
public:
    explicit EnvironmentScope(std::initializer_list<const char*> names)
    {
        // qgetenv gives an empty array for an unset variable as well as for an empty one, so
        // wasSet is stored to tell them apart.
        for (const char* name : names)
            m_saved.push_back({ name, qgetenv(name), qEnvironmentVariableIsSet(name) });
    }
    ~EnvironmentScope()
    {
        for (const auto& entry : m_saved) {
            if (entry.wasSet)
                qputenv(entry.name, entry.value);
            else
                qunsetenv(entry.name);
        }
    }

private:
    struct Saved {
        // Points at the caller's string, which must outlive the scope; a literal does.
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> m_saved;
};

TEST(DateFormatting, RelativeDatesCountDaysFromTheGivenNow)
{
    // Calendar days count, not elapsed hours. Seen from 09:05 on 7 March, 23:59 the evening before
    // is 9 hours 6 minutes ago and already "Yesterday". Two days back has a word in German but is
    // a short date in English.
    const QDateTime now = inNewYork(2015, 3, 7, 9, 5);
    const struct {
        const char* locale;
        QDateTime date;
        const char* expected;
    } cases[] = {
        { "en_US", inNewYork(2015, 3, 7, 0, 1), "Today" },
        { "en_US", inNewYork(2015, 3, 6, 23, 59), "Yesterday" },
        { "en_US", inNewYork(2015, 3, 8, 12, 0), "Tomorrow" },
        { "en_US", inNewYork(2015, 3, 5, 12, 0), "3/5/15" },
        { "en_US", inNewYork(2015, 2, 25, 12, 0), "2/25/15" },
        { "en_US", inNewYork(2014, 12, 24, 12, 0), "12/24/14" },
        { "de_DE", inNewYork(2015, 3, 6, 12, 0), "Gestern" },
        { "de_DE", inNewYork(2015, 3, 5, 12, 0), "Vorgestern" },
        { "de_DE", inNewYork(2015, 3, 4, 12, 0), "04.03.15" },
        { "fr_FR", inNewYork(2015, 3, 6, 12, 0), "Hier" },
    };
    for (const auto& entry : cases) {
        DateFormatting formatting(entry.locale, newYork);
        EXPECT_EQ(formatting.relativeDateString(entry.date, now), QString::fromUtf8(entry.expected))
            << entry.locale << " " << entry.date.toString(Qt::ISODate).toStdString();
    }
}

TEST(DateFormatting, DaysAreThoseOfTheFormattersTimeZone)
{
    // 02:30 UTC on 1 January is still New Year's Eve in New York.
    const QDateTime now(QDate(2015, 1, 1), QTime(2, 30), Qt::UTC);
    // 18:00 in New York is 23:00 UTC on 31 December, and now is 21:30 in New York that same day.
    // The formatter's zone therefore decides whether the two share a day.
    const QDateTime evening = inNewYork(2014, 12, 31, 18, 0);
    DateFormatting newYorkFormatting("en_US", newYork);
    DateFormatting utcFormatting("en_US", "UTC");
    EXPECT_EQ(newYorkFormatting.relativeDateString(evening, now), "Today");
    EXPECT_EQ(utcFormatting.relativeDateString(evening, now), "Yesterday");

    const DateFormatting::CalendarDay newYorkDay = newYorkFormatting.calendarDay(now);
    EXPECT_EQ(newYorkDay.year, 2014);
    EXPECT_EQ(newYorkDay.dayOfYear, 365);
    const DateFormatting::CalendarDay utcDay = utcFormatting.calendarDay(now);
    EXPECT_EQ(utcDay.year, 2015);
    EXPECT_EQ(utcDay.dayOfYear, 1);
    // 2016 is a leap year, so its last day is number 366.
    EXPECT_EQ(utcFormatting.calendarDay(QDateTime(QDate(2016, 12, 31), QTime(12, 0), Qt::UTC)).dayOfYear, 366);
    // The day of the year falls from 365 to 1 at New Year, while julianDay goes up by one and can
    // be subtracted across years.
    EXPECT_EQ(utcDay.julianDay - newYorkDay.julianDay, 1);
}

// The relative words must be those of ICU's own relative date style, which
// can only be asked about days around the real clock.
TEST(DateFormatting, RelativeWordsMatchIcusRelativeDateStyle)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (const char* locale : { "en_US", "de_DE", "fr_FR", "es_ES", "ja_JP", "ru_RU", "nl_NL" }) {
        DateFormatting formatting(locale, newYork);
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateFormat> reference(
            icu::DateFormat::createDateInstance(icu::DateFormat::kShortRelative, icu::Locale(locale)));
        ASSERT_TRUE(reference);
        // Asks for the capital used at the start of a sentence, to get "Yesterday" and not
        // "yesterday".
        reference->setContext(UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE, status);
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(u"America/New_York"));
        // Both sides must split days at the same midnight, or their words could differ.
        reference->setTimeZone(*zone);
        // Four days each way reach past the words for two days, such as "Vorgestern", to plain
        // dates in German.
        for (int days = -4; days <= 4; ++days) {
            const QDateTime date = now.addDays(days);
            icu::UnicodeString expected;
            reference->format(static_cast<UDate>(date.toMSecsSinceEpoch()), expected);
            // Both string types hold UTF-16 units. The length is passed because the buffer need
            // not end in a null.
            EXPECT_EQ(formatting.relativeDateString(date, now), QString(reinterpret_cast<const QChar*>(expected.getBuffer()), expected.length()))
                << locale << " " << days;
        }
    }
}

TEST(DateFormatting, WeekdayTimeAndFolderNames)
{
    const QDateTime afternoon = inNewYork(2015, 3, 7, 14, 5, 9);
    const QDateTime morning = inNewYork(2015, 3, 7, 9, 5);
    DateFormatting english("en_US", newYork);
    DateFormatting german("de_DE", newYork);
    DateFormatting tokyo("en_US", "Asia/Tokyo");

    EXPECT_EQ(english.weekdayString(afternoon), "Saturday");
    EXPECT_EQ(german.weekdayString(afternoon), "Samstag");
    // 14:05 in New York is 04:05 the next day in Tokyo, 14 hours ahead.
    EXPECT_EQ(tokyo.weekdayString(afternoon), "Sunday");
    // ICU's English time style puts a narrow no-break space before AM and PM.
    EXPECT_EQ(english.shortTimeString(morning), QString::fromUtf8("9:05\u202FAM"));
    EXPECT_EQ(english.shortTimeString(afternoon), QString::fromUtf8("2:05\u202FPM"));
    EXPECT_EQ(german.shortTimeString(afternoon), "14:05");
    // The language does not change a folder name, but the time zone does.
    EXPECT_EQ(english.itemFolderName(afternoon), "2015-03-07 at 14.05.09");
    EXPECT_EQ(german.itemFolderName(afternoon), "2015-03-07 at 14.05.09");
    EXPECT_EQ(tokyo.itemFolderName(afternoon), "2015-03-08 at 04.05.09");

    // An invalid date gives an empty string.
    EXPECT_TRUE(english.weekdayString(QDateTime()).isEmpty());
    EXPECT_TRUE(english.relativeDateString(QDateTime(), morning).isEmpty());
}

TEST(DateFormatting, YearsAreGregorianWhateverTheLocalesCalendar)
{
    const QDateTime date = inNewYork(2015, 3, 7, 14, 5, 9);
    // The usual Thai calendar is Buddhist and would call this year 2558, which is 543 more.
    DateFormatting thai("th_TH", newYork);
    EXPECT_EQ(thai.itemFolderName(date), "2015-03-07 at 14.05.09");
    EXPECT_EQ(thai.calendarDay(date).year, 2015);
}

TEST(DateFormatting, OverrideAppliesToDefaultFormatters)
{
    DateFormatting::setOverride("de_DE", "Europe/Berlin");
    {
        DateFormatting formatting;
        EXPECT_EQ(formatting.localeName(), "de_DE");
        EXPECT_EQ(formatting.timeZoneId(), "Europe/Berlin");
        // 20:00 in New York is 02:00 the next day in Berlin, hence Sunday.
        EXPECT_EQ(formatting.weekdayString(inNewYork(2015, 3, 7, 20, 0)), "Sonntag");
    }
    // With the override gone, the default formatters below take their locale from the environment.
    DateFormatting::clearOverride();

    EnvironmentScope environment { "LC_ALL", "LC_TIME", "LANG" };
    // An empty LC_ALL counts as unset, so LC_TIME decides, ahead of LANG. The ".UTF-8@euro" part
    // is dropped.
    qputenv("LC_ALL", "");
    qputenv("LC_TIME", "fr_FR.UTF-8@euro");
    qputenv("LANG", "de_DE.UTF-8");
    EXPECT_EQ(DateFormatting().localeName(), "fr_FR");
    qputenv("LC_ALL", "nl_NL.UTF-8");
    EXPECT_EQ(DateFormatting().localeName(), "nl_NL");
    qunsetenv("LC_ALL");
    qunsetenv("LC_TIME");
    EXPECT_EQ(DateFormatting().localeName(), "de_DE");
    // "C" names no language and becomes ICU's POSIX locale.
    qputenv("LANG", "C.UTF-8");
    EXPECT_EQ(DateFormatting().localeName(), "en_US_POSIX");
}

} // namespace
} // namespace tarvel
