#pragma once

#include "Tool.h"

namespace tarvel {

// Scrolls the canvas by dragging; also the temporary tool while the space
// bar is held.
class HandTool final : public Tool {
    Q_OBJECT

public:
    using Tool::Tool;

    // True between the press and the release of a scrolling gesture.
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    // The closed hand while scrolling, the open hand otherwise.
    std::optional<QCursor> cursor() const override;
    QString name() const override;
    char16_t shortcutKey() const override;
    bool canSelectCanvasObject(const CanvasObject* object) const override;
    bool mouseDownWithEvent(QMouseEvent* event) override;

private:
    bool m_active = false;
};

} // namespace tarvel
