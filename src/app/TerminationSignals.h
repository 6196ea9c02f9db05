#pragma once

#include <QObject>

class QSocketNotifier;

namespace tarvel {

// Turns SIGTERM, SIGINT and SIGHUP into an orderly quit of the event loop,
// so that the shown canvas is saved as it is at any other quit.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the signals could not be caught (they then end the process
    // at once, as before).
    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void terminationRequested();

private:
    static void _handleSignal(int signalNumber);
    void _readSignal();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tarvel
