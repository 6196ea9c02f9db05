#include "app/KeyEquivalents.h"

#include "editor/KeyEventCharacters.h"
#include "window/ResponderChain.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace tarvel {

QByteArray KeyEquivalents::actionForKey(char16_t character, Qt::KeyboardModifiers modifiers)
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

QByteArray KeyEquivalents::actionForKeyEvent(const QKeyEvent* event)
{
    if (!event || event->type() != QEvent::KeyPress)
        return QByteArray();
    return actionForKey(KeyEventCharacters::characterIgnoringModifiers(event), event->modifiers());
}

bool KeyEquivalents::sendKeyEquivalent(const QKeyEvent* event, QObject* receiver, QObject* sender)
{
    const QByteArray action = actionForKeyEvent(event);
    if (action.isNull() || QGuiApplication::mouseButtons() != Qt::NoButton)
        return false;
    return ResponderChain::sendAction(action, sender, receiver);
}

bool KeyEquivalents::isSpaceBarRelease(const QKeyEvent* event)
{
    return event && event->type() == QEvent::KeyRelease && event->key() == Qt::Key_Space && !event->isAutoRepeat();
}

} // namespace tarvel
