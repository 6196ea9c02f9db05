#pragma once

#include "Tool.h"

#include <QPointF>

#include <memory>

namespace tarvel {

class Line;

// Measures a horizontal or vertical distance drawn by hand: a line grows
// from the pixel under the press to the pixel under the mouse, along
// whichever axis the mouse has moved farther, which may change during the
// drag. A click without a drag makes nothing.
class LineTool final : public Tool {
    Q_OBJECT

public:
    // Where the line goes from the press point.
    enum class Direction {
        None = 0,
        Up = 1,
        Down = 2,
        Left = 3,
        Right = 4,
    };

    using Tool::Tool;
    ~LineTool() override;

    static QString newLineKey();

    std::optional<QCursor> cursor() const override;
    static const ToolDescription description;

    const ToolDescription* toolDescription() const override { return &description; }
    bool letsObjectViewTrack(const CanvasObjectView* view) const override;
    // Lines, grapples included.
    bool canSelectCanvasObject(const CanvasObject* object) const override;
    bool mouseDownWithEvent(QMouseEvent* event) override;
    void mouseDraggedWithEvent(QMouseEvent* event) override;
    void mouseUpWithEvent(QMouseEvent* event) override;
    // No modifier key changes what the line tool does.
    void flagsChangedWithEvent(QKeyEvent* event) override;

    // The line being drawn; null before the first drag step away from the
    // press point and after the release.
    const std::shared_ptr<Line>& newLine() const { return m_newLine; }
    Direction lineDirection() const { return m_lineDirection; }

    // The line's rect and direction for a drag from the press point to the
    // point (canvas coordinates, unrounded), the rect standardized so that
    // it covers whole pixels from the press pixel to the mouse pixel.
    static std::pair<QRectF, Direction> lineRectForDrag(QPointF originalPoint, QPointF point);

private:
    void _updateNewLineWithEvent(QMouseEvent* event);

    std::shared_ptr<Line> m_newLine;
    QPointF m_originalPoint;
    Direction m_lineDirection = Direction::None;
};

} // namespace tarvel
