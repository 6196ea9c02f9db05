#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace tarvel {

// Keeps Tarvel to one running copy per user: the first copy listens on a
// local socket in the user's runtime folder, and a later start hands its
// file paths to it (InstanceClient) instead of running on its own.
//
// Only connections from processes of the same user are served, and what
// arrives is read as a list of file paths or one of the commands below and
// nothing else.
class InstanceServer final : public QObject {
    Q_OBJECT

public:
    // The paths to open (empty: show the window); answers whether anything
    // could be shown.
    using Handler = std::function<bool(const QStringList& paths)>;

    // What a start asks of the running copy besides opening files.
    enum class Command {
        Capture,
        ToggleScreenshots,
        ShowPreferences,
        // Save what is shown and quit, once the answer is sent.
        Quit,
        // Nothing to do: the start only wanted Tarvel to run.
        Background,
    };
    // Answers whether the command could be carried out.
    using CommandHandler = std::function<bool(Command command)>;

    explicit InstanceServer(Handler handler, CommandHandler commandHandler = {}, QObject* parent = nullptr);
    ~InstanceServer() override;

    // The socket in $XDG_RUNTIME_DIR (or Qt's private fallback folder);
    // null when there is no such folder.
    static QString socketPath();
    // Starts listening at the path, replacing a socket left behind by a
    // copy that is gone; false when that fails.
    bool listen(const QString& path);
    bool isListening() const;

    // The message a start sends: the paths as a JSON object, and the
    // answer it gets back. Reading answers none for anything that is not
    // exactly such a message.
    static QByteArray requestMessage(const QStringList& paths);
    static std::optional<QStringList> pathsFromRequest(const QByteArray& message);
    static QByteArray commandRequestMessage(Command command);
    static std::optional<Command> commandFromRequest(const QByteArray& message);
    static QByteArray replyMessage(bool shown);
    static std::optional<bool> shownFromReply(const QByteArray& message);

    // Requests and replies are much smaller; anything longer is refused.
    static constexpr qint64 maximumMessageSize = 1 << 20;

    // Each file is imported once however often a request names it, and a
    // request opens no more than this many files.
    static constexpr qsizetype maximumPathsPerRequest = 256;
    // The paths in their first order without repeats, the first
    // maximumPathsPerRequest of them.
    static QStringList distinctPaths(const QStringList& paths);

private:
    void _acceptConnections();
    void _serve(QLocalSocket* socket);
    static bool _isFromThisUser(const QLocalSocket* socket);

    Handler m_handler;
    CommandHandler m_commandHandler;
    QLocalServer* m_server = nullptr;
};

} // namespace tarvel
