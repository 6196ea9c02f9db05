/*
 * Accepts connections on a local socket, reads one newline-ended JSON object from each and answers
 * with a JSON boolean. A connection passes from _acceptConnections, which checks the peer's user,
 * to _serve, which collects bytes until a newline, tries the message as a command and then as a
 * path list, and calls the matching handler. The static functions that build and parse messages
 * touch no object state, so both ends of a connection can use them. The keys and the command table
 * at the top are the wire format, so changing them changes what two copies can say to each other.
 */
#include "app/InstanceServer.h"

#include "platform/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace tarvel {

namespace {

const QString filesKey = QStringLiteral("open");
const QString shownKey = QStringLiteral("shown");
const QString commandKey = QStringLiteral("command");

// Pairs a command with its name on the wire. Sending and reading both go through the table, so a
// command without an entry would be sent as an empty object, which commandFromRequest rejects.
struct CommandName {
    InstanceServer::Command command;
    const char* name;
};
constexpr CommandName commandNames[] = {
    { InstanceServer::Command::Capture, "capture" },
    { InstanceServer::Command::ToggleScreenshots, "toggle-screenshots" },
    { InstanceServer::Command::ShowPreferences, "show-preferences" },
    { InstanceServer::Command::Quit, "quit" },
    { InstanceServer::Command::Background, "background" },
};
constexpr int connectionTimeoutMilliseconds = 10000;

// A message is one JSON object of bounded size.
std::optional<QJsonObject> objectOfMessage(const QByteArray& message)
{
    // The size is tested before parsing, so an oversized message costs no JSON work.
    if (message.size() > InstanceServer::maximumMessageSize)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

InstanceServer::InstanceServer(Handler handler, CommandHandler commandHandler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_commandHandler(std::move(commandHandler))
{
}

InstanceServer::~InstanceServer() = default;

QString InstanceServer::socketPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QStringLiteral("tarvel.socket"));
}

bool InstanceServer::listen(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The server is made once and kept, so calling listen again does not connect newConnection a
    // second time.
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::_acceptConnections);
    }
    // Qt puts a socket with access for the user alone in place by renaming
    // it over whatever file is there, which would take the path from a copy
    // that runs; so a copy that answers keeps it. A file nobody answers on
    // is what a copy that crashed leaves.
    if (QFileInfo::exists(path)) {
        // The wait blocks the caller for up to 500 ms; a connection within that time means the
        // path is taken, and the file stays untouched.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500))
            return false;
        QLocalServer::removeServer(path);
    }
    return m_server->listen(path);
}

bool InstanceServer::isListening() const
{
    return m_server && m_server->isListening();
}

QByteArray InstanceServer::requestMessage(const QStringList& paths)
{
    QJsonObject object;
    object.insert(filesKey, QJsonArray::fromStringList(paths));
    // Compact JSON escapes line breaks inside strings, so the appended newline is the only one and
    // marks the end. The path /a/b.png becomes {"open":["/a/b.png"]} and a newline.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QStringList> InstanceServer::pathsFromRequest(const QByteArray& message)
{
    const std::optional<QJsonObject> object = objectOfMessage(message);
    // A missing key reads as an undefined value, so the array test covers that too. An empty array
    // passes and gives an empty list, which differs from nullopt.
    if (!object || object->size() != 1 || !object->value(filesKey).isArray())
        return std::nullopt;
    QStringList paths;
    for (const QJsonValue& value : object->value(filesKey).toArray()) {
        // One bad entry rejects the whole request rather than being skipped.
        if (!value.isString())
            return std::nullopt;
        const QString path = value.toString();
        // Paths are resolved by the start that sends them; anything else
        // would be resolved against this process's folder.
        if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0)))
            return std::nullopt;
        // Cleaning turns /a/./b and /a/x/../b into /a/b, so distinctPaths later sees them as one.
        // It works on the text alone and does not follow symbolic links.
        paths.append(QDir::cleanPath(path));
    }
    return paths;
}

QByteArray InstanceServer::commandRequestMessage(Command command)
{
    QJsonObject object;
    for (const CommandName& entry : commandNames) {
        if (entry.command == command)
            object.insert(commandKey, QString::fromLatin1(entry.name));
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<InstanceServer::Command> InstanceServer::commandFromRequest(const QByteArray& message)
{
    const std::optional<QJsonObject> object = objectOfMessage(message);
    if (!object || object->size() != 1 || !object->value(commandKey).isString())
        return std::nullopt;
    const QString name = object->value(commandKey).toString();
    for (const CommandName& entry : commandNames) {
        if (name == QLatin1String(entry.name))
            return entry.command;
    }
    return std::nullopt;
}

QStringList InstanceServer::distinctPaths(const QStringList& paths)
{
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& path : paths) {
        // The limit counts distinct paths, not entries: 300 entries with 50 repeats give 250
        // paths, all kept.
        if (distinct.size() == maximumPathsPerRequest)
            break;
        if (!seen.contains(path)) {
            seen.insert(path);
            distinct.append(path);
        }
    }
    return distinct;
}

QByteArray InstanceServer::replyMessage(bool shown)
{
    QJsonObject object;
    object.insert(shownKey, shown);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<bool> InstanceServer::shownFromReply(const QByteArray& message)
{
    // A missing or non-boolean value gives nullopt, which keeps an unreadable reply apart from a
    // false one.
    const QJsonDocument document = QJsonDocument::fromJson(message);
    if (!document.isObject() || !document.object().value(shownKey).isBool())
        return std::nullopt;
    return document.object().value(shownKey).toBool();
}

void InstanceServer::_acceptConnections()
{
    // One signal can stand for several waiting connections, so the queue is emptied until it
    // returns null.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!_isFromThisUser(socket)) {
            logMessage(QStringLiteral("InstanceServer"), QStringLiteral("Refused a connection from another user"));
            // A refused socket never reaches _serve, where deletion on disconnect is set up, so it
            // is deleted here.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        _serve(socket);
    }
}

void InstanceServer::_serve(QLocalSocket* socket)
{
    // A client that never finishes its message is dropped after a while.
    QTimer::singleShot(connectionTimeoutMilliseconds, socket, [socket] { socket->abort(); });
    // Covers each way a connection ends: timeout, refusal or a finished reply. Deletion is
    // deferred because abort can be called from within the socket's own readyRead handler.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A message may arrive in several pieces, so the bytes are kept between signals; the lambda
    // shares ownership and the buffer goes when the connection does.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        if (buffer->size() > maximumMessageSize) {
            socket->abort();
            return;
        }
        if (!buffer->contains('\n'))
            return;
        const QByteArray message = buffer->left(buffer->indexOf('\n'));
        // Cleared before a handler runs, so that bytes arriving during a nested event loop do not
        // make the same message run again. Whatever followed the newline is dropped.
        buffer->clear();
        const std::optional<Command> command = commandFromRequest(message);
        const std::optional<QStringList> paths = command ? std::nullopt : pathsFromRequest(message);
        if (!command && !paths) {
            socket->abort();
            return;
        }
        // The handler may run a nested event loop (a dialog), during which
        // the client can go away.
        const QPointer<QLocalSocket> guard(socket);
        bool shown = false;
        if (command)
            shown = m_commandHandler ? m_commandHandler(*command) : false;
        else
            shown = m_handler ? m_handler(distinctPaths(*paths)) : false;
        // Null when the socket was deleted while the handler ran; there is then nobody to answer.
        if (!guard)
            return;
        socket->write(replyMessage(shown));
        socket->flush();
        // Closing waits until pending bytes are written, so the reply is not cut off.
        socket->disconnectFromServer();
    });
}

bool InstanceServer::_isFromThisUser(const QLocalSocket* socket)
{
    const qintptr descriptor = socket->socketDescriptor();
    if (descriptor < 0)
        return false;
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    // The kernel records these credentials when the peer connects, so they do not depend on
    // anything the client sends. A failed call or an unexpected length counts as another user.
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials))
        return false;
    return credentials.uid == getuid();
}

} // namespace tarvel
