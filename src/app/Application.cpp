/*
 * Looks at each event on its way to a widget and adds work around Qt's normal delivery. A space
 * bar release is announced before the widget gets it, a key press is offered to KeyEquivalents
 * first, and a finished input event is reported to the stored handler. Events for other receivers
 * pass straight through.
 */
#include "app/Application.h"

#include "app/KeyEquivalents.h"
#include "platform/NotificationCenter.h"
#include "tools/Toolbox.h"

#include <QKeyEvent>

namespace tarvel {

namespace {

bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

} // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

Application::~Application() = default;

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Key events reach the window object first and its widget second; only
    // the widget's delivery counts, so that each press is routed once.
    if (!receiver || !receiver->isWidgetType())
        return QApplication::notify(receiver, event);

    // Read before delivery, so it describes the event as it arrived. Events the program sends
    // itself are not spontaneous and do not run the handler.
    const bool fromWindowSystem = event->spontaneous() && isInputEvent(event->type());
    if (event->type() == QEvent::KeyRelease && KeyEquivalents::isSpaceBarRelease(static_cast<QKeyEvent*>(event)))
        NotificationCenter::defaultCenter().post(Toolbox::spaceBarWillGoUpNotification());
    bool result = false;
    if (event->type() == QEvent::KeyPress && KeyEquivalents::sendKeyEquivalent(static_cast<QKeyEvent*>(event), receiver, this))
        result = true;
    else
        result = QApplication::notify(receiver, event);
    // This runs whichever branch took the event. Calling an empty std::function would throw, hence
    // the test.
    if (fromWindowSystem && m_inputEventDidFinish)
        m_inputEventDidFinish();
    return result;
}

} // namespace tarvel
