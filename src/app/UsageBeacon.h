#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace tarvel {

class UserDefaults;

// The user-defaults key of the web address the usage beacon goes to. It has
// no default: until the user sets an address nothing is ever sent.
inline const QString UsageBeaconAddressKey = QStringLiteral("UpdateCheckAddress");

// The configured update-check address of the standard user defaults, empty
// when none is set.
QString UsageBeaconAddress();
QString UsageBeaconAddress(const UserDefaults& userDefaults);

// Tells the update-check service that this installation is in use. A forced
// send goes out at once and leaves the schedule alone; an unforced one (made
// at every capture) goes out only when the stored schedule says it is time,
// and stores the next time from the answer. The request runs on a worker
// thread; the schedule is written on the main thread afterwards. An empty or
// unusable address sends nothing and opens no connection.
void SendUsageBeacon(const QString& address, bool force);

// The same over the given store and clock. The store must outlive the send.
// finished, when given, runs on the main thread once the send is over and its
// schedule is stored, or at once (queued) when nothing is sent.
using BeaconClock = std::function<QDateTime()>;
void SendUsageBeacon(const QString& address, bool force, UserDefaults& userDefaults, BeaconClock clock,
    std::function<void()> finished = {});

// Stores now + seconds as the earliest time of the next unforced send and
// writes the store to disk at once.
void ScheduleNextBeacon(double seconds);
void ScheduleNextBeacon(double seconds, UserDefaults& userDefaults, const BeaconClock& clock);

} // namespace tarvel
