/*
 * Carries termination signals from a signal handler into the Qt event loop through a socket pair.
 * The handler writes a byte to one end; a QSocketNotifier on the other end wakes the loop, where
 * _readSignal takes the byte and emits terminationRequested. The pair belongs to the process, and
 * a later object uses it again.
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvel {

namespace {

// Written by the signal handler, which may do nothing but write to it.
int signalSockets[2] = { -1, -1 };

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (signalSockets[0] < 0 && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0) {
        signalSockets[0] = signalSockets[1] = -1;
        return;
    }
    // A full socket must not block the handler, which may have interrupted this very thread; the
    // bytes already waiting still wake the loop.
    fcntl(signalSockets[1], F_SETFL, fcntl(signalSockets[1], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(signalSockets[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::_readSignal);

    // The handlers go in last, once the sockets they write to and the notifier exist.
    struct sigaction action {};
    action.sa_handler = &TerminationSignals::_handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : { SIGTERM, SIGINT, SIGHUP })
        sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // Without a notifier no handler was installed, so there is nothing to undo.
    if (!m_notifier)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : { SIGTERM, SIGINT, SIGHUP })
        sigaction(signalNumber, &action, nullptr);
}

void TerminationSignals::_handleSignal(int signalNumber)
{
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[1], &byte, 1);
}

void TerminationSignals::_readSignal()
{
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(signalSockets[0], &byte, 1);
    emit terminationRequested();
}

} // namespace tarvel
