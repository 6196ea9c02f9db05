#pragma once

#include <QByteArray>
#include <Qt>

class QKeyEvent;
class QObject;

namespace tarvel {

// The standard key combinations the application object routes itself (the
// commands of the command table that the responder chain carries), and the
// space bar's release it announces.
class KeyEquivalents final {
public:
    KeyEquivalents() = delete;

    // The name of the command whose key it is: "copy", "paste", "cut",
    // "undo", "selectAll", "performClose" and "performMiniaturize" for Ctrl
    // with c, v, x, z, a, w and m, "redo" for Ctrl+Shift+Z; null for any other
    // key or set of modifiers (Ctrl+Alt+C included), the character being the
    // key as typed with Shift only.
    static QByteArray actionForKey(char16_t character, Qt::KeyboardModifiers modifiers);
    static QByteArray actionForKeyEvent(const QKeyEvent* event);

    // Sends the press's action along the responder chain from the receiver;
    // true when some responder performed it (the press is then consumed).
    // Nothing is sent while a mouse button is down: a gesture in progress
    // takes the keys itself.
    static bool sendKeyEquivalent(const QKeyEvent* event, QObject* receiver, QObject* sender);

    // A release of the temporary hand's key (the space bar, in the command
    // table) that is not one of the window system's repeats of a held key.
    static bool isSpaceBarRelease(const QKeyEvent* event);
};

} // namespace tarvel
