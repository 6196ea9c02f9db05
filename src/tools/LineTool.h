#pragma once

#include "Tool.h"

namespace tarvel {

// Measures a horizontal or vertical distance drawn by hand.
class LineTool final : public Tool {
    Q_OBJECT

public:
    using Tool::Tool;

    std::optional<QCursor> cursor() const override;
    QString name() const override;
    char16_t shortcutKey() const override;
    // Lines, grapples included.
    bool canSelectCanvasObject(const CanvasObject* object) const override;
    bool mouseDownWithEvent(QMouseEvent* event) override;
    // No modifier key changes what the line tool does.
    void flagsChangedWithEvent(QKeyEvent* event) override;
};

} // namespace tarvel
