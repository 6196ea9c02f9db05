#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QEvent;
class QInputEvent;
class QWidget;

namespace tarvel {

class CanvasView;

// Delivers the events of one mouse gesture on the canvas view to the object
// that tracks it, in order, whichever widget the window system gives them
// to: the left-button drags and the release, converted into the canvas
// view's coordinates, and (when asked for) every key press and release,
// which is how modifier changes arrive. Everything else the user does
// meanwhile is held back and delivered, in order, once the gesture is over;
// shortcuts do not fire during a gesture.
//
// It watches the application's events only while a gesture runs.
class GestureEventRouter final : public QObject {
    Q_OBJECT

public:
    // Answers true to end the gesture.
    using Handler = std::function<bool(QInputEvent*)>;

    explicit GestureEventRouter(CanvasView* view);
    ~GestureEventRouter() override;

    // Starts routing to handler. completion runs when the handler has ended
    // the gesture; it may start the next gesture at once, which then takes
    // over the events still held back.
    void begin(Handler handler, bool receivesKeys, std::function<void()> completion);
    bool isActive() const { return m_active; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _route(QInputEvent* event);
    void _endLostGesture(QWidget* receiver, QInputEvent* event);
    void _hold(QObject* receiver, QEvent* event);
    void _stopWatching();

    QPointer<CanvasView> m_view;
    Handler m_handler;
    std::function<void()> m_completion;
    bool m_active = false;
    bool m_receivesKeys = false;
    bool m_watching = false;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_heldEvents;
};

} // namespace tarvel
