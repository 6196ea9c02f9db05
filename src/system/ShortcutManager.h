#pragma once

#include "platform/HotKeyService.h"
#include "settings/Shortcut.h"
#include "system/ShortcutListener.h"

#include <QHash>
#include <QList>

#include <memory>
#include <vector>

namespace tarvel {

// Registers shortcuts as system-wide hot keys and hands each press of one to
// the listeners, in the order they were added, until one acts on it. Main
// thread only.
class ShortcutManager final {
public:
    // The process's manager, made on the first call over
    // HotKeyService::sharedInstance(); it lives until the process ends.
    static ShortcutManager& sharedInstance();
    // Whether sharedInstance() has made the manager; never makes it.
    static bool hasSharedInstance();

    // A manager over the given service, whose press handler it takes over
    // until it is destroyed; one manager per service at a time.
    explicit ShortcutManager(std::shared_ptr<HotKeyService> service);
    // Unregisters every shortcut of shortcuts().
    ~ShortcutManager();
    ShortcutManager(const ShortcutManager&) = delete;
    ShortcutManager& operator=(const ShortcutManager&) = delete;

    // Registers the shortcuts new to the list, then unregisters those it no
    // longer holds; shortcuts in both keep their registration. Giving the
    // list last given again (the same list or a copy of it, which shares its
    // elements) does nothing at all. A shortcut the platform refuses stays
    // unregistered without a message, and is not tried again while it stays
    // in the list. A shortcut that takes the place of one with the same
    // shortcutID (they differ only in flags without meaning here) keeps the
    // registration made for it.
    void setShortcuts(const QList<Shortcut>& shortcuts);
    // The list last given; empty at first.
    const QList<Shortcut>& shortcuts() const { return m_shortcuts; }

    // Adding a listener already present changes nothing.
    void addListener(ShortcutListener* listener);
    void removeListener(ShortcutListener* listener);
    // The listeners still alive, in the order they are asked.
    QList<ShortcutListener*> listeners() const;

    // The live registrations by shortcutID; the two maps always have the
    // same keys.
    const QHash<quint64, HotKeyReference>& shortcutIDToRefMap() const { return m_shortcutIDToRefMap; }
    const QHash<quint64, Shortcut>& shortcutIDToShortcutMap() const { return m_shortcutIDToShortcutMap; }

    // Lets the registered keys reach the focused application for a while,
    // for example while the user records a new shortcut.
    void suspend();
    void resume();
    bool isSuspended() const;

    // The hot-key modifier mask of a shortcut's modifier flags; flags other
    // than Shift, Control, Option and Command (Caps Lock, Function) drop out.
    static quint32 hotKeyModifierMask(quint64 modifierFlags);

private:
    void _registerShortcut(const Shortcut& shortcut);
    void _unregisterShortcut(const Shortcut& shortcut);
    void _unregisterShortcutIDAsNumber(quint64 shortcutID);
    bool _handleHotKeyID(quint32 identifier);

    // A listener as the manager holds it: reads null once the listener is gone.
    struct ListenerLink {
        ShortcutListener* listener = nullptr;
        std::weak_ptr<const char> lifetime;
        ShortcutListener* get() const { return lifetime.expired() ? nullptr : listener; }
    };

    bool isListening(const ShortcutListener* listener) const;

    std::shared_ptr<HotKeyService> m_service;
    QList<Shortcut> m_shortcuts;
    std::vector<ListenerLink> m_listeners;
    QHash<quint64, HotKeyReference> m_shortcutIDToRefMap;
    QHash<quint64, Shortcut> m_shortcutIDToShortcutMap;
};

} // namespace tarvel
