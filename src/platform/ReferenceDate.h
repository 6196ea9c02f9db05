#pragma once

#include <QDateTime>

namespace tarvel {

// Stored times (property-list dates, object timestamps, the beacon's
// schedule) count seconds from 1 January 2001, 00:00:00 UTC.
class ReferenceDate final {
public:
    // That moment, in seconds since the Unix epoch.
    static constexpr qint64 unixSeconds = 978307200;

    static double secondsSince(const QDateTime& dateTime)
    {
        return double(dateTime.toMSecsSinceEpoch()) / 1000.0 - double(unixSeconds);
    }
};

} // namespace tarvel
