#pragma once

#include "platform/KeyboardLayout.h"

namespace tarvel {

// The US layout as a fixed table, for tests and for machines without X.
class USKeyboardLayout final : public KeyboardLayout {
public:
    QString stringForKeyCode(quint16 keyCode) const override;
};

} // namespace tarvel
