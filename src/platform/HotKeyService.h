#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace tarvel {

// The handle of one live hot-key registration. The null handle stands for
// none, as a failed registration answers.
class HotKeyReference final {
public:
    constexpr HotKeyReference() = default;
    constexpr explicit HotKeyReference(quint64 value)
        : m_value(value)
    {
    }

    constexpr quint64 value() const { return m_value; }
    constexpr bool isNull() const { return m_value == 0; }
    constexpr explicit operator bool() const { return !isNull(); }
    friend constexpr bool operator==(HotKeyReference, HotKeyReference) = default;

private:
    quint64 m_value = 0;
};

// System-wide hot keys: a key with a set of modifiers, registered under a
// numeric identifier, reported on the main thread whenever it is pressed,
// whichever application is in front.
class HotKeyService {
public:
    // Bits of the hot-key modifier mask.
    static constexpr quint32 CommandKey = 0x0100;
    static constexpr quint32 ShiftKey = 0x0200;
    static constexpr quint32 OptionKey = 0x0800;
    static constexpr quint32 ControlKey = 0x1000;

    // Told the identifier of each press; answers whether anyone acted on it.
    // The press is swallowed either way.
    using PressHandler = std::function<bool(quint32 identifier)>;

    virtual ~HotKeyService() = default;

    // The service of the platform Qt runs on: X11 key grabs on xcb, else one
    // that registers nothing. Chosen on first use after the application
    // object exists; until then the answer is a service that registers nothing.
    static std::shared_ptr<HotKeyService> sharedInstance();
    // Replaces what sharedInstance() answers; null returns to the chosen one.
    static void setSharedInstanceForTesting(std::shared_ptr<HotKeyService> service);

    // Registers the key (a virtual key code, see KeyCodeTable) with exactly
    // the modifiers of the mask; other mask bits are ignored. The null
    // reference when the platform refuses, for example because another
    // application holds the same combination; nothing is reported then.
    virtual HotKeyReference registerHotKey(quint16 keyCode, quint32 modifierMask, quint32 identifier) = 0;
    // Ends a registration; an unknown or null reference changes nothing.
    virtual void unregisterHotKey(HotKeyReference reference) = 0;

    // The one handler of presses; a new one replaces the old, an empty one
    // lets presses go unanswered.
    virtual void setPressHandler(PressHandler handler) = 0;

    // While suspended the registrations stay but the keys reach whichever
    // application has the focus, as if nothing were registered (for example
    // while the user records a new shortcut). Resuming takes the keys back;
    // one that another application took in the meantime stays silent.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual bool isSuspended() const = 0;

protected:
    HotKeyService() = default;
    HotKeyService(const HotKeyService&) = delete;
    HotKeyService& operator=(const HotKeyService&) = delete;
};

} // namespace tarvel
