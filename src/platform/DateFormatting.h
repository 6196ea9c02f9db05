#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

namespace tarvel {

// Date and time texts in the user's locale and time zone, through ICU.
// The user's locale is taken from LC_ALL, LC_TIME or LANG, the time zone
// from the system (TZ or /etc/localtime); tests fix both with setOverride.
//
// One object is used by one thread at a time; make one per thread.
class DateFormatting final {
public:
    // A day of the Gregorian calendar in the formatter's time zone.
    struct CalendarDay {
        int year = 0; // extended year: 0 is 1 BC
        int dayOfYear = 0; // 1 to 366
        int julianDay = 0; // for counting days between two dates
    };

    // The user's locale and time zone, or the override when one is set.
    DateFormatting();
    // An ICU locale name ("en_US", "de_DE") and an Olson time zone identifier
    // ("Europe/Berlin"); an empty name stands for the user's.
    DateFormatting(const QString& localeName, const QString& timeZoneId);
    ~DateFormatting();
    DateFormatting(const DateFormatting&) = delete;
    DateFormatting& operator=(const DateFormatting&) = delete;

    // The short date style with relative words, capitalized for the start of
    // a sentence: the locale's word for the day ("Today", "Yesterday",
    // "Tomorrow", and two days either way where the locale has words for
    // them, like German "Vorgestern") when date falls on such a day as seen
    // from now, else the short numeric date ("3/7/15").
    QString relativeDateString(const QDateTime& date, const QDateTime& now) const;
    // The full weekday name (pattern "EEEE").
    QString weekdayString(const QDateTime& date) const;
    // The short time style ("9:05 AM").
    QString shortTimeString(const QDateTime& date) const;
    // The name of a library item folder made at date
    // (pattern "yyyy'-'MM'-'dd 'at' HH'.'mm'.'ss").
    QString itemFolderName(const QDateTime& date) const;

    CalendarDay calendarDay(const QDateTime& date) const;

    QString localeName() const;
    QString timeZoneId() const;

    // Makes every later default-constructed formatter use this locale and
    // time zone (empty strings: the user's). For tests.
    static void setOverride(const QString& localeName, const QString& timeZoneId);
    static void clearOverride();

private:
    struct Formatters;
    std::unique_ptr<Formatters> m_formatters;
};

} // namespace tarvel
