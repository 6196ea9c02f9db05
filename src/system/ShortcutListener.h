#pragma once

#include "canvasview/WeakLink.h"
#include "settings/Shortcut.h"

namespace tarvel {

// Told of each press of a registered global shortcut. The shortcut manager
// holds its listeners weakly: one that is destroyed simply drops out.
class ShortcutListener : public WeakLinkTarget {
public:
    // True when the listener acted on the shortcut; later listeners are then
    // not asked.
    virtual bool performShortcut(const Shortcut& shortcut) = 0;

protected:
    ShortcutListener() = default;
    ShortcutListener(const ShortcutListener&) = default;
    ShortcutListener& operator=(const ShortcutListener&) = default;
    ~ShortcutListener() = default;
};

} // namespace tarvel
