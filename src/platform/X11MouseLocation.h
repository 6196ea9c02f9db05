#pragma once

#include "platform/MouseLocation.h"

#include <memory>

struct xcb_connection_t;

namespace tarvel {

// The X server's pointer, asked over Qt's X connection: X11 coordinates are
// device pixels, converted here into Qt's points without rounding. Each
// question is one round trip to the server, as QCursor::pos() is on X11.
class X11MouseLocation final : public MouseLocation {
public:
    // Null when the application does not run on the xcb platform.
    static std::unique_ptr<X11MouseLocation> create();

    QPointF globalLocation() const override;
    std::optional<QPointF> locationInWindow(const QWindow& window) const override;

private:
    X11MouseLocation(xcb_connection_t* connection, quint32 root);

    xcb_connection_t* m_connection;
    quint32 m_root;
};

} // namespace tarvel
