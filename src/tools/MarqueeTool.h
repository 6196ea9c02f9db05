/*
 * Declares a tool that acts only on the press: mouseDownWithEvent puts a new marquee on the
 * canvas, and the drag and release hooks keep the base's empty behaviour.
 */
#pragma once

#include "Tool.h"

namespace tarvel {

// Draws the selection marquee.
class MarqueeTool final : public Tool {
    Q_OBJECT

public:
    using Tool::Tool;

    std::optional<QCursor> cursor() const override;
    static const ToolDescription description;

    const ToolDescription* toolDescription() const override { return &description; }
    bool letsObjectViewTrack(const CanvasObjectView* view) const override;
    bool canSelectCanvasObject(const CanvasObject* object) const override;
    bool mouseDownWithEvent(QMouseEvent* event) override;
};

} // namespace tarvel
