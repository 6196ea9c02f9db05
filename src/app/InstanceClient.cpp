/*
 * Sends one request line to the copy listening on the socket and blocks until its one-line answer,
 * a failure or the time limit. Both public calls differ only in the message they build; _send()
 * does the rest.
 */
#include "app/InstanceClient.h"

#include "app/InstanceServer.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

namespace tarvel {

InstanceClient::Result InstanceClient::handToRunningInstance(const QString& socketPath, const QStringList& paths, int timeoutMilliseconds)
{
    return _send(socketPath, InstanceServer::requestMessage(paths), timeoutMilliseconds);
}

InstanceClient::Result InstanceClient::sendCommandToRunningInstance(const QString& socketPath, InstanceServer::Command command, int timeoutMilliseconds)
{
    return _send(socketPath, InstanceServer::commandRequestMessage(command), timeoutMilliseconds);
}

InstanceClient::Result InstanceClient::_send(const QString& socketPath, const QByteArray& request, int timeoutMilliseconds)
{
    if (socketPath.isEmpty())
        return Result::NoRunningInstance;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    // Failing up to this point means no copy is there, and the caller may run on its own. Once
    // connected, every failure is Failed instead.
    if (!socket.waitForConnected(1000))
        return Result::NoRunningInstance;

    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMilliseconds))
        return Result::Failed;

    // Opening files can take a moment (decoding, a dialog of the running
    // copy); wait for the answer line.
    const QDeadlineTimer deadline(timeoutMilliseconds);
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() <= InstanceServer::maximumMessageSize) {
        // Bytes already buffered are read without waiting, as waitForReadyRead() waits for new
        // ones. The deadline spans all rounds, so a slow trickle cannot extend it.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        reply.append(socket.readAll());
    }
    const std::optional<bool> shown = InstanceServer::shownFromReply(reply.left(reply.indexOf('\n')));
    if (!shown)
        return Result::Failed;
    return *shown ? Result::Shown : Result::NotShown;
}

} // namespace tarvel
