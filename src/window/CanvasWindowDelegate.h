#pragma once

#include "canvasview/WeakLink.h"

class QObject;

namespace tarvel {

class CanvasWindow;

// Told by the canvas window of the close and cancel requests before the
// window acts on them itself. Both are optional: the defaults answer false,
// which leaves the request to the window.
class CanvasWindowDelegate : public WeakLinkTarget {
public:
    // Command-W (Ctrl+W) or the close button. True: handled, nothing more
    // happens.
    virtual bool windowPerformClose(CanvasWindow* window, QObject* sender)
    {
        (void)window;
        (void)sender;
        return false;
    }
    // Escape. True: handled.
    virtual bool windowCancelOperation(CanvasWindow* window, QObject* sender)
    {
        (void)window;
        (void)sender;
        return false;
    }

protected:
    ~CanvasWindowDelegate() = default;
};

} // namespace tarvel
