#pragma once

#include "platform/KeyboardLayout.h"

#include <memory>

struct xcb_connection_t;

namespace tarvel {

// The layout of the X server's core keyboard, read through xkbcommon on
// Qt's X connection. Each lookup uses the active layout group of the moment.
class X11KeyboardLayout final : public KeyboardLayout {
public:
    // Null when the application does not run on the xcb platform or the
    // server's keymap cannot be read.
    static std::unique_ptr<X11KeyboardLayout> create();
    // The same over another connection, which must outlive the layout.
    static std::unique_ptr<X11KeyboardLayout> createWithConnection(xcb_connection_t* connection);
    ~X11KeyboardLayout() override;

    QString stringForKeyCode(quint16 keyCode) const override;

private:
    struct Keymap;
    explicit X11KeyboardLayout(std::unique_ptr<Keymap> keymap);

    std::unique_ptr<Keymap> m_keymap;
};

} // namespace tarvel
