#pragma once

#include "Tool.h"

#include <QPointF>

namespace tarvel {

// Scrolls the canvas by dragging, the content following the mouse; also the
// temporary tool while the space bar is held.
class HandTool final : public Tool {
    Q_OBJECT

public:
    using Tool::Tool;

    // True between the press and the release of a scrolling gesture.
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    // The closed hand while scrolling, the open hand otherwise.
    std::optional<QCursor> cursor() const override;
    static const ToolDescription description;

    const ToolDescription* toolDescription() const override { return &description; }
    bool canSelectCanvasObject(const CanvasObject* object) const override;
    bool mouseDownWithEvent(QMouseEvent* event) override;
    void mouseDraggedWithEvent(QMouseEvent* event) override;
    void mouseUpWithEvent(QMouseEvent* event) override;

    // The mouse in the window at the press, and the scroll position then.
    QPointF handEventStartPoint() const { return m_handEventStartPoint; }
    QPointF handCanvasStartPoint() const { return m_handCanvasStartPoint; }

private:

    bool m_active = false;
    QPointF m_handEventStartPoint;
    QPointF m_handCanvasStartPoint;
};

} // namespace tarvel
