#include "app/Application.h"

#include "platform/NotificationCenter.h"
#include "tools/Toolbox.h"
#include "window/KeyEventCharacters.h"
#include "window/ResponderChain.h"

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

QByteArray Application::actionForKeyEquivalent(char16_t character, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers relevant = modifiers
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier);
    if (relevant == Qt::ControlModifier) {
        switch (character) {
        case u'c':
            return "copy";
        case u'v':
            return "paste";
        case u'x':
            return "cut";
        case u'z':
            return "undo";
        case u'a':
            return "selectAll";
        case u'w':
            return "performClose";
        case u'm':
            return "performMiniaturize";
        default:
            return QByteArray();
        }
    }
    if (relevant == (Qt::ControlModifier | Qt::ShiftModifier) && character == u'Z')
        return "redo";
    return QByteArray();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Key events reach the window object first and its widget second; only
    // the widget's delivery counts, so that each press is routed once.
    if (!receiver || !receiver->isWidgetType())
        return QApplication::notify(receiver, event);

    const bool fromWindowSystem = event->spontaneous() && isInputEvent(event->type());
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // X11 repeats a held key as release and press pairs; those releases
        // are not the space bar going up.
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat())
            NotificationCenter::defaultCenter().post(Toolbox::spaceBarWillGoUpNotification());
    }
    bool result = false;
    if (event->type() == QEvent::KeyPress && _routeKeyEquivalent(receiver, event))
        result = true;
    else
        result = QApplication::notify(receiver, event);
    if (fromWindowSystem && m_inputEventDidFinish)
        m_inputEventDidFinish();
    return result;
}

bool Application::_routeKeyEquivalent(QObject* receiver, QEvent* event)
{
    const auto* key = static_cast<QKeyEvent*>(event);
    const QByteArray action = actionForKeyEquivalent(KeyEventCharacters::characterIgnoringModifiers(key), key->modifiers());
    if (action.isNull())
        return false;
    return ResponderChain::sendAction(action, this, receiver);
}

} // namespace tarvel
