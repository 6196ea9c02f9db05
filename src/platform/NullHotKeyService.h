#pragma once

#include "platform/HotKeyService.h"

#include <QString>

namespace tarvel {

// Hot keys where the window system offers no way to take keys from other
// applications (Wayland desktops, the offscreen platform): every
// registration fails, and the first one says why in the log.
class NullHotKeyService final : public HotKeyService {
public:
    // The platform's name goes into the log line.
    explicit NullHotKeyService(QString platformName);

    HotKeyReference registerHotKey(quint16 keyCode, quint32 modifierMask, quint32 identifier) override;
    void unregisterHotKey(HotKeyReference reference) override;
    void setPressHandler(PressHandler handler) override;
    void suspend() override;
    void resume() override;
    bool isSuspended() const override { return m_suspended; }

private:
    QString m_platformName;
    bool m_didLog = false;
    bool m_suspended = false;
};

} // namespace tarvel
