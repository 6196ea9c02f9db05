/*
 * Runs SendUsageBeacon against small servers on the loopback interface and checks both ends: the
 * request that arrived and what the defaults store holds afterwards. The clock is fixed at
 * testNow, so stored times can be compared exactly. Client and server share one thread, so a
 * request moves on only while the event loop runs. Two keys carry the state between sends:
 * "Beacon" holds the next due time in seconds since the reference date, "BeaconUUID" the
 * identifier of the installation.
 */
#include "app/UsageBeacon.h"

#include "platform/BuildInfo.h"
#include "platform/ReferenceDate.h"
#include "platform/UserDefaults.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTimer>
#include <QTcpSocket>
#include <QUuid>

#include <memory>
#include <optional>

namespace tarvel {
namespace {

struct ReceivedRequest {
    QByteArray requestLine;
    QMap<QByteArray, QByteArray> headers; // names in lower case
};

// A tiny HTTP server on the loopback interface that answers every request
// with one status and keeps what it was sent.
class BeaconServer final {
public:
    explicit BeaconServer(int status)
        : m_status(status)
    {
        // The lambda keeps this, so a server has to stay at one place in memory for its whole
        // life.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { acceptConnections(); });
        // No port is given, so the system picks a free one; address() can name it only after this
        // call.
        m_server.listen(QHostAddress::LocalHost);
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1/beacon").arg(m_server.serverPort()); }
    // Counts connections as they are accepted, while requests() grows only once a whole head has
    // come. Zero here therefore also rules out a request that was begun and not finished.
    int connectionCount() const { return m_connections; }
    const QList<ReceivedRequest>& requests() const { return m_requests; }

private:
    void acceptConnections()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++m_connections;
            // A head may arrive in several pieces. The buffer is shared with the lambda, so it
            // gathers them from one signal to the next and lives as long as the connection.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // Kept before the answer is written, so a client that has its answer can rely on
                // the request being in the list.
                m_requests.append(parsed(buffer->left(end)));
                socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(m_status)
                    + " Answer\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                // Closes only after the waiting bytes of the answer have been written.
                socket->disconnectFromHost();
            });
            // Deleted later, not at once, because the socket is still emitting its own signal
            // here.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes off.
    // Only the first colon divides name from value, so "Host: a:80" gives "host" and "a:80". Lines
    // without a name are skipped, and a repeated name keeps its last value.
    static ReceivedRequest parsed(const QByteArray& head)
    {
        ReceivedRequest request;
        const QList<QByteArray> lines = head.split('\n');
        request.requestLine = lines.value(0).trimmed();
        for (qsizetype index = 1; index < lines.size(); ++index) {
            const qsizetype colon = lines[index].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[index].left(colon).trimmed().toLower(), lines[index].mid(colon + 1).trimmed());
        }
        return request;
    }

    QTcpServer m_server;
    int m_status;
    int m_connections = 0;
    QList<ReceivedRequest> m_requests;
};

// An address on the loopback interface where nothing listens.
QString addressWithoutServer()
{
    // Listening for a moment makes the system name a free port; after close() a connection to it
    // is refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1/beacon").arg(port);
}

const QDateTime testNow = QDateTime::fromString(QStringLiteral("2027-01-02T12:00:00Z"), Qt::ISODate);
// Has to follow testNow, since constants of one file are initialised in the order they are
// written.
const double testNowSeconds = ReferenceDate::secondsSince(testNow);

class UsageBeaconTest : public ::testing::Test {
protected:
    UsageBeaconTest()
        : m_storePath(test::makeTemporaryFolder() + QStringLiteral("/tarvel.ini"))
        , m_defaults(std::make_unique<UserDefaults>(m_storePath))
    {
    }

    // Sends and waits on the event loop (which also runs the server) until
    // the send has ended and its schedule is stored.
    void send(const QString& address, bool force)
    {
        // A failed wait ends only this helper, not the test that called it.
        bool done = false;
        SendUsageBeacon(address, force, *m_defaults, [] { return testNow; }, [&done] { done = true; });
        ASSERT_TRUE(test::processEventsUntil([&done] { return done; }, 60000));
    }

    // Returned as a QVariant so that a missing schedule can be told from a stored 0.
    QVariant schedule() const { return m_defaults->objectForKey(QStringLiteral("Beacon")); }
    QString storedIdentifier() const { return m_defaults->stringForKey(QStringLiteral("BeaconUUID")); }
    void setSchedule(double seconds) { m_defaults->setDouble(QStringLiteral("Beacon"), seconds); }

    // The same file read again, as by the next start of the program.
    void restart() { m_defaults = std::make_unique<UserDefaults>(m_storePath); }

    // Has to stand before m_defaults: members are initialised in this order, and the store is
    // opened from this path.
    QString m_storePath;
    std::unique_ptr<UserDefaults> m_defaults;
};

TEST(UsageBeaconClockTest, TheReferenceDateIsTheStartOf2001InUtc)
{
    EXPECT_EQ(ReferenceDate::secondsSince(QDateTime::fromString(QStringLiteral("2001-01-01T00:00:00Z"), Qt::ISODate)), 0);
    // One day of 86400 seconds plus 1.5 seconds: the fraction is kept.
    EXPECT_EQ(ReferenceDate::secondsSince(QDateTime::fromString(QStringLiteral("2001-01-02T00:00:01.5Z"), Qt::ISODate)), 86401.5);
}

TEST_F(UsageBeaconTest, ADueSendStoresTheNextTimeFromTheAnswer)
{
    // Only the 200 answer earns a day's wait; an error status and a refused connection both lead
    // to another try after an hour.
    const struct {
        std::optional<int> status; // none: nothing listens
        double expectedWait;
    } cases[] = {
        { 200, 86400 },
        { 500, 3600 },
        { 404, 3600 },
        { std::nullopt, 3600 },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.status.value_or(0));
        std::optional<BeaconServer> server;
        if (entry.status)
            server.emplace(*entry.status);
        // Due a second ago.
        setSchedule(testNowSeconds - 1);
        send(server ? server->address() : addressWithoutServer(), false);
        // The wait counts from the clock, not from the missed due time, which would give a second
        // less.
        EXPECT_EQ(schedule().toDouble(), testNowSeconds + entry.expectedWait);
        if (server) {
            EXPECT_EQ(server->requests().size(), 1);
        }
    }
}

TEST_F(UsageBeaconTest, TheRequestCarriesTheInstallationAndTheBuild)
{
    BeaconServer server(200);
    send(server.address(), true);
    ASSERT_EQ(server.requests().size(), 1);
    const ReceivedRequest& request = server.requests().first();
    EXPECT_EQ(request.requestLine, "GET /beacon HTTP/1.1");

    const QString identifier = storedIdentifier();
    // 32 hex digits and four hyphens. QUuid also reads the form in braces, so the length is what
    // rules that out.
    EXPECT_EQ(identifier.size(), 36);
    EXPECT_FALSE(QUuid::fromString(identifier).isNull());
    EXPECT_EQ(identifier, identifier.toUpper());
    EXPECT_EQ(request.headers.value("x-beacon"), identifier.toUtf8() + "|10");
    EXPECT_EQ(request.headers.value("user-agent"),
        QByteArray(buildinfo::applicationIdentifier) + " Beta " + QByteArray(buildinfo::buildNumber));
}

TEST_F(UsageBeaconTest, TheInstallationIdentifierIsKeptAcrossStarts)
{
    BeaconServer server(200);
    send(server.address(), true);
    const QString identifier = storedIdentifier();
    restart();
    send(server.address(), true);
    // The reference date itself, long before testNow, so this send is due without force.
    setSchedule(0);
    send(server.address(), false);
    ASSERT_EQ(server.requests().size(), 3);
    for (const ReceivedRequest& request : server.requests())
        EXPECT_EQ(request.headers.value("x-beacon"), identifier.toUtf8() + "|10");
}

TEST_F(UsageBeaconTest, AStoredIdentifierThatIsNoUuidIsReplaced)
{
    const QVariant stored[] = { QStringLiteral("abc\r\nX-Other: 1"), QVariant(qint64(12)), QStringLiteral("") };
    for (const QVariant& value : stored) {
        SCOPED_TRACE(value.toString().toStdString());
        BeaconServer server(200);
        m_defaults->setObject(QStringLiteral("BeaconUUID"), value);
        send(server.address(), true);
        ASSERT_EQ(server.requests().size(), 1);
        const QString identifier = storedIdentifier();
        EXPECT_FALSE(QUuid::fromString(identifier).isNull());
        EXPECT_EQ(server.requests().first().headers.value("x-beacon"), identifier.toUtf8() + "|10");
        // parsed() would list this name if the line break inside the first stored text had reached
        // the request.
        EXPECT_FALSE(server.requests().first().headers.contains("x-other"));
    }
}

TEST_F(UsageBeaconTest, TheFirstCaptureOnlySchedulesASendTwoHoursAhead)
{
    // Only a real number counts as a schedule. Were the text "12" read as one, it would mean
    // twelve seconds after the reference date, and the send would go out at once.
    const QVariant notNumbers[] = { QVariant(), QStringLiteral("12"), QVariant(QVariantList { 1 }) };
    for (const QVariant& stored : notNumbers) {
        // An invalid QVariant has no type name, and the null pointer must not reach the trace.
        SCOPED_TRACE(stored.typeName() ? stored.typeName() : "missing");
        BeaconServer server(200);
        m_defaults->setObject(QStringLiteral("Beacon"), stored);
        send(server.address(), false);
        EXPECT_EQ(schedule().toDouble(), testNowSeconds + 7200);
        EXPECT_EQ(server.connectionCount(), 0);
    }
}

TEST_F(UsageBeaconTest, ACaptureBeforeTheScheduledTimeSendsNothing)
{
    BeaconServer server(200);
    setSchedule(testNowSeconds + 10);
    send(server.address(), false);
    EXPECT_EQ(schedule().toDouble(), testNowSeconds + 10);
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(UsageBeaconTest, AForcedSendLeavesTheScheduleAlone)
{
    const std::optional<double> schedules[] = { std::nullopt, testNowSeconds + 5000, testNowSeconds - 5000 };
    for (const int status : { 200, 500 }) {
        for (const std::optional<double>& stored : schedules) {
            SCOPED_TRACE(status);
            BeaconServer server(status);
            // All six rounds share one store, so the round without a schedule has to remove what
            // the round before it left.
            if (stored)
                setSchedule(*stored);
            else
                m_defaults->removeObjectForKey(QStringLiteral("Beacon"));
            send(server.address(), true);
            EXPECT_EQ(server.requests().size(), 1);
            if (stored) {
                EXPECT_EQ(schedule().toDouble(), *stored);
            } else {
                EXPECT_FALSE(schedule().isValid());
            }
        }
    }
}

TEST_F(UsageBeaconTest, WithoutAUsableAddressNothingIsSentOrScheduled)
{
    BeaconServer server(200);
    // With port 4321 the piece after the second colon is "4321/beacon", and its part before the
    // slash is "4321". Using the live port means that a wrongly accepted address could reach the
    // server and be counted.
    const QString port = server.address().section(u':', 2).section(u'/', 0, 0);
    const QString addresses[] = {
        QString(),
        QStringLiteral("   "),
        QStringLiteral("file:///etc/hostname"),
        QStringLiteral("ftp://127.0.0.1:") + port + QStringLiteral("/beacon"),
        QStringLiteral("127.0.0.1:") + port,
        QStringLiteral("http:///beacon"),
    };
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        for (const bool force : { true, false }) {
            send(address, force);
            EXPECT_FALSE(schedule().isValid());
            // The address has to be judged before an identifier is made, with force as well as
            // without.
            EXPECT_TRUE(storedIdentifier().isEmpty());
        }
    }
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(UsageBeaconTest, ASendUnderWayWhenTheApplicationQuitsEndsWithoutASchedule)
{
    // A server that takes the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // The sockets still belong to the listening server; the list only points to them.
    QList<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection())
            held.append(socket);
    });
    setSchedule(testNowSeconds - 1);
    bool finished = false;
    // Called directly, because send() would wait for a completion that does not come here.
    SendUsageBeacon(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()), false, *m_defaults,
        [] { return testNow; }, [&finished] { finished = true; });
    ASSERT_TRUE(test::processEventsUntil([&held] { return !held.isEmpty(); }));

    // Queued, since a quit before exec() has begun would have no effect. The wait above makes sure
    // that the request is already under way.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    // The request was ended, not left to its own timeout.
    EXPECT_TRUE(test::processEventsUntil([&held] {
        // Gives the socket up to 10 milliseconds to notice that the other end has closed; only the
        // state afterwards matters.
        held.first()->waitForReadyRead(10);
        return held.first()->state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_FALSE(finished);
    // The old due time stays in the past, so the next capture finds the send due again.
    EXPECT_EQ(schedule().toDouble(), testNowSeconds - 1);
}

TEST_F(UsageBeaconTest, TheAddressIsAUserDefaultWithoutDefault)
{
    EXPECT_TRUE(UsageBeaconAddress(*m_defaults).isEmpty());
    EXPECT_TRUE(UsageBeaconAddress().isEmpty());
    // Stored with a blank at each end, and read back without them.
    m_defaults->setObject(UsageBeaconAddressKey, QStringLiteral(" https://updates.example.org/check "));
    EXPECT_EQ(UsageBeaconAddress(*m_defaults), QStringLiteral("https://updates.example.org/check"));
}

} // namespace
} // namespace tarvel
