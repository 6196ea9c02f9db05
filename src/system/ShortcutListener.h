#pragma once

#include "settings/Shortcut.h"

#include <memory>

namespace tarvel {

// Told of each press of a registered global shortcut. The shortcut manager
// holds its listeners weakly: one that is destroyed simply drops out.
class ShortcutListener {
public:
    // True when the listener acted on the shortcut; later listeners are then
    // not asked.
    virtual bool performShortcut(const Shortcut& shortcut) = 0;

protected:
    ShortcutListener() = default;
    // A copy is a listener of its own, not added anywhere.
    ShortcutListener(const ShortcutListener&) { }
    ShortcutListener& operator=(const ShortcutListener&) { return *this; }
    ~ShortcutListener() = default;

private:
    friend class ShortcutManager;

    // Expires with the listener; the manager keeps only a weak copy.
    std::shared_ptr<const char> m_lifetime = std::make_shared<const char>('\0');
};

} // namespace tarvel
