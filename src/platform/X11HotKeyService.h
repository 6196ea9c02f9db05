#pragma once

#include "platform/HotKeyService.h"

#include <QAbstractNativeEventFilter>
#include <QList>

#include <xcb/xcb.h>

#include <memory>
#include <vector>

namespace tarvel {

// Hot keys as passive key grabs on every root window of the X server. Each
// registration grabs its key also with Caps Lock and Num Lock on, so that
// neither lock stops it. A combination that another client already grabbed
// is refused by the server, and the registration then fails.
//
// While a grabbed key is held the keyboard belongs to this client until the
// key goes up: another client's keyboard grab fails with AlreadyGrabbed
// meanwhile, and Qt deactivates the application if the key stays down for
// longer than a moment (focus returns on release). Holding the key does not
// fire again: the server's automatic repeats come either as a release and a
// press with the same time stamp, or (with detectable auto-repeat) as
// presses without releases, and both are recognised and swallowed.
class X11HotKeyService final : public HotKeyService, public QAbstractNativeEventFilter {
public:
    // On Qt's own connection, with presses taken from Qt's native event
    // stream on the main thread. Null when Qt does not run on xcb.
    static std::unique_ptr<X11HotKeyService> create();
    // On another connection, which must outlive the service; its owner hands
    // the connection's events to handleEvent().
    static std::unique_ptr<X11HotKeyService> createWithConnection(xcb_connection_t* connection);
    ~X11HotKeyService() override;

    HotKeyReference registerHotKey(quint16 keyCode, quint32 modifierMask, quint32 identifier) override;
    void unregisterHotKey(HotKeyReference reference) override;
    void setPressHandler(PressHandler handler) override;
    void suspend() override;
    void resume() override;
    bool isSuspended() const override { return m_suspended; }

    // Takes the key events of grabbed keys, telling the press handler of each
    // new press; answers whether the event was one of them (and so is used up).
    bool handleEvent(const xcb_generic_event_t* event);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The X modifier bits of a hot-key modifier mask: Shift is Shift, Command
    // is Control, Option is Mod1 and Control is Mod4 (the Super key).
    static quint16 xModifiersForMask(quint32 modifierMask);
    // The modifier bits to which any of the keycodes is mapped, given the
    // server's modifier map: keycodesPerModifier keycodes for each of Shift,
    // Lock, Control and Mod1 to Mod5 in turn, unused places holding 0.
    static quint16 modifierBitsOfKeycodes(const QList<quint8>& modifierMap, int keycodesPerModifier,
        const QList<quint8>& keycodes);

private:
    struct Registration {
        quint64 reference = 0;
        quint32 identifier = 0;
        quint8 keycode = 0;
        quint16 modifiers = 0;
        // The lock bits grabbed beside the modifiers: Lock and Num Lock's bit
        // as the server mapped it when the key was grabbed.
        quint16 lockBits = 0;
        bool grabbed = false;
    };
    struct KeyState {
        quint8 keycode = 0;
        bool held = false;
        bool released = false;
        quint32 releaseTime = 0;
    };

    X11HotKeyService(xcb_connection_t* connection, bool followsQtConnection);

    xcb_connection_t* connection() const;
    bool isRootWindow(quint32 window) const;
    quint16 numLockBits() const;
    static QList<quint16> variantsOf(quint16 modifiers, quint16 lockBits);
    bool overlapsRegistration(quint8 keycode, quint16 modifiers, quint16 lockBits) const;
    bool grab(Registration& registration);
    void ungrab(Registration& registration);
    KeyState& keyState(quint8 keycode);
    const Registration* registrationForPress(quint8 keycode, quint16 state) const;

    xcb_connection_t* m_connection = nullptr;
    bool m_followsQtConnection = false;
    std::vector<quint32> m_roots;
    std::vector<Registration> m_registrations;
    std::vector<KeyState> m_keyStates;
    PressHandler m_pressHandler;
    quint64 m_lastReference = 0;
    bool m_suspended = false;
};

} // namespace tarvel
