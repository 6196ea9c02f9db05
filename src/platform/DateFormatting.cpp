/*
 * Builds the ICU formatters once, in the constructor, and formats every date through them. The
 * locale and time zone come from the arguments, else from the process-wide override, else from the
 * user's settings; a later change of the override does not reach objects already built. A
 * formatter that ICU cannot create stays null, and the methods that format with it then answer an
 * empty string. calendarDay() sets the time of the one calendar held here although it is const,
 * which is why an object must not be shared between threads at the same time.
 */
#include "DateFormatting.h"

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>

namespace tarvel {
namespace {

struct Override {
    QString localeName;
    QString timeZoneId;
};

// Guards currentOverride, which constructors on several threads may read while it is being set.
std::mutex overrideMutex;
std::optional<Override> currentOverride;

// Answers a copy, so the lock is released before any ICU object is built.
std::optional<Override> overrideSetting()
{
    std::lock_guard lock(overrideMutex);
    return currentOverride;
}

// The POSIX locale that governs dates ("de_DE.UTF-8@euro") as an ICU locale
// name ("de_DE"); the C locale is ICU's en_US_POSIX.
QString userLocaleName()
{
    // In POSIX order of precedence: LC_ALL overrides LC_TIME, which overrides LANG. An empty
    // variable counts as unset, and ICU's default locale serves when none is set.
    for (const char* variable : { "LC_ALL", "LC_TIME", "LANG" }) {
        QString value = qEnvironmentVariable(variable);
        if (value.isEmpty())
            continue;
        // Both cuts are needed, since a name may carry a modifier without a codeset: "de_DE@euro"
        // also becomes "de_DE".
        value = value.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
        if (value == QLatin1String("C") || value == QLatin1String("POSIX"))
            return QStringLiteral("en_US_POSIX");
        return value;
    }
    return QString::fromLatin1(icu::Locale::getDefault().getName());
}

icu::UnicodeString unicode(const QString& text)
{
    // Both string types hold UTF-16, so no conversion is needed; the characters are copied, and
    // the result may outlive the QString.
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int32_t>(text.size()));
}

QString qstring(const icu::UnicodeString& text)
{
    // The length is passed because ICU's buffer need not end in a null character.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

UDate udate(const QDateTime& date)
{
    // Both sides count milliseconds from 1970 in UTC. The QDateTime's own time zone therefore
    // plays no part in the text; the formatter's does.
    return static_cast<UDate>(date.toMSecsSinceEpoch());
}

QString format(const icu::DateFormat* formatter, const QDateTime& date)
{
    if (!formatter || !date.isValid())
        return {};
    icu::UnicodeString text;
    formatter->format(udate(date), text);
    return qstring(text);
}

} // namespace

// Defined here so that the header needs no ICU types. Each pointer may be null and is checked
// before use.
struct DateFormatting::Formatters {
    icu::Locale locale;
    std::unique_ptr<icu::TimeZone> timeZone;
    std::unique_ptr<icu::DateFormat> shortDate;
    std::unique_ptr<icu::DateFormat> shortTime;
    std::unique_ptr<icu::DateFormat> weekday;
    std::unique_ptr<icu::DateFormat> folderName;
    std::unique_ptr<icu::RelativeDateTimeFormatter> relativeDay;
    std::unique_ptr<icu::Calendar> calendar;
};

DateFormatting::DateFormatting()
    : DateFormatting(QString(), QString())
{
}

DateFormatting::DateFormatting(const QString& localeName, const QString& timeZoneId)
    : m_formatters(std::make_unique<Formatters>())
{
    QString chosenLocale = localeName;
    QString chosenTimeZone = timeZoneId;
    // The override counts only when both names are empty: a formatter made with "de_DE" and no
    // time zone takes the user's time zone, not the override's.
    if (chosenLocale.isEmpty() && chosenTimeZone.isEmpty()) {
        if (const auto setting = overrideSetting()) {
            chosenLocale = setting->localeName;
            chosenTimeZone = setting->timeZoneId;
        }
    }
    if (chosenLocale.isEmpty())
        chosenLocale = userLocaleName();

    Formatters& f = *m_formatters;
    // Day numbers and years are those of the Gregorian calendar, whatever
    // calendar the locale would choose.
    f.locale = icu::Locale(chosenLocale.toLatin1().constData());
    UErrorCode status = U_ZERO_ERROR;
    f.locale.setKeywordValue("calendar", "gregorian", status);

    // ICU answers an identifier it does not know with its "unknown" zone, which behaves like GMT,
    // rather than with null.
    f.timeZone.reset(chosenTimeZone.isEmpty() ? icu::TimeZone::createDefault()
                                              : icu::TimeZone::createTimeZone(unicode(chosenTimeZone)));

    // Takes ownership of the formatter, null included, and gives it the chosen time zone; without
    // this call it would use the default one.
    auto adopt = [&](icu::DateFormat* formatter) {
        std::unique_ptr<icu::DateFormat> owned(formatter);
        if (owned && f.timeZone)
            owned->setTimeZone(*f.timeZone);
        return owned;
    };
    f.shortDate = adopt(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, f.locale));
    f.shortTime = adopt(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, f.locale));

    // The status is reset before each creation because ICU calls do nothing when handed a status
    // that already holds a failure; one failed formatter would otherwise take the later ones with
    // it.
    status = U_ZERO_ERROR;
    auto weekday = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"EEEE"), f.locale, status);
    if (U_SUCCESS(status))
        f.weekday = adopt(weekday.release());

    status = U_ZERO_ERROR;
    // Text in single quotes is literal: five past nine and seven seconds on 5 March 2015 gives
    // "2015-03-05 at 09.05.07".
    auto folderName = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString(u"yyyy'-'MM'-'dd 'at' HH'.'mm'.'ss"), f.locale, status);
    if (U_SUCCESS(status))
        f.folderName = adopt(folderName.release());

    status = U_ZERO_ERROR;
    auto relativeDay = std::make_unique<icu::RelativeDateTimeFormatter>(
        f.locale, nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE, status);
    if (U_SUCCESS(status))
        f.relativeDay = std::move(relativeDay);

    status = U_ZERO_ERROR;
    if (f.timeZone) {
        auto calendar = std::make_unique<icu::GregorianCalendar>(*f.timeZone, f.locale, status);
        if (U_SUCCESS(status))
            f.calendar = std::move(calendar);
    }
}

// Defined here because destroying the unique_ptr needs the complete Formatters type.
DateFormatting::~DateFormatting() = default;

QString DateFormatting::relativeDateString(const QDateTime& date, const QDateTime& now) const
{
    if (!date.isValid())
        return {};
    const Formatters& f = *m_formatters;
    // ICU's own relative date style always compares with the clock; counting
    // the days here lets callers say what "now" is.
    const int days = calendarDay(date).julianDay - calendarDay(now).julianDay;
    // Calendar days are counted, not hours: 23:59 and 00:01 two minutes later are one day apart.
    // The limits also keep the table index below within 0 to 4, and an invalid "now" goes straight
    // to the numeric date.
    if (f.relativeDay && now.isValid() && days >= -2 && days <= 2) {
        static constexpr UDateDirection directions[] = {
            UDAT_DIRECTION_LAST_2, UDAT_DIRECTION_LAST, UDAT_DIRECTION_THIS, UDAT_DIRECTION_NEXT, UDAT_DIRECTION_NEXT_2,
        };
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString word;
        // Adding 2 turns -2 to 2 into an index, so yesterday, -1, takes entry 1,
        // UDAT_DIRECTION_LAST. A locale without a word for the day leaves the text empty, and the
        // short date is used instead.
        f.relativeDay->format(directions[days + 2], UDAT_ABSOLUTE_DAY, word, status);
        if (U_SUCCESS(status) && !word.isEmpty())
            return qstring(word);
    }
    return format(f.shortDate.get(), date);
}

QString DateFormatting::weekdayString(const QDateTime& date) const
{
    return format(m_formatters->weekday.get(), date);
}

QString DateFormatting::shortTimeString(const QDateTime& date) const
{
    return format(m_formatters->shortTime.get(), date);
}

QString DateFormatting::itemFolderName(const QDateTime& date) const
{
    return format(m_formatters->folderName.get(), date);
}

DateFormatting::CalendarDay DateFormatting::calendarDay(const QDateTime& date) const
{
    icu::Calendar* calendar = m_formatters->calendar.get();
    if (!calendar || !date.isValid())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(udate(date), status);
    CalendarDay day;
    // The three reads share one status, and a failure in any step discards the whole day, so no
    // partly filled value is returned.
    day.year = calendar->get(UCAL_EXTENDED_YEAR, status);
    day.dayOfYear = calendar->get(UCAL_DAY_OF_YEAR, status);
    day.julianDay = calendar->get(UCAL_JULIAN_DAY, status);
    if (U_FAILURE(status))
        return {};
    return day;
}

QString DateFormatting::localeName() const
{
    // The base name leaves out the calendar keyword set in the constructor, so "de_DE" comes back
    // as "de_DE".
    return QString::fromLatin1(m_formatters->locale.getBaseName());
}

QString DateFormatting::timeZoneId() const
{
    if (!m_formatters->timeZone)
        return {};
    icu::UnicodeString identifier;
    m_formatters->timeZone->getID(identifier);
    return qstring(identifier);
}

void DateFormatting::setOverride(const QString& localeName, const QString& timeZoneId)
{
    std::lock_guard lock(overrideMutex);
    currentOverride = Override { localeName, timeZoneId };
}

void DateFormatting::clearOverride()
{
    std::lock_guard lock(overrideMutex);
    currentOverride.reset();
}

} // namespace tarvel
