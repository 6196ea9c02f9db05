/*
 * Keeps a HotKeyService's registrations in step with a list of shortcuts and carries each press
 * back to the listeners. setShortcuts() compares the new list with the old one and registers or
 * unregisters by shortcutID. The service returns that id through the press handler to
 * _handleHotKeyID(), which finds the shortcut and asks the listeners. The two maps are filled and
 * emptied together, so a shortcut the service refused appears in neither.
 */
#include "system/ShortcutManager.h"

#include "platform/NullHotKeyService.h"

#include <algorithm>
#include <atomic>

namespace tarvel {

namespace {

struct ModifierPair {
    quint64 flag;
    quint32 hotKeyBit;
};

// Flags without a row here add nothing to the mask: Shift, Command and Caps Lock together give
// ShiftKey | CommandKey.
constexpr ModifierPair ModifierPairs[] = {
    { Shortcut::ShiftKeyMask, HotKeyService::ShiftKey },
    { Shortcut::ControlKeyMask, HotKeyService::ControlKey },
    { Shortcut::OptionKeyMask, HotKeyService::OptionKey },
    { Shortcut::CommandKeyMask, HotKeyService::CommandKey },
};

// Lets hasSharedInstance() answer without touching the function-local static, which would
// otherwise be constructed by the question.
std::atomic<bool> sharedInstanceMade { false };

// Lists are values here; the one given last counts as given again when the
// new one still shares its elements with it, as an unchanged copy does.
bool isSameList(const QList<Shortcut>& left, const QList<Shortcut>& right)
{
    // Comparing the data pointers costs the same for a list of any length. An equal list built
    // separately counts as different, but then the full pass finds every element present and
    // registers nothing.
    return left.size() == right.size() && left.constData() == right.constData();
}

bool holdsShortcutID(const QList<Shortcut>& shortcuts, quint64 shortcutID)
{
    return std::any_of(shortcuts.begin(), shortcuts.end(),
        [&](const Shortcut& shortcut) { return shortcut.shortcutID() == shortcutID; });
}

} // namespace

ShortcutManager& ShortcutManager::sharedInstance()
{
    static ShortcutManager manager(HotKeyService::sharedInstance());
    sharedInstanceMade.store(true);
    return manager;
}

bool ShortcutManager::hasSharedInstance()
{
    return sharedInstanceMade.load();
}

// A null service is replaced, so m_service is never null and the other methods use it unchecked.
ShortcutManager::ShortcutManager(std::shared_ptr<HotKeyService> service)
    : m_service(service ? std::move(service) : std::make_shared<NullHotKeyService>(QString()))
{
    // The handler captures this while the service is shared and may outlive the manager, so the
    // destructor has to take it away again.
    m_service->setPressHandler([this](quint32 identifier) { return _handleHotKeyID(identifier); });
}

ShortcutManager::~ShortcutManager()
{
    for (const Shortcut& shortcut : std::as_const(m_shortcuts))
        _unregisterShortcut(shortcut);
    m_service->setPressHandler({});
}

quint32 ShortcutManager::hotKeyModifierMask(quint64 modifierFlags)
{
    quint32 mask = 0;
    for (const ModifierPair& pair : ModifierPairs) {
        if (modifierFlags & pair.flag)
            mask |= pair.hotKeyBit;
    }
    return mask;
}

void ShortcutManager::setShortcuts(const QList<Shortcut>& shortcuts)
{
    if (isSameList(shortcuts, m_shortcuts))
        return;
    // Registering first is safe: distinct shortcuts have distinct ids.
    for (const Shortcut& shortcut : shortcuts) {
        if (!m_shortcuts.contains(shortcut))
            _registerShortcut(shortcut);
    }
    for (const Shortcut& shortcut : std::as_const(m_shortcuts)) {
        // Shortcuts that differ only in flags without meaning here (Caps
        // Lock, Function) share an id; the registration just made for the
        // new one must survive the old one's leaving.
        if (!shortcuts.contains(shortcut) && !holdsShortcutID(shortcuts, shortcut.shortcutID()))
            _unregisterShortcut(shortcut);
    }
    // Assigned last, because both loops need the old list. The copy shares its elements with the
    // caller's list, which is what isSameList() looks for next time.
    m_shortcuts = shortcuts;
}

void ShortcutManager::addListener(ShortcutListener* listener)
{
    // A dead link reads null, so a new listener at the address of a destroyed one is not mistaken
    // for it and is added.
    if (!listener || isListening(listener))
        return;
    std::erase_if(m_listeners, [](const ListenerLink& link) { return !link.get(); });
    m_listeners.push_back({ listener, listener->m_lifetime });
}

void ShortcutManager::removeListener(ShortcutListener* listener)
{
    std::erase_if(m_listeners,
        [&](const ListenerLink& link) { return !link.get() || link.get() == listener; });
}

QList<ShortcutListener*> ShortcutManager::listeners() const
{
    QList<ShortcutListener*> alive;
    for (const ListenerLink& link : m_listeners) {
        if (ShortcutListener* listener = link.get())
            alive.append(listener);
    }
    return alive;
}

bool ShortcutManager::isListening(const ShortcutListener* listener) const
{
    // A null argument would match a dead link, so callers rule out null first.
    return std::any_of(m_listeners.begin(), m_listeners.end(),
        [&](const ListenerLink& link) { return link.get() == listener; });
}

void ShortcutManager::suspend()
{
    m_service->suspend();
}

void ShortcutManager::resume()
{
    m_service->resume();
}

bool ShortcutManager::isSuspended() const
{
    return m_service->isSuspended();
}

void ShortcutManager::_registerShortcut(const Shortcut& shortcut)
{
    const quint64 shortcutID = shortcut.shortcutID();
    // Frees the id before it is used again. A shortcut listed twice, or one sharing its id with an
    // old one, thus ends with a single registration and no lost reference.
    _unregisterShortcutIDAsNumber(shortcutID);
    // The service gets the id as 32 bits and _handleHotKeyID() widens it again for the lookup, so
    // an id must fit in 32 bits to be found.
    const HotKeyReference reference = m_service->registerHotKey(shortcut.keyCode(),
        hotKeyModifierMask(shortcut.modifierFlags()), quint32(shortcutID));
    if (!reference)
        return;
    m_shortcutIDToRefMap.insert(shortcutID, reference);
    m_shortcutIDToShortcutMap.insert(shortcutID, shortcut);
}

void ShortcutManager::_unregisterShortcut(const Shortcut& shortcut)
{
    _unregisterShortcutIDAsNumber(shortcut.shortcutID());
}

void ShortcutManager::_unregisterShortcutIDAsNumber(quint64 shortcutID)
{
    // An id that was refused or never registered has no entry, and the whole call then changes
    // nothing.
    if (const auto found = m_shortcutIDToRefMap.constFind(shortcutID); found != m_shortcutIDToRefMap.constEnd() && *found)
        m_service->unregisterHotKey(*found);
    m_shortcutIDToRefMap.remove(shortcutID);
    m_shortcutIDToShortcutMap.remove(shortcutID);
}

bool ShortcutManager::_handleHotKeyID(quint32 identifier)
{
    const auto found = m_shortcutIDToShortcutMap.constFind(quint64(identifier));
    if (found == m_shortcutIDToShortcutMap.constEnd())
        return false;
    // Listeners may change the registrations and the listeners while they
    // are asked, so the walk goes over copies; one removed meanwhile is
    // skipped.
    const Shortcut shortcut = *found;
    const std::vector<ListenerLink> links = m_listeners;
    for (const ListenerLink& link : links) {
        ShortcutListener* listener = link.get();
        // The link tells whether the listener still exists, isListening() whether it was removed
        // during the walk. One added during the walk is first asked at the next press.
        if (!listener || !isListening(listener))
            continue;
        if (listener->performShortcut(shortcut))
            return true;
    }
    return false;
}

} // namespace tarvel
