/*
 * Turns key combinations into passive grabs on the X server's root windows and calls the press
 * handler with the identifier of the combination that was pressed. registerHotKey() translates key
 * and modifiers, rules out an overlap with its own registrations and has grab() ask the server for
 * every lock-key variant; ungrab() gives the same variants back. Events come in through Qt's
 * native event filter or straight to handleEvent(), which finds the matching registration and
 * consults m_keyStates to tell a new press from an automatic repeat. Suspending lets go of the
 * keys but keeps the registrations, so that resuming can grab them again.
 */
#include "platform/X11HotKeyService.h"

#include "platform/KeyCodeTable.h"
#include "platform/X11Connection.h"

#include <QCoreApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>

namespace tarvel {

namespace {

// One hot-key modifier bit beside the X modifier bit that stands for it in grabs and in an event's
// state.
struct ModifierPair {
    quint32 hotKeyBit;
    quint16 xBit;
};

// Command with Shift, for example, becomes XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT, that is 0x04
// | 0x01 = 0x05. Bits of a mask that have no row here are dropped without an error.
constexpr ModifierPair ModifierPairs[] = {
    { HotKeyService::ShiftKey, XCB_MOD_MASK_SHIFT },
    { HotKeyService::CommandKey, XCB_MOD_MASK_CONTROL },
    { HotKeyService::OptionKey, XCB_MOD_MASK_1 },
    { HotKeyService::ControlKey, XCB_MOD_MASK_4 },
};

// Shift, Lock, Control and Mod1 to Mod5; pointer buttons and the keyboard
// group also travel in an event's state but take no part in key grabs.
constexpr quint16 KeyModifierBits = 0xFF;

struct KeySymbolsDeleter {
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};

// A server may have several screens, each with its own root window, and a grab on one root says
// nothing about the others. The list is read once, in the constructor, from the setup data that
// xcb already holds.
std::vector<xcb_window_t> rootWindows(xcb_connection_t* connection)
{
    std::vector<xcb_window_t> roots;
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem; xcb_screen_next(&screens))
        roots.push_back(screens.data->root);
    return roots;
}

// Once a key is let go, another application may grab it at once: the
// server has handled the ungrabs by the time the caller goes on.
void waitUntilDone(xcb_connection_t* connection, const std::vector<xcb_void_cookie_t>& requests)
{
    // Checking a request waits for the server's answer; an error, if there is one, is freed and
    // otherwise ignored.
    for (const xcb_void_cookie_t& request : requests)
        X11ReplyPointer<xcb_generic_error_t>(xcb_request_check(connection, request));
}

} // namespace

std::unique_ptr<X11HotKeyService> X11HotKeyService::create()
{
    xcb_connection_t* connection = qtX11Connection();
    // A connection that broke still has a pointer, so the error state is asked for as well as
    // null. The application object is needed for installing the event filter.
    if (!connection || xcb_connection_has_error(connection) || !QCoreApplication::instance())
        return nullptr;
    std::unique_ptr<X11HotKeyService> service(new X11HotKeyService(connection, true));
    QCoreApplication::instance()->installNativeEventFilter(service.get());
    return service;
}

std::unique_ptr<X11HotKeyService> X11HotKeyService::createWithConnection(xcb_connection_t* connection)
{
    if (!connection || xcb_connection_has_error(connection))
        return nullptr;
    return std::unique_ptr<X11HotKeyService>(new X11HotKeyService(connection, false));
}

X11HotKeyService::X11HotKeyService(xcb_connection_t* connection, bool followsQtConnection)
    : m_connection(connection)
    , m_followsQtConnection(followsQtConnection)
    , m_roots(rootWindows(connection))
{
}

X11HotKeyService::~X11HotKeyService()
{
    // The filter goes first, so that Qt cannot call into a service that is being taken apart.
    // Without an application object there is nothing left to remove it from.
    if (m_followsQtConnection && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    for (Registration& registration : m_registrations)
        ungrab(registration);
}

// Asked anew before requests are sent, and null means that nothing may be sent: registering then
// fails, and ungrab() only updates its own flag.
xcb_connection_t* X11HotKeyService::connection() const
{
    // Qt closes its connection with the application object; a service that
    // outlives it must not touch the freed connection.
    if (m_followsQtConnection && qtX11Connection() != m_connection)
        return nullptr;
    if (xcb_connection_has_error(m_connection))
        return nullptr;
    return m_connection;
}

bool X11HotKeyService::isRootWindow(quint32 window) const
{
    return std::find(m_roots.begin(), m_roots.end(), window) != m_roots.end();
}

quint16 X11HotKeyService::xModifiersForMask(quint32 modifierMask)
{
    quint16 modifiers = 0;
    for (const ModifierPair& pair : ModifierPairs) {
        if (modifierMask & pair.hotKeyBit)
            modifiers |= pair.xBit;
    }
    return modifiers;
}

// With two keycodes per modifier, places 0 and 1 belong to Shift, 2 and 3 to Lock, and so on. A
// Num Lock keycode found at index 8 gives modifier 8 / 2 = 4, so the result is 1 << 4 = 0x10,
// which is Mod2.
quint16 X11HotKeyService::modifierBitsOfKeycodes(const QList<quint8>& modifierMap, int keycodesPerModifier,
    const QList<quint8>& keycodes)
{
    if (keycodesPerModifier <= 0)
        return 0;
    quint16 bits = 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int place = 0; place < keycodesPerModifier; ++place) {
            const qsizetype index = qsizetype(modifier) * keycodesPerModifier + place;
            // A map shorter than eight full rows ends the search with what was found so far.
            if (index >= modifierMap.size())
                return bits;
            const quint8 keycode = modifierMap.at(index);
            // Unused places hold 0, so a 0 in the keycode list must not match them.
            if (keycode != 0 && keycodes.contains(keycode))
                bits |= quint16(1) << modifier;
        }
    }
    return bits;
}

// Which modifier Num Lock sets differs between keymaps (usually Mod2), so it
// is read from the server's modifier map each time keys are grabbed.
quint16 X11HotKeyService::numLockBits() const
{
    xcb_connection_t* connection = this->connection();
    if (!connection)
        return 0;
    const X11ReplyPointer<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    // With 0 as the answer only Caps Lock is covered: the grabbed combination then does not match
    // while a Num Lock modifier is on.
    if (!map)
        return 0;
    const std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter> symbols(xcb_key_symbols_alloc(connection));
    if (!symbols)
        return 0;
    const X11ReplyPointer<xcb_keycode_t> numLockKeycodes(xcb_key_symbols_get_keycode(symbols.get(), XKB_KEY_Num_Lock));
    if (!numLockKeycodes)
        return 0;

    QList<quint8> keycodes;
    // The list has no length of its own; it ends at the first XCB_NO_SYMBOL. Several keys may
    // carry Num Lock, and all of them are looked up in the map.
    for (const xcb_keycode_t* keycode = numLockKeycodes.get(); *keycode != XCB_NO_SYMBOL; ++keycode)
        keycodes.append(*keycode);
    const xcb_keycode_t* mapKeycodes = xcb_get_modifier_mapping_keycodes(map.get());
    const int length = xcb_get_modifier_mapping_keycodes_length(map.get());
    const QList<quint8> modifierMap(mapKeycodes, mapKeycodes + length);
    return modifierBitsOfKeycodes(modifierMap, map->keycodes_per_modifier, keycodes);
}

// For modifiers 0x04 and lock bits 0x12 the subsets run 0x12, 0x10, 0x02, 0, which gives 0x16,
// 0x14, 0x06 and 0x04. Two lock bits thus mean four grabs on each root window.
QList<quint16> X11HotKeyService::variantsOf(quint16 modifiers, quint16 lockBits)
{
    // Every subset of the lock bits, each beside the modifiers.
    QList<quint16> variants;
    // Subtracting one and masking steps to the next smaller subset. The test for 0 comes after the
    // append, so that the plain modifiers are included, and lock bits of 0 still give one variant.
    for (quint16 subset = lockBits;; subset = (subset - 1) & lockBits) {
        variants.append(modifiers | subset);
        if (subset == 0)
            break;
    }
    return variants;
}

// The server cannot tell two grabs of one client apart, so a combination
// that matches one already registered here cannot be registered again.
bool X11HotKeyService::overlapsRegistration(quint8 keycode, quint16 modifiers, quint16 lockBits) const
{
    // Whole variant lists are compared, not just the modifiers, because a lock bit of one
    // registration can be a wanted modifier of another. If Num Lock is Mod4, Control+Mod4 (0x44)
    // also appears among the variants of plain Control (0x04).
    const QList<quint16> variants = variantsOf(modifiers, lockBits);
    for (const Registration& registration : m_registrations) {
        if (registration.keycode != keycode)
            continue;
        for (quint16 variant : variantsOf(registration.modifiers, registration.lockBits)) {
            if (variants.contains(variant))
                return true;
        }
    }
    return false;
}

// All or nothing: either every variant on every root window is held and the registration is marked
// as grabbed, or the ones obtained are given back and false is returned.
bool X11HotKeyService::grab(Registration& registration)
{
    xcb_connection_t* connection = this->connection();
    if (!connection)
        return false;
    struct Grab {
        xcb_window_t root;
        quint16 modifiers;
        xcb_void_cookie_t cookie;
    };
    // All requests go out before the first answer is awaited, which spares a round trip per
    // variant. The list must be complete before the next loop, since that one keeps pointers to
    // its elements.
    std::vector<Grab> grabs;
    for (xcb_window_t root : m_roots) {
        for (quint16 modifiers : variantsOf(registration.modifiers, registration.lockBits)) {
            // Not owner events: the press comes to the root window even when
            // one of our own windows has the focus.
            grabs.push_back({ root, modifiers,
                xcb_grab_key_checked(connection, 0, root, modifiers, registration.keycode,
                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC) });
        }
    }

    // BadAccess means another client holds the combination.
    std::vector<const Grab*> taken;
    bool refused = false;
    for (const Grab& grab : grabs) {
        if (const X11ReplyPointer<xcb_generic_error_t> error(xcb_request_check(connection, grab.cookie)); error)
            refused = true;
        else
            taken.push_back(&grab);
    }
    // Only the grabs that succeeded are undone.
    if (refused) {
        std::vector<xcb_void_cookie_t> ungrabs;
        for (const Grab* grab : taken)
            ungrabs.push_back(xcb_ungrab_key_checked(connection, registration.keycode, grab->root, grab->modifiers));
        waitUntilDone(connection, ungrabs);
        return false;
    }
    registration.grabbed = true;
    return true;
}

// Works out the variants from the stored lock bits, so these must stay unchanged while the
// registration is grabbed; otherwise some grabs would be left behind on the server. Does nothing
// for a registration that is not grabbed, so it may be called repeatedly.
void X11HotKeyService::ungrab(Registration& registration)
{
    if (!registration.grabbed)
        return;
    registration.grabbed = false;
    xcb_connection_t* connection = this->connection();
    if (!connection)
        return;
    std::vector<xcb_void_cookie_t> ungrabs;
    for (xcb_window_t root : m_roots) {
        for (quint16 modifiers : variantsOf(registration.modifiers, registration.lockBits))
            ungrabs.push_back(xcb_ungrab_key_checked(connection, registration.keycode, root, modifiers));
    }
    waitUntilDone(connection, ungrabs);
}

HotKeyReference X11HotKeyService::registerHotKey(quint16 keyCode, quint32 modifierMask, quint32 identifier)
{
    xcb_connection_t* connection = this->connection();
    if (!connection)
        return {};
    const quint32 keycode = KeyCodeTable::xKeycodeForKeyCode(keyCode);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Checked while still 32 bits wide: a value above 255 would otherwise wrap into a valid
    // keycode in the conversion to quint8. The setup gives the range of keycodes the server uses.
    if (keycode == 0 || keycode < setup->min_keycode || keycode > setup->max_keycode)
        return {};

    Registration registration;
    registration.identifier = identifier;
    registration.keycode = quint8(keycode);
    registration.modifiers = xModifiersForMask(modifierMask);
    // A lock bit that is also one of the wanted modifiers (Num Lock mapped to
    // Mod4, say) must stay part of the combination.
    registration.lockBits = quint16(XCB_MOD_MASK_LOCK | numLockBits()) & ~registration.modifiers;
    if (overlapsRegistration(registration.keycode, registration.modifiers, registration.lockBits))
        return {};
    // Even while suspended the grab is tried, so that a combination another
    // client holds fails now rather than silently on resuming.
    if (!grab(registration))
        return {};
    if (m_suspended)
        ungrab(registration);

    // Counts up from 1 and only after success, so a reference is not given out again once its hot
    // key is gone.
    registration.reference = ++m_lastReference;
    m_registrations.push_back(registration);
    return HotKeyReference(registration.reference);
}

void X11HotKeyService::unregisterHotKey(HotKeyReference reference)
{
    if (!reference)
        return;
    const auto found = std::find_if(m_registrations.begin(), m_registrations.end(),
        [&](const Registration& registration) { return registration.reference == reference.value(); });
    if (found == m_registrations.end())
        return;
    ungrab(*found);
    // Copied because erasing invalidates the iterator.
    const quint8 keycode = found->keycode;
    m_registrations.erase(found);
    // The held state belongs to the key, not to the combination, so it stays while another
    // registration uses the same key. Dropping it early would make the next automatic repeat look
    // like a new press.
    const bool keycodeStillUsed = std::any_of(m_registrations.begin(), m_registrations.end(),
        [&](const Registration& registration) { return registration.keycode == keycode; });
    if (!keycodeStillUsed)
        std::erase_if(m_keyStates, [&](const KeyState& state) { return state.keycode == keycode; });
}

void X11HotKeyService::setPressHandler(PressHandler handler)
{
    m_pressHandler = std::move(handler);
}

// The key states are cleared because releases are no longer recorded once the grabs are gone. A
// state left at held would swallow the first real press after resume().
void X11HotKeyService::suspend()
{
    if (m_suspended)
        return;
    m_suspended = true;
    for (Registration& registration : m_registrations)
        ungrab(registration);
    m_keyStates.clear();
}

void X11HotKeyService::resume()
{
    if (!m_suspended)
        return;
    m_suspended = false;
    // Num Lock may have moved to another modifier in the meantime, so the lock bits are worked out
    // again. This is done before grabbing, as ungrab() later relies on them.
    const quint16 numLock = numLockBits();
    for (Registration& registration : m_registrations) {
        registration.lockBits = quint16(XCB_MOD_MASK_LOCK | numLock) & ~registration.modifiers;
        // A registration refused here stays in the list with grabbed still false, and
        // registrationForPress() passes over it. The next suspend and resume tries it again.
        grab(registration);
    }
}

// Finds the key's state or adds an empty one. The reference holds only until m_keyStates next
// grows or shrinks, so it must not be kept across a call of the press handler.
X11HotKeyService::KeyState& X11HotKeyService::keyState(quint8 keycode)
{
    const auto found = std::find_if(m_keyStates.begin(), m_keyStates.end(),
        [&](const KeyState& state) { return state.keycode == keycode; });
    if (found != m_keyStates.end())
        return *found;
    KeyState state;
    state.keycode = keycode;
    m_keyStates.push_back(state);
    return m_keyStates.back();
}

// Lock bits are taken out of the event's state and the rest must match exactly. With lock bits
// 0x12, a state of 0x16 leaves 0x04 and matches Control, whereas 0x17 leaves 0x05, with Shift
// added, and does not.
const X11HotKeyService::Registration* X11HotKeyService::registrationForPress(quint8 keycode, quint16 state) const
{
    const quint16 modifiers = state & KeyModifierBits;
    for (const Registration& registration : m_registrations) {
        if (registration.grabbed && registration.keycode == keycode
            && (modifiers & ~registration.lockBits) == registration.modifiers)
            return &registration;
    }
    return nullptr;
}

bool X11HotKeyService::handleEvent(const xcb_generic_event_t* event)
{
    if (!event)
        return false;
    // The top bit marks events that came through SendEvent; without it the type can be compared.
    const quint8 type = event->response_type & 0x7F;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Presses and releases have the same layout in xcb, so one cast serves both.
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (!isRootWindow(key->event))
        return false;

    if (type == XCB_KEY_RELEASE) {
        // Matched by the key alone: the modifiers often go up first.
        const bool grabbedKey = std::any_of(m_registrations.begin(), m_registrations.end(),
            [&](const Registration& registration) { return registration.grabbed && registration.keycode == key->detail; });
        if (!grabbedKey)
            return false;
        KeyState& state = keyState(key->detail);
        state.held = false;
        state.released = true;
        state.releaseTime = key->time;
        return true;
    }

    const Registration* registration = registrationForPress(key->detail, key->state);
    if (!registration)
        return false;
    KeyState& state = keyState(key->detail);
    // After a release at time 5000, a press also at 5000 is a repeat, while one at 5080 is new.
    // With detectable auto-repeat no release comes between, and held is still true. The released
    // flag keeps the initial releaseTime of 0 from counting as a real release.
    const bool repeat = state.held || (state.released && state.releaseTime == key->time);
    state.held = true;
    // A repeat is still reported as used up, so that it does not travel on as an ordinary key
    // press.
    if (repeat || !m_pressHandler)
        return true;
    // The handler may register or unregister keys, so it gets copies.
    const quint32 identifier = registration->identifier;
    const PressHandler handler = m_pressHandler;
    handler(identifier);
    return true;
}

bool X11HotKeyService::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    return handleEvent(static_cast<const xcb_generic_event_t*>(message));
}

} // namespace tarvel
