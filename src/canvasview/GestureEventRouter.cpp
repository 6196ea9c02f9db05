/*
 * Takes over the application's input while a gesture runs, through an event filter on the
 * application object. Left drags and the release, and keys if asked for, go to the handler in the
 * view's coordinates; other presses, releases, wheel and context menu events are cloned and held.
 * Once the handler answers true, the completion runs, the filter comes off and the held events are
 * posted to their receivers, unless the completion began another gesture.
 */
#include "canvasview/GestureEventRouter.h"

#include "canvasview/CanvasView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace tarvel {

GestureEventRouter::GestureEventRouter(CanvasView* view)
    : QObject(view)
    , m_view(view)
{
}

GestureEventRouter::~GestureEventRouter()
{
    _stopWatching();
}

// May be called from the completion to chain gestures: the filter is then still installed, and
// m_watching keeps it from being installed again.
void GestureEventRouter::begin(Handler handler, bool receivesKeys, std::function<void()> completion)
{
    m_handler = std::move(handler);
    m_completion = std::move(completion);
    m_receivesKeys = receivesKeys;
    m_active = true;
    if (!m_watching) {
        QCoreApplication::instance()->installEventFilter(this);
        m_watching = true;
    }
}

bool GestureEventRouter::eventFilter(QObject* watched, QEvent* event)
{
    // Window-level copies of input are left alone: the window must see the
    // release to end its own mouse grab. The widget-level delivery that
    // follows is the one routed.
    if (!m_active || !m_view || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);

    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouseEvent = static_cast<QMouseEvent*>(event);
        // A move without the left button means the release never arrived, so one is made from this
        // move, which itself goes no further.
        if (!(mouseEvent->buttons() & Qt::LeftButton)) {
            _endLostGesture(widget, mouseEvent);
            return true;
        }
        const auto converted = m_view->convertedMouseEvent(mouseEvent, widget);
        _route(converted.get());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouseEvent = static_cast<QMouseEvent*>(event);
        if (mouseEvent->button() != Qt::LeftButton) {
            _hold(watched, event);
            return true;
        }
        const auto converted = m_view->convertedMouseEvent(mouseEvent, widget);
        _route(converted.get());
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouseEvent = static_cast<QMouseEvent*>(event);
        if (mouseEvent->button() == Qt::LeftButton) {
            // A new left press means the window system lost the release.
            _endLostGesture(widget, mouseEvent);
            // With the old gesture over, this press goes on to its widget as usual. It is held if
            // the handler did not stop or the completion began a new gesture.
            if (!m_active)
                return false;
        }
        _hold(watched, event);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (m_receivesKeys)
            _route(static_cast<QKeyEvent*>(event));
        else
            _hold(watched, event);
        return true;
    case QEvent::ShortcutOverride:
        // Claiming the key keeps shortcuts from acting during the gesture.
        event->accept();
        return true;
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        _hold(watched, event);
        return true;
    // Painting, timers and the rest pass through, so the view can redraw during the drag.
    default:
        return false;
    }
}

void GestureEventRouter::_route(QInputEvent* event)
{
    // A copy, because the handler may call begin(), which replaces m_handler while it is still
    // running.
    const Handler handler = m_handler;
    // The router is a child of the view, so a handler or completion that deletes the view deletes
    // it too.
    const QPointer<GestureEventRouter> guard(this);
    const bool stop = handler(event);
    // m_active is already false if a nested event ended the gesture; going on would finish it
    // twice.
    if (!guard || !stop || !m_active)
        return;

    // Cleared before the completion runs, so that a begin() inside it is not overwritten
    // afterwards.
    m_active = false;
    m_handler = nullptr;
    const std::function<void()> completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion)
        completion();
    // After a chained begin(), the filter stays and the held events wait for that gesture to end.
    if (!guard || m_active)
        return;

    _stopWatching();
    auto heldEvents = std::move(m_heldEvents);
    m_heldEvents.clear();
    for (auto& [receiver, heldEvent] : heldEvents) {
        // postEvent takes ownership of the clone, hence release().
        if (receiver)
            QCoreApplication::postEvent(receiver, heldEvent.release());
    }
}

void GestureEventRouter::_endLostGesture(QWidget* receiver, QInputEvent* event)
{
    const auto* mouseEvent = static_cast<const QMouseEvent*>(event);
    const QMouseEvent release(QEvent::MouseButtonRelease, mouseEvent->position(), mouseEvent->scenePosition(),
        mouseEvent->globalPosition(), Qt::LeftButton, Qt::NoButton, mouseEvent->modifiers(),
        mouseEvent->pointingDevice());
    const auto converted = m_view->convertedMouseEvent(&release, receiver);
    // An event built by hand does not carry the time of the input, so it is copied over.
    converted->setTimestamp(mouseEvent->timestamp());
    _route(converted.get());
}

void GestureEventRouter::_hold(QObject* receiver, QEvent* event)
{
    // Qt's event does not outlive its delivery, so a clone is kept.
    m_heldEvents.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
}

void GestureEventRouter::_stopWatching()
{
    if (!m_watching)
        return;
    m_watching = false;
    if (auto* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

} // namespace tarvel
