#pragma once

#include "platform/MouseLocation.h"

namespace tarvel {

// Qt's cursor position: whole points, for platforms where nothing better
// can be asked.
class CursorMouseLocation final : public MouseLocation {
public:
    QPointF globalLocation() const override;
    std::optional<QPointF> locationInWindow(const QWindow& window) const override;
};

} // namespace tarvel
