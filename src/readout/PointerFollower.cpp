/*
 * Reports pointer positions from two sources, the application's mouse move events and a timer that
 * asks MouseLocation. Both pass through _report, which drops a repeat of the last position before
 * it emits pointerMoved. Neither source runs until setEnabled(true).
 */
#include "readout/PointerFollower.h"

#include "platform/MouseLocation.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace tarvel {

PointerFollower::PointerFollower(QObject* parent)
    : QObject(parent)
{
    m_pollTimer.setInterval(pollingIntervalMilliseconds);
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pollTimer, &QTimer::timeout, this, &PointerFollower::_poll);
}

PointerFollower::~PointerFollower()
{
    setEnabled(false);
}

void PointerFollower::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled) {
        m_pollTimer.stop();
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeEventFilter(this);
        return;
    }
    // Forgetting the last position lets the first report after enabling through even if the
    // pointer has not moved.
    m_lastPosition.reset();
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    m_pollTimer.start();
}

bool PointerFollower::eventFilter(QObject* watched, QEvent* event)
{
    // The event's global position is rounded to whole points, as the
    // readout's window is placed; no need to ask the window system again.
    if (event->type() == QEvent::MouseMove)
        _report(static_cast<QMouseEvent*>(event)->globalPosition());
    return QObject::eventFilter(watched, event);
}

void PointerFollower::_report(QPointF position)
{
    if (m_lastPosition && *m_lastPosition == position)
        return;
    m_lastPosition = position;
    emit pointerMoved(position);
}

// Catches movement that brings the application no mouse event, such as over another program's
// window.
void PointerFollower::_poll()
{
    _report(MouseLocation::current().globalLocation());
}

} // namespace tarvel
