#include "window/ResponderChain.h"

#include "platform/Log.h"
#include "window/CanvasWindow.h"

#include <QApplication>
#include <QDebug>
#include <QMetaMethod>
#include <QMetaObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace tarvel {

namespace {

const char* const controllerProperty = "tarvelWindowController";

int methodIndex(const QObject* object, const QByteArray& action, bool withSender)
{
    // The signature must match exactly: "copy" is looked up as "copy(QObject*)" or "copy()".
    // Methods inherited from base classes are found too.
    const QByteArray signature = action + (withSender ? "(QObject*)" : "()");
    return object->metaObject()->indexOfMethod(signature.constData());
}

bool invoke(QObject* object, const QByteArray& action, QObject* sender)
{
    // When an object has both forms, the one taking the sender is called.
    if (int index = methodIndex(object, action, true); index >= 0)
        return object->metaObject()->method(index).invoke(object, Qt::DirectConnection, Q_ARG(QObject*, sender));
    if (int index = methodIndex(object, action, false); index >= 0)
        return object->metaObject()->method(index).invoke(object, Qt::DirectConnection);
    return false;
}

bool isWindowFallback(const QObject* object, const QByteArray& action)
{
    if (!object->isWidgetType() || !static_cast<const QWidget*>(object)->isWindow())
        return false;
    // A window answers these two names even without such methods, so the walk stops at it and does
    // not go on to its controller.
    return action == "performClose" || action == "performMiniaturize";
}

} // namespace

void ResponderChain::setWindowController(QWidget* window, QObject* controller)
{
    if (!window)
        return;
    // The QPointer turns null when the controller is destroyed; windowController() then returns
    // null and the chain leads from the window straight to the application.
    window->setProperty(controllerProperty, QVariant::fromValue(QPointer<QObject>(controller)));
}

QObject* ResponderChain::windowController(const QWidget* window)
{
    if (!window)
        return nullptr;
    return window->property(controllerProperty).value<QPointer<QObject>>().data();
}

QObject* ResponderChain::nextResponder(const QObject* responder)
{
    if (!responder || responder == qApp)
        return nullptr;
    if (responder->isWidgetType()) {
        const auto* widget = static_cast<const QWidget*>(responder);
        // The walk stops climbing at a window even if it has a parent widget, so an action in a
        // dialog does not reach the window that owns the dialog.
        if (!widget->isWindow())
            return widget->parentWidget();
        if (QObject* controller = windowController(widget))
            return controller;
        return qApp;
    }
    // A controller follows its window; anything else leads to the end.
    return qApp;
}

bool ResponderChain::respondsToAction(const QObject* object, const QByteArray& action)
{
    if (!object || action.isEmpty())
        return false;
    return methodIndex(object, action, true) >= 0 || methodIndex(object, action, false) >= 0
        || isWindowFallback(object, action);
}

QObject* ResponderChain::targetForAction(const QByteArray& action, QObject* firstResponder)
{
    for (QObject* responder = firstResponder; responder; responder = nextResponder(responder)) {
        if (respondsToAction(responder, action))
            return responder;
    }
    return nullptr;
}

QObject* ResponderChain::firstResponder()
{
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

bool ResponderChain::sendAction(const QByteArray& action, QObject* sender, QObject* firstResponder)
{
    // The parameter hides the static function of the same name, hence the qualified call. With
    // neither a focus widget nor an active window the start is null, no target is found and the
    // result is false.
    QObject* target = targetForAction(action, firstResponder ? firstResponder : ResponderChain::firstResponder());
    if (!target)
        return false;
    if (methodIndex(target, action, true) >= 0 || methodIndex(target, action, false) >= 0)
        return invoke(target, action, sender);
    // Having no method of that name, the target was accepted by isWindowFallback(), which admits
    // only window widgets; that is what makes this cast valid.
    auto* window = static_cast<QWidget*>(target);
    if (action == "performMiniaturize")
        window->showMinimized();
    else if (auto* canvasWindow = qobject_cast<CanvasWindow*>(window))
        canvasWindow->performClose(sender);
    else
        window->close();
    return true;
}

void ResponderChain::logResponderChain(const QString& tag)
{
    logMessage(tag, QStringLiteral("*** Start of responder chain ***"));
    QObject* responder = firstResponder();
    if (responder) {
        logMessage(tag, QStringLiteral("First: %1").arg(QDebug::toString(responder)));
        for (responder = nextResponder(responder); responder; responder = nextResponder(responder))
            logMessage(tag, QDebug::toString(responder));
    }
    logMessage(tag, QStringLiteral("*** End of responder chain ***"));
}

void ResponderChain::logKeyViewLoop(QWidget* window, const QString& tag)
{
    logMessage(tag, QStringLiteral("*** Start of key view loop ***"));
    if (window) {
        QList<QWidget*> seen;
        for (QWidget* view = window->nextInFocusChain(); view && view != window && !seen.contains(view);
             view = view->nextInFocusChain()) {
            seen.append(view);
            logMessage(tag, QDebug::toString(view));
        }
    }
    logMessage(tag, QStringLiteral("*** End of key view loop ***"));
}

} // namespace tarvel
