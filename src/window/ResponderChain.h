#pragma once

#include <QByteArray>
#include <QString>

class QObject;
class QWidget;

namespace tarvel {

// The path an action such as "copy" takes: from the widget with the
// keyboard focus up through its parents to its window, then to the window's
// controller and finally the application. The first object along it with a
// slot or invokable method of the action's name, taking the sender
// (name(QObject*)) or nothing (name()), performs it. Text fields thus copy
// their own selection, and the canvas window's controller copies the
// canvas's.
class ResponderChain final {
public:
    ResponderChain() = delete;

    // The controller that follows the window in the chain; held weakly.
    static void setWindowController(QWidget* window, QObject* controller);
    static QObject* windowController(const QWidget* window);

    // The next object of the chain, or null after the application.
    static QObject* nextResponder(const QObject* responder);

    // The first object of the chain from the responder that answers the
    // action, or null.
    static QObject* targetForAction(const QByteArray& action, QObject* firstResponder);
    // From the focus widget (else the active window); true when some object
    // performed it. A window that has no method of its own for
    // "performClose" or "performMiniaturize" closes or minimises itself.
    static bool sendAction(const QByteArray& action, QObject* sender, QObject* firstResponder = nullptr);
    static QObject* firstResponder();
    // For developers: the chain from the first responder, and the focus
    // chain of a window, as log lines with the tag.
    static void logResponderChain(const QString& tag);
    static void logKeyViewLoop(QWidget* window, const QString& tag);

    static bool respondsToAction(const QObject* object, const QByteArray& action);
};

} // namespace tarvel
