/*
 * Exercises the exchange between a new start of the program and the copy already running, over a
 * local socket. The first tests turn messages into values and back without a socket. The later
 * ones run a real server in a temporary folder: the client works on another thread or in a child
 * process, while the test thread processes the events that let the server answer. The handlers
 * given to the server record what arrives, and their return value decides whether the client
 * learns Shown or NotShown.
 */
#include "app/InstanceClient.h"
#include "app/InstanceServer.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvel {
namespace {

using test::makeTemporaryFolder;
using test::processEventsUntil;

TEST(InstanceServerTest, RequestsCarryAbsolutePathsOnly)
{
    const QStringList paths { QStringLiteral("/tmp/a b.png"), QStringLiteral("/home/ü/x.tiff") };
    EXPECT_EQ(InstanceServer::pathsFromRequest(InstanceServer::requestMessage(paths).trimmed()), paths);
    // A request without files is valid and gives an empty list, which differs from a refused
    // message, which gives no value.
    EXPECT_EQ(InstanceServer::pathsFromRequest(InstanceServer::requestMessage({}).trimmed()), QStringList());
    // Cleaned, so that "/a/../b" is the file it names.
    EXPECT_EQ(InstanceServer::pathsFromRequest(R"({"open":["/a/../b.png"]})"), QStringList { QStringLiteral("/b.png") });
    // A path that is relative, empty or not a string makes the message invalid, and so does an
    // unknown key, even beside a good "open" list.
    for (const char* message : {
             "", "[]", "{}", "not json", R"({"open":"/a.png"})", R"({"open":["relative.png"]})", R"({"open":[""]})",
             R"({"open":[3]})", R"({"open":["/a.png"],"run":"rm -rf /"})", R"({"exec":["/bin/sh"]})" })
        EXPECT_FALSE(InstanceServer::pathsFromRequest(message)) << message;
    EXPECT_FALSE(InstanceServer::pathsFromRequest(QByteArray(InstanceServer::maximumMessageSize + 1, ' ')));
}

TEST(InstanceServerTest, EachPathOfARequestIsOpenedOnceAndRequestsAreCapped)
{
    const QString a = QStringLiteral("/a.png");
    const QString b = QStringLiteral("/b.png");
    // A thousand different paths, of which the first maximumPathsPerRequest are expected back.
    QStringList many;
    for (int index = 0; index < 1000; ++index)
        many.append(QStringLiteral("/%1.png").arg(index));
    // The order of first appearance is kept: b, a, b, a, a gives b, a. The limit counts different
    // paths and not entries, so 5000 copies of a followed by b still give both.
    const struct {
        QStringList paths;
        QStringList distinct;
    } cases[] = {
        { {}, {} },
        { { a, b }, { a, b } },
        { { b, a, b, a, a }, { b, a } },
        { QList<QString>(300, a), { a } },
        { many, many.mid(0, InstanceServer::maximumPathsPerRequest) },
        { QList<QString>(5000, a) + QStringList { b }, { a, b } },
    };
    for (const auto& entry : cases)
        EXPECT_EQ(InstanceServer::distinctPaths(entry.paths), entry.distinct);
}

TEST(InstanceServerTest, RepliesSayWhetherSomethingShowed)
{
    EXPECT_EQ(InstanceServer::shownFromReply(InstanceServer::replyMessage(true).trimmed()), true);
    EXPECT_EQ(InstanceServer::shownFromReply(InstanceServer::replyMessage(false).trimmed()), false);
    // Neither text that is not JSON nor a number in place of a boolean may count as shown.
    EXPECT_FALSE(InstanceServer::shownFromReply("yes"));
    EXPECT_FALSE(InstanceServer::shownFromReply(R"({"shown":1})"));
}

TEST(InstanceServerTest, TheSocketLivesInTheRuntimeFolder)
{
    const QString path = InstanceServer::socketPath();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).absolutePath());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("tarvel.socket"));
}

TEST(InstanceServerTest, AStartHandsItsFilesToTheRunningCopy)
{
    const QString path = makeTemporaryFolder() + QStringLiteral("/tarvel.socket");
    // Nothing listens at this path yet, and the client has to tell that apart from a running copy
    // that showed nothing.
    EXPECT_EQ(InstanceClient::handToRunningInstance(path, { QStringLiteral("/x.png") }, 2000),
        InstanceClient::Result::NoRunningInstance);

    // Declared before the server, because the handler keeps a reference to it and locals are
    // destroyed in reverse order.
    QList<QStringList> received;
    InstanceServer server([&received](const QStringList& paths) {
        received.append(paths);
        return !paths.contains(QStringLiteral("/refused.png"));
    });
    ASSERT_TRUE(server.listen(path));
    // Only this user may connect.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup),
        QFileDevice::Permissions());

    // The client waits for a reply that the server can give only while this thread processes
    // events. Calling the client directly here would block both sides, so it runs on a thread of
    // its own. The references it captures stay valid, since get() returns after that thread's work
    // is done.
    const auto hand = [&](const QStringList& paths) {
        auto result = std::async(std::launch::async, [&] { return InstanceClient::handToRunningInstance(path, paths, 10000); });
        // Waiting for zero seconds merely asks whether the result is there, so events keep running
        // in between.
        EXPECT_TRUE(processEventsUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return result.get();
    };
    EXPECT_EQ(hand({ QStringLiteral("/a.png"), QStringLiteral("/b.png") }), InstanceClient::Result::Shown);
    // Even an empty list reaches the handler, whose answer comes back as usual.
    EXPECT_EQ(hand({}), InstanceClient::Result::Shown);
    EXPECT_EQ(hand({ QStringLiteral("/refused.png") }), InstanceClient::Result::NotShown);
    EXPECT_EQ(hand(QList<QString>(300, QStringLiteral("/c.png"))), InstanceClient::Result::Shown);
    // Checked with ASSERT because the lines below index the list. The very first attempt, made
    // before the server listened, is not among the four.
    ASSERT_EQ(received.size(), 4);
    // The 300 copies of one path were reduced to one before the handler saw them.
    EXPECT_EQ(received[3], QStringList { QStringLiteral("/c.png") });
    EXPECT_EQ(received[0], (QStringList { QStringLiteral("/a.png"), QStringLiteral("/b.png") }));
    EXPECT_TRUE(received[1].isEmpty());
}

TEST(InstanceServerTest, AStartHandsItsCommandToTheRunningCopy)
{
    using Command = InstanceServer::Command;
    for (const Command command :
        { Command::Capture, Command::ToggleScreenshots, Command::ShowPreferences, Command::Quit, Command::Background })
        EXPECT_EQ(InstanceServer::commandFromRequest(InstanceServer::commandRequestMessage(command).trimmed()), command);
    // An unknown name, a value that is not a string, and a command mixed with "open" give no
    // command.
    for (const char* message : { R"({"command":"rm"})", R"({"command":1})", R"({"command":"capture","open":[]})", R"({"open":[]})" })
        EXPECT_FALSE(InstanceServer::commandFromRequest(message)) << message;
    // A command is not a list of files.
    EXPECT_FALSE(InstanceServer::pathsFromRequest(InstanceServer::commandRequestMessage(Command::Capture).trimmed()));

    const QString path = makeTemporaryFolder() + QStringLiteral("/tarvel.socket");
    QList<Command> received;
    bool opened = false;
    // The first handler returns the value of its assignment, so a command that wrongly arrived
    // there would set the flag. The second accepts Capture alone, which lets the test see both
    // results.
    InstanceServer server([&opened](const QStringList&) { return opened = true; }, [&received](Command command) {
        received.append(command);
        return command == Command::Capture;
    });
    ASSERT_TRUE(server.listen(path));
    // The client needs its own thread here for the same reason as when files are handed over.
    const auto send = [&](Command command) {
        auto result = std::async(std::launch::async, [&] { return InstanceClient::sendCommandToRunningInstance(path, command, 10000); });
        EXPECT_TRUE(processEventsUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return result.get();
    };
    EXPECT_EQ(send(Command::Capture), InstanceClient::Result::Shown);
    EXPECT_EQ(send(Command::ToggleScreenshots), InstanceClient::Result::NotShown);
    EXPECT_EQ(received, (QList<Command> { Command::Capture, Command::ToggleScreenshots }));
    EXPECT_FALSE(opened);
}

TEST(InstanceServerTest, ASocketLeftByACopyThatIsGoneIsReplaced)
{
    const QString path = makeTemporaryFolder() + QStringLiteral("/tarvel.socket");
    {
        // A copy that crashed leaves its socket file, with nobody on it.
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Zeroed, and the copy below leaves out the last byte, so the path stays terminated
        // however long it is.
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        ::strncpy(address.sun_path, path.toLocal8Bit().constData(), sizeof(address.sun_path) - 1);
        // Binding creates the socket file. As listen is not called and the descriptor is closed
        // next, a later connection finds nobody.
        ASSERT_EQ(::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(descriptor);
    }
    // Closing the descriptor does not remove the file, and without the file the test would prove
    // nothing.
    ASSERT_TRUE(QFile::exists(path));
    InstanceServer server([](const QStringList&) { return true; });
    EXPECT_TRUE(server.listen(path));

    // A second server never takes over from a live one.
    InstanceServer second([](const QStringList&) { return true; });
    // The socket file exists in this case as well, so its presence alone cannot decide whether it
    // may be replaced.
    EXPECT_FALSE(second.listen(path));
}

TEST(InstanceServerTest, ConnectionsFromOtherUsersAreRefused)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const QString folder = makeTemporaryFolder();
    const QString path = folder + QStringLiteral("/tarvel.socket");
    // Written by the handler in this process; the child made by fork has its own copy.
    bool handled = false;
    InstanceServer server([&handled](const QStringList&) {
        handled = true;
        return true;
    });
    ASSERT_TRUE(server.listen(path));
    // Let the other user reach the socket at all, so that only the
    // server's own check stands in the way.
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
    // Connecting takes write permission on the socket file itself, besides passage through the
    // folders above it.
    QFile::setPermissions(path, QFileDevice::Permissions(0x7777));
    // Climbs from the temporary folder and stops at the root. The execute permission is enough to
    // pass through a folder, so the others are left as they were.
    for (QDir dir(folder); dir.cdUp() && dir.path() != QStringLiteral("/");)
        QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFileDevice::ExeOther);

    const QByteArray request = InstanceServer::requestMessage({ QStringLiteral("/a.png") });
    const QByteArray socketPath = path.toLocal8Bit();
    const pid_t child = ::fork();
    // The child leaves through _exit, so it does not run the rest of the tests or the parent's
    // exit handlers. Its status names the step that failed: 3 for changing the user, 4 for
    // connecting, 5 for writing, and 1 if an answer arrived.
    if (child == 0) {
        // The group goes first, because after giving up root the process may no longer change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        ::strncpy(address.sun_path, socketPath.constData(), sizeof(address.sun_path) - 1);
        // This can succeed before the server has accepted the connection, as the system queues it,
        // so a refusal shows at the read further down.
        if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            ::_exit(4);
        if (::write(descriptor, request.constData(), size_t(request.size())) != request.size())
            ::_exit(5);
        char reply[64];
        // The server hangs up without an answer.
        ::_exit(::read(descriptor, reply, sizeof(reply)) > 0 ? 1 : 0);
    }
    int status = 0;
    // WNOHANG returns at once while the child still runs, so the server's events are processed. A
    // blocking wait would leave the child reading from a server that cannot act.
    EXPECT_TRUE(processEventsUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    // The exit status has a meaning only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(handled);
}

} // namespace
} // namespace tarvel
