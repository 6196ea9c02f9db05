/*
 * Draws a line one pixel thick while the mouse is dragged and publishes its length to CursorInfo.
 * The press only records the starting point. Each drag step, and the release as well, runs through
 * _updateNewLineWithEvent, which takes the rect and direction from lineRectForDrag and then
 * creates, replaces or resizes the line on the owner's canvas. The release also ends the view's
 * tracking and drops the tool's hold on the line.
 */
#include "LineTool.h"

#include "ToolOwner.h"
#include "canvasview/CanvasObjectView.h"
#include "canvasview/CanvasView.h"
#include "canvasview/LineObjectView.h"
#include "canvasview/ResizeKnobView.h"
#include "model/Canvas.h"
#include "model/Line.h"
#include "readout/CursorInfo.h"
#include "settings/MeasurementText.h"

#include <QMouseEvent>

#include <cmath>
#include <limits>

namespace tarvel {

LineTool::~LineTool() = default;

QString LineTool::newLineKey()
{
    return CursorInfo::newLineKey();
}

std::optional<QCursor> LineTool::cursor() const
{
    return QCursor(Qt::CrossCursor);
}

const ToolDescription LineTool::description { "line", QT_TRANSLATE_NOOP("tarvel::Tool", "Line"), "ToolbarLine",
    QT_TRANSLATE_NOOP("tarvel::Tool", "Line (L)"), u'l' };

bool LineTool::canSelectCanvasObject(const CanvasObject* object) const
{
    return dynamic_cast<const Line*>(object) != nullptr;
}

void LineTool::flagsChangedWithEvent(QKeyEvent*)
{
}

std::pair<QRectF, LineTool::Direction> LineTool::lineRectForDrag(QPointF originalPoint, QPointF point)
{
    // A NaN point fails every comparison below and ends as Direction::None with an empty rect, so
    // nothing is drawn without a canvas view.
    const QPointF delta = point - originalPoint;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    Direction direction = Direction::None;
    // A drag as far across as down counts as vertical. Dragging towards
    // smaller coordinates starts at the far side of the press point, so a
    // press point without a fraction leaves its pixel out.
    if (std::abs(delta.x()) > std::abs(delta.y())) {
        y = std::floor(originalPoint.y());
        height = 1;
        if (delta.x() < 0) {
            x = std::ceil(originalPoint.x());
            // The width is negative here until normalized() flips it. From x = 10.4 to 5.6, x is
            // 11 and the width 5 - 11 = -6, which becomes x = 5 with width 6 and covers pixels 5
            // to 10.
            width = std::floor(point.x()) - x;
            direction = Direction::Left;
        } else {
            x = std::floor(originalPoint.x());
            // From x = 10.4 to 15.2, x is 10 and the width 16 - 10 = 6, covering pixels 10 to 15.
            width = std::ceil(point.x()) - x;
            direction = Direction::Right;
        }
    } else {
        x = std::floor(originalPoint.x());
        width = 1;
        if (delta.y() < 0) {
            y = std::ceil(originalPoint.y());
            height = std::floor(point.y()) - y;
            direction = Direction::Up;
        } else if (delta.y() > 0) {
            y = std::floor(originalPoint.y());
            height = std::ceil(point.y()) - y;
            direction = Direction::Down;
        }
    }
    if (direction == Direction::None)
        return { QRectF(), direction };
    return { QRectF(x, y, width, height).normalized(), direction };
}

bool LineTool::mouseDownWithEvent(QMouseEvent* event)
{
    m_originalPoint = _canvasPointForEvent(event);
    m_lineDirection = Direction::None;
    return true;
}

void LineTool::mouseDraggedWithEvent(QMouseEvent* event)
{
    _updateNewLineWithEvent(event);
}

void LineTool::mouseUpWithEvent(QMouseEvent* event)
{
    // The release counts as a last drag step, so it can still replace the line, or remove it if
    // the mouse is back at the press point; m_newLine is then null.
    _updateNewLineWithEvent(event);
    if (m_newLine) {
        if (CanvasObjectView* view = owner() ? owner()->viewForCanvasObject(m_newLine.get()) : nullptr) {
            // Still newborn: its label pops in and the owner, told that the
            // line is final, selects it.
            view->endTrackingWithEvent(event, _canvasPointForEvent(event));
            view->setNewborn(false);
        }
    }
    CursorInfo::sharedInstance()->setTextForKey(QString(), newLineKey());
    m_newLine.reset();
    m_lineDirection = Direction::None;
}

void LineTool::_updateNewLineWithEvent(QMouseEvent* event)
{
    // A canvas implies an owner, so owner() is used unchecked further down.
    Canvas* canvas = owner() ? owner()->canvas() : nullptr;
    if (!canvas || !event)
        return;
    const auto [rect, direction] = lineRectForDrag(m_originalPoint, _canvasPointForEvent(event));

    // Directions are compared, not axes: going from Right to Left also replaces the line, and
    // returning to the press point removes it without a successor.
    if (direction != m_lineDirection) {
        m_lineDirection = direction;
        // A change of direction starts a new line: the canvas sees the old
        // one go and the new one come.
        if (const std::shared_ptr<Line> line = std::move(m_newLine)) {
            m_newLine.reset();
            if (CanvasObjectView* view = owner()->viewForCanvasObject(line.get()))
                view->endTrackingWithEvent(event, _canvasPointForEvent(event));
            canvas->removeCanvasObject(line);
        }
    }
    if (direction == Direction::None)
        return;

    if (!m_newLine) {
        m_newLine = Line::lineVertical(direction == Direction::Up || direction == Direction::Down);
        canvas->addCanvasObject(m_newLine);
        if (CanvasObjectView* view = owner()->viewForCanvasObject(m_newLine.get())) {
            view->startTrackingWithEvent(event, rect.topLeft());
            view->setNewborn(true);
        }
    }
    // Held here too: a canvas delegate may call back into the tool.
    const std::shared_ptr<Line> line = m_newLine;
    line->setRect(rect);
    CursorInfo::sharedInstance()->setTextForKey(MeasurementString(line->length()), newLineKey());
}

bool LineTool::letsObjectViewTrack(const CanvasObjectView* view) const
{
    return qobject_cast<const LineObjectView*>(view)
        || qobject_cast<const ResizeKnobView*>(view);
}

} // namespace tarvel
