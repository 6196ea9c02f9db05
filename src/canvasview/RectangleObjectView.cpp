/*
 * Handles a rectangle in two phases, chosen by isNewborn(): while it is new, the tracking methods
 * draw it out from a fixed corner, and afterwards they hand the events to CanvasObjectView. The
 * drawing state is m_downPoint, set on the press and set again when a space-bar move ends, and
 * each mouse move computes the whole rect afresh from it. The size is shown beside the cursor
 * during drawing, and the label takes over at the end. Painting uses colours cached from the
 * preferences.
 */
#include "canvasview/RectangleObjectView.h"

#include "canvasview/CanvasView.h"
#include "style/DevicePixels.h"
#include "canvasview/RectangleDrawing.h"
#include "model/Rectangle.h"
#include "platform/ModifierState.h"
#include "settings/MeasurementText.h"
#include "settings/Preferences.h"
#include "readout/CursorInfo.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarvel {

RectangleObjectView::RectangleObjectView(QObject* parent)
    : CanvasObjectView(parent)
{
    // Colours are read here so that painting has them before any preference change arrives.
    _updateColors();
}

RectangleObjectView::~RectangleObjectView() = default;

// Null when the view has no object or holds one of another kind.
std::shared_ptr<Rectangle> RectangleObjectView::rectangle() const
{
    return std::dynamic_pointer_cast<Rectangle>(canvasObject());
}

void RectangleObjectView::setRectangle(std::shared_ptr<Rectangle> rectangle)
{
    setCanvasObject(std::move(rectangle));
}

double RectangleObjectView::borderWidth() const
{
    // At scale 1 this gives 1 point, at scale 2 it gives 0.5, and at scale 3 it stays 0.5, which
    // is 1.5 device pixels until paint() aligns it.
    return std::max(0.5, 1.0 / contentScaleFactor());
}

void RectangleObjectView::_updateColors()
{
    const Preferences* preferences = Preferences::sharedInstance();
    m_fillColor = preferences->placedRectangleFillColor();
    m_borderColor = preferences->placedRectangleBorderColor();
    setNeedsDisplay();
}

void RectangleObjectView::preferencesDidChange()
{
    _updateColors();
}

void RectangleObjectView::startTrackingWithEvent(QMouseEvent* event, QPointF point)
{
    if (!isNewborn()) {
        CanvasObjectView::startTrackingWithEvent(event, point);
        return;
    }
    // The press sets the fixed corner and collapses the rectangle to zero size there, so a click
    // without a drag leaves it empty.
    m_downPoint = point;
    if (const auto rectangle = this->rectangle())
        rectangle->setRect(QRectF(point, QSizeF(0, 0)));
}

void RectangleObjectView::continueTrackingWithEvent(QMouseEvent* event, QPointF point)
{
    if (!isNewborn()) {
        CanvasObjectView::continueTrackingWithEvent(event, point);
        return;
    }
    const auto rectangle = this->rectangle();
    if (!rectangle)
        return;
    // The modifiers are read at each move, so pressing or releasing shift during the drag takes
    // effect with the next one.
    const QRectF rect = RectangleDrawing::drawnRect(m_downPoint, point, isInMoveMode(),
        canvasObjectRectWhenEnteredMoveMode(), pointWhenEnteredMoveMode(), currentModifiers() & Qt::ShiftModifier);
    rectangle->setRect(rect);
    // Dragging up or left gives negative sizes, so the readout takes absolute values: from (10,
    // 10) to (4, 30) the rect is -6 × 20 and the text is made for 6 × 20.
    CursorInfo::sharedInstance()->setTextForKey(
        MeasurementSizeString(std::abs(rect.width()), std::abs(rect.height())), CursorInfo::newRectangleKey());
}

void RectangleObjectView::switchTrackingWithEvent(QInputEvent* event, QPointF point)
{
    if (!isNewborn()) {
        CanvasObjectView::switchTrackingWithEvent(event, point);
        return;
    }
    // Drawing resumes from the corner opposite the mouse.
    if (!isInMoveMode()) {
        // Move mode shifted the rectangle away from the old fixed corner. For a rect from (10, 10)
        // to (30, 50) with the mouse at (30, 50), the new fixed corner is (10, 10). On entering
        // move mode nothing is needed, as drawnRect() then works from the held rect.
        if (const auto rectangle = this->rectangle())
            m_downPoint = RectangleDrawing::farthestCorner(rectangle->rect(), point);
    }
}

void RectangleObjectView::endTrackingWithEvent(QMouseEvent* event, QPointF point)
{
    if (!isNewborn()) {
        CanvasObjectView::endTrackingWithEvent(event, point);
        return;
    }
    // Must use the same key as the drawing phase, or the size text would stay by the cursor.
    CursorInfo::sharedInstance()->setTextForKey(QString(), CursorInfo::newRectangleKey());
    if (CanvasView* view = canvasView())
        view->makeVisibleAndPopInLabelForView(this);
}

std::optional<QCursor> RectangleObjectView::cursor() const
{
    return QCursor(Qt::ArrowCursor);
}

std::vector<int> RectangleObjectView::resizeKnobEdges() const
{
    return { 1, 2, 3, 4, 5, 6, 7, 8 };
}

QRectF RectangleObjectView::rectForCanvasLayout() const
{
    const auto rectangle = this->rectangle();
    return rectangle ? rectangle->rect() : QRectF();
}

void RectangleObjectView::paint(QPainter& painter, const QRectF& dirtyRect)
{
    const double scale = contentScaleFactor();
    // Aligning the area first puts the fill and the border on the same device pixels. Everything
    // below is cut to dirtyRect by intersection, with no painter clip.
    const QRectF area = AlignedToDevicePixels(frame(), scale);
    if (m_fillColor.isValid() && m_fillColor.alpha() > 0)
        painter.fillRect(area.intersected(dirtyRect), m_fillColor);
    if (!m_borderColor.isValid() || m_borderColor.alpha() == 0 || area.isEmpty())
        return;
    // The border lies inside the bounds, over the fill; a rectangle too
    // thin to have an inside is all border.
    const double width = AlignedToDevicePixels(borderWidth(), scale);
    // With a border of 1, a rectangle 2 wide ends here. Going on would give side strips that
    // overlap, or strips of zero or negative height.
    if (area.width() <= 2 * width || area.height() <= 2 * width) {
        painter.fillRect(area.intersected(dirtyRect), m_borderColor);
        return;
    }
    // The side strips stop short of the top and bottom ones, so a translucent border isn't blended
    // twice at the corners. For a 100 × 50 area and width 1, the sides are 1 × 48.
    const QRectF edges[] = {
        QRectF(area.left(), area.top(), area.width(), width),
        QRectF(area.left(), area.bottom() - width, area.width(), width),
        QRectF(area.left(), area.top() + width, width, area.height() - 2 * width),
        QRectF(area.right() - width, area.top() + width, width, area.height() - 2 * width),
    };
    for (const QRectF& edge : edges) {
        const QRectF visible = edge.intersected(dirtyRect);
        if (!visible.isEmpty())
            painter.fillRect(visible, m_borderColor);
    }
}

} // namespace tarvel
