#include "HandTool.h"

#include "ToolOwner.h"
#include "canvasview/CanvasView.h"
#include "platform/IntegerGeometry.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScrollBar>

#include <cmath>

namespace tarvel {

namespace {

QAbstractScrollArea* scrollAreaOf(const ToolOwner* owner)
{
    const CanvasView* view = owner ? owner->canvasView() : nullptr;
    return view ? view->enclosingScrollArea() : nullptr;
}

} // namespace

std::optional<QCursor> HandTool::cursor() const
{
    return QCursor(m_active ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

const ToolDescription HandTool::description { "hand", QT_TRANSLATE_NOOP("tarvel::Tool", "Hand"), "ToolbarHand",
    QT_TRANSLATE_NOOP("tarvel::Tool", "Hand (H, or hold Space)"), u'h' };

bool HandTool::canSelectCanvasObject(const CanvasObject*) const
{
    return false;
}

bool HandTool::mouseDownWithEvent(QMouseEvent* event)
{
    // The canvas view sets the cursor right after a press the tool tracks,
    // so the closed hand shows at once.
    setActive(true);
    if (event)
        m_handEventStartPoint = _windowLocationForEvent(event);
    m_handCanvasStartPoint = QPointF();
    if (const QAbstractScrollArea* scrollArea = scrollAreaOf(owner())) {
        m_handCanvasStartPoint
            = QPointF(scrollArea->horizontalScrollBar()->value(), scrollArea->verticalScrollBar()->value());
    }
    return true;
}

void HandTool::mouseDraggedWithEvent(QMouseEvent* event)
{
    QAbstractScrollArea* scrollArea = scrollAreaOf(owner());
    if (!scrollArea || !event)
        return;
    // The content follows the mouse on both axes; the scroll bars keep the
    // position within the scrollable range.
    const QPointF delta = _windowLocationForEvent(event) - m_handEventStartPoint;
    const QPointF origin = m_handCanvasStartPoint - delta;
    scrollArea->horizontalScrollBar()->setValue(IntegerGeometry::roundedInt(origin.x()));
    scrollArea->verticalScrollBar()->setValue(IntegerGeometry::roundedInt(origin.y()));
}

void HandTool::mouseUpWithEvent(QMouseEvent*)
{
    // The canvas view sets the cursor again after the gesture.
    setActive(false);
}

} // namespace tarvel
