/*
 * Declares a tool whose press adds a rectangle to the canvas and hands the rest of the gesture to
 * that rectangle's view.
 */
#pragma once

#include "Tool.h"

namespace tarvel {

// Draws measured rectangles.
class RectangleTool final : public Tool {
    Q_OBJECT

public:
    using Tool::Tool;

    std::optional<QCursor> cursor() const override;
    static const ToolDescription description;

    QString name() const override;
    char16_t shortcutKey() const override;
    bool canSelectCanvasObject(const CanvasObject* object) const override;
    bool mouseDownWithEvent(QMouseEvent* event) override;
};

} // namespace tarvel
