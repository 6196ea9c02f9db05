#include "app/UsageBeacon.h"

#include "platform/BuildInfo.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/ReferenceDate.h"
#include "platform/SystemVersion.h"
#include "platform/UserDefaults.h"
#include "platform/VariantNumbers.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <atomic>

namespace tarvel {

namespace {

const QString scheduleKey = QStringLiteral("Beacon");
const QString installationKey = QStringLiteral("BeaconUUID");
const QString logTag = QStringLiteral("UsageBeacon");

constexpr double firstWaitSeconds = 7200;
constexpr double waitAfterSuccessSeconds = 86400;
constexpr double waitAfterFailureSeconds = 3600;
// A server that accepts the connection and never answers must not hold the
// worker thread for good.
constexpr int transferTimeoutMilliseconds = 30000;
// The operating-system generation sent with the beacon.
constexpr long systemGeneration = SystemVersion::isLegacySystem() ? 9 : 10;

// Only web addresses: the setting must not be able to point the request at
// a local file or another kind of resource.
QUrl usableAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return {};
    return url;
}

// The stored installation identifier, made and stored on first use. A stored
// value that is not a UUID (it goes into a request header) counts as missing.
QString installationIdentifier(UserDefaults& userDefaults)
{
    const QVariant stored = userDefaults.objectForKey(installationKey);
    if (stored.metaType().id() == QMetaType::QString) {
        const QString text = stored.toString();
        if (text.size() == 36 && !QUuid::fromString(text).isNull())
            return text;
    }
    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    userDefaults.setObject(installationKey, identifier);
    userDefaults.synchronize();
    return identifier;
}

// One blocking request on a thread of its own with its own event loop. The
// thread is a child of the application object and is cancelled when the
// application quits, so that no request outlives it.
class BeaconRequestThread final : public QThread {
public:
    explicit BeaconRequestThread(QNetworkRequest request)
        : QThread(QCoreApplication::instance())
        , m_request(std::move(request))
    {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { cancel(); });
    }

    ~BeaconRequestThread() override { cancel(); }

    // Ends the request without a result and waits for the thread.
    void cancel()
    {
        m_cancelled = true;
        quit();
        wait();
    }

    bool isCancelled() const { return m_cancelled; }
    bool succeeded() const { return m_succeeded; }

protected:
    void run() override
    {
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(m_request);
        connect(reply, &QNetworkReply::finished, this, &QThread::quit, Qt::DirectConnection);
        if (!reply->isFinished() && !m_cancelled)
            exec();
        if (!reply->isFinished()) {
            reply->abort();
        } else {
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            m_succeeded = reply->error() == QNetworkReply::NoError && status.isValid() && status.toInt() == 200;
        }
        delete reply;
    }

private:
    QNetworkRequest m_request;
    std::atomic<bool> m_cancelled = false;
    std::atomic<bool> m_succeeded = false;
};

QNetworkRequest beaconRequest(const QUrl& address, const QString& identifier)
{
    QNetworkRequest request(address);
    request.setRawHeader("X-Beacon", QStringLiteral("%1|%2").arg(identifier).arg(systemGeneration).toUtf8());
    request.setRawHeader("User-Agent",
        QStringLiteral("%1 Beta %2")
            .arg(QString::fromUtf8(buildinfo::applicationIdentifier), QString::fromUtf8(buildinfo::buildNumber))
            .toUtf8());
    request.setTransferTimeout(transferTimeoutMilliseconds);
    return request;
}

} // namespace

QString UsageBeaconAddress()
{
    return UsageBeaconAddress(UserDefaults::standardUserDefaults());
}

QString UsageBeaconAddress(const UserDefaults& userDefaults)
{
    return userDefaults.stringForKey(UsageBeaconAddressKey).trimmed();
}

void ScheduleNextBeacon(double seconds)
{
    ScheduleNextBeacon(seconds, UserDefaults::standardUserDefaults(), [] { return QDateTime::currentDateTimeUtc(); });
}

void ScheduleNextBeacon(double seconds, UserDefaults& userDefaults, const BeaconClock& clock)
{
    userDefaults.setDouble(scheduleKey, ReferenceDate::secondsSince(clock()) + seconds);
    userDefaults.synchronize();
}

void SendUsageBeacon(const QString& address, bool force)
{
    SendUsageBeacon(address, force, UserDefaults::standardUserDefaults(),
        [] { return QDateTime::currentDateTimeUtc(); });
}

void SendUsageBeacon(const QString& address, bool force, UserDefaults& userDefaults, BeaconClock clock,
    std::function<void()> finished)
{
    const auto finishWithoutSending = [&finished] {
        if (finished)
            runOnMainThread(std::move(finished));
    };

    if (address.trimmed().isEmpty()) {
        finishWithoutSending();
        return;
    }
    const QUrl url = usableAddress(address);
    if (url.isEmpty()) {
        logMessage(logTag, QStringLiteral("Not sent: the update-check address \"%1\" is not an http or https address").arg(address));
        finishWithoutSending();
        return;
    }

    if (!force) {
        const QVariant scheduled = userDefaults.objectForKey(scheduleKey);
        // A stored true or false is no time.
        if (!VariantNumbers::isNumber(scheduled) || scheduled.typeId() == QMetaType::Bool) {
            ScheduleNextBeacon(firstWaitSeconds, userDefaults, clock);
            finishWithoutSending();
            return;
        }
        if (scheduled.toDouble() > ReferenceDate::secondsSince(clock())) {
            finishWithoutSending();
            return;
        }
    }

    // The store is not made for use from several threads, so the identifier
    // is read (and made) here, before the request leaves the main thread.
    auto* thread = new BeaconRequestThread(beaconRequest(url, installationIdentifier(userDefaults)));
    QObject::connect(thread, &QThread::finished, QCoreApplication::instance(),
        [thread, force, &userDefaults, clock = std::move(clock), finished = std::move(finished)] {
            if (!thread->isCancelled()) {
                if (!force)
                    ScheduleNextBeacon(thread->succeeded() ? waitAfterSuccessSeconds : waitAfterFailureSeconds, userDefaults, clock);
                if (finished)
                    finished();
            }
            thread->deleteLater();
        });
    thread->start();
}

} // namespace tarvel
