#pragma once

class QKeyEvent;

namespace tarvel {

class CanvasWindowController;

// The canvas window's keyboard. A pressed key runs the command the command
// table names for it; the temporary hand's key also has a release; the
// modifier keys go to the tools as changes of the held modifiers; Escape
// and Ctrl+W stay the window's own requests (cancel and close).
class CanvasWindowKeys final {
public:
    CanvasWindowKeys() = delete;

    // True when a command consumed the key.
    static bool keyDown(CanvasWindowController& controller, QKeyEvent* event);
    // True when the key was the temporary hand's.
    static bool keyUp(CanvasWindowController& controller, QKeyEvent* event);
    // A key press or release the window received; true when it was handled
    // here and must not reach the window.
    static bool windowKeyEvent(CanvasWindowController& controller, QKeyEvent* event);
};

} // namespace tarvel
