/*
 * Finds the text a key shows under the active keyboard layout, by asking the X server for its
 * keymap and letting xkbcommon translate the key. createWithConnection() prepares the XKB
 * extension, the keyboard's device id and an xkbcommon context once; stringForKeyCode() then
 * fetches keymap and layout group afresh and evaluates the key in a clean state of its own. Dead
 * keys are answered from a table, and control characters count as no text. An empty string stands
 * for failure as well as for a key without text.
 */
#include "platform/X11KeyboardLayout.h"

#include "platform/KeyCodeTable.h"
#include "platform/X11Connection.h"

#include <QList>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <array>

namespace tarvel {

namespace {

struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct StateDeleter {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
using ContextHandle = std::unique_ptr<xkb_context, ContextDeleter>;
using KeymapHandle = std::unique_ptr<xkb_keymap, KeymapDeleter>;
using StateHandle = std::unique_ptr<xkb_state, StateDeleter>;

// Dead keys print their accent on the key cap; xkbcommon gives them no text.
struct DeadKey {
    xkb_keysym_t keysym;
    char16_t character;
};

constexpr DeadKey DeadKeys[] = {
    { XKB_KEY_dead_grave, u'`' },
    { XKB_KEY_dead_acute, u'\u00B4' },
    { XKB_KEY_dead_circumflex, u'^' },
    { XKB_KEY_dead_tilde, u'~' },
    { XKB_KEY_dead_macron, u'\u00AF' },
    { XKB_KEY_dead_breve, u'\u02D8' },
    { XKB_KEY_dead_abovedot, u'\u02D9' },
    { XKB_KEY_dead_diaeresis, u'\u00A8' },
    { XKB_KEY_dead_abovering, u'\u02DA' },
    { XKB_KEY_dead_doubleacute, u'\u02DD' },
    { XKB_KEY_dead_caron, u'\u02C7' },
    { XKB_KEY_dead_cedilla, u'\u00B8' },
    { XKB_KEY_dead_ogonek, u'\u02DB' },
};

// An empty result means that the keysym is not in the table, and the caller goes on to ask
// xkbcommon.
QString deadKeyText(xkb_keysym_t keysym)
{
    for (const DeadKey& deadKey : DeadKeys) {
        if (deadKey.keysym == keysym)
            return QString(QChar(deadKey.character));
    }
    return {};
}

// Judges by the first code point alone and turns away the control ranges: U+0009 from a tab key is
// refused, U+00E9 passes. Converting to UCS-4 first keeps a surrogate pair together as one
// character.
bool isPrintable(const QString& text)
{
    if (text.isEmpty())
        return false;
    const char32_t first = text.toUcs4().value(0);
    return first >= 0x20 && first != 0x7F && !(first >= 0x80 && first < 0xA0);
}

} // namespace

// What stays the same between lookups. The context is owned; the connection is borrowed and must
// outlive this object.
struct X11KeyboardLayout::Keymap {
    ContextHandle context;
    xcb_connection_t* connection = nullptr;
    int32_t deviceId = -1;
};

std::unique_ptr<X11KeyboardLayout> X11KeyboardLayout::create()
{
    return createWithConnection(qtX11Connection());
}

std::unique_ptr<X11KeyboardLayout> X11KeyboardLayout::createWithConnection(xcb_connection_t* connection)
{
    if (!connection || xcb_connection_has_error(connection))
        return nullptr;
    // The extension has to be set up on the connection before the xkb_x11 calls below can be used
    // on it. The four null pointers are results that are not needed here.
    const int ready = xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
        XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS,
        nullptr, nullptr, nullptr, nullptr);
    if (!ready)
        return nullptr;
    const int32_t deviceId = xkb_x11_get_core_keyboard_device_id(connection);
    if (deviceId < 0)
        return nullptr;
    ContextHandle context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context)
        return nullptr;
    auto keymap = std::make_unique<Keymap>();
    keymap->context = std::move(context);
    keymap->connection = connection;
    keymap->deviceId = deviceId;
    return std::unique_ptr<X11KeyboardLayout>(new X11KeyboardLayout(std::move(keymap)));
}

X11KeyboardLayout::X11KeyboardLayout(std::unique_ptr<Keymap> keymap)
    : m_keymap(std::move(keymap))
{
}

// Defined here because the header only declares Keymap, and unique_ptr needs the complete type to
// delete it.
X11KeyboardLayout::~X11KeyboardLayout() = default;

QString X11KeyboardLayout::stringForKeyCode(quint16 keyCode) const
{
    const xkb_keycode_t xKeycode = KeyCodeTable::xKeycodeForKeyCode(keyCode);
    if (xKeycode == 0)
        return {};

    // The keymap and the active group are read at every lookup: lookups are
    // rare (drawing a shortcut) and the user may switch layouts at any time.
    KeymapHandle keymap(xkb_x11_keymap_new_from_device(m_keymap->context.get(), m_keymap->connection,
        m_keymap->deviceId, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return {};
    // This state mirrors the real keyboard and serves only to learn the active group. Held or
    // locked modifiers in it would change the text: with Shift down, a key for "a" would give "A".
    StateHandle deviceState(xkb_x11_state_new_from_device(keymap.get(), m_keymap->connection, m_keymap->deviceId));
    if (!deviceState)
        return {};
    const xkb_layout_index_t layout = xkb_state_serialize_layout(deviceState.get(), XKB_STATE_LAYOUT_EFFECTIVE);

    // No modifiers, whatever is held or locked now; keypad keys as labelled,
    // that is with Num Lock on.
    StateHandle state(xkb_state_new(keymap.get()));
    if (!state)
        return {};
    xkb_mod_mask_t locked = 0;
    const xkb_mod_index_t numLock = xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_NUM);
    // A keymap without a Num Lock modifier gives XKB_MOD_INVALID, which must not be used as a
    // shift count.
    if (KeyCodeTable::isKeypadKey(keyCode) && numLock != XKB_MOD_INVALID)
        locked = xkb_mod_mask_t(1) << numLock;
    // The arguments are the depressed, latched and locked modifiers, then the three layout parts
    // in the same order. The effective group goes in as the locked layout, so it alone decides.
    xkb_state_update_mask(state.get(), 0, 0, locked, 0, 0, layout);

    const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state.get(), xKeycode);
    if (keysym == XKB_KEY_NoSymbol)
        return {};
    if (const QString accent = deadKeyText(keysym); !accent.isEmpty())
        return accent;

    std::array<char, 64> buffer {};
    const int length = xkb_state_key_get_utf8(state.get(), xKeycode, buffer.data(), buffer.size());
    // The returned length is what the whole text needs, without the closing zero, even if the
    // buffer was too small. A length of 64 or more therefore means that the text was cut off, and
    // it is dropped.
    if (length <= 0 || size_t(length) >= buffer.size())
        return {};
    const QString text = QString::fromUtf8(buffer.data(), length);
    return isPrintable(text) ? text : QString();
}

} // namespace tarvel
