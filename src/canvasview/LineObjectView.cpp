/*
 * Draws a model line on the canvas as up to three filled rectangles and answers the canvas's
 * questions about its order, label, knobs and layout. layoutSubviews() works out the rectangles in
 * bounds coordinates; paint() shifts them to the frame, snaps them to device pixels and fills
 * them. One animated colour serves all three, and setLine(), the tracking methods and the newborn
 * and preference hooks choose it again through _updateLayersAnimated().
 */
#include "canvasview/LineObjectView.h"

#include "canvasview/CanvasView.h"
#include "style/DevicePixels.h"
#include "model/Line.h"
#include "settings/Preferences.h"

#include <QPainter>

#include <cmath>

namespace tarvel {

LineObjectView::LineObjectView(QObject* parent)
    : CanvasObjectView(parent)
{
    // An animated colour change repaints the view through this signal, so the code that sets the
    // colour need not ask for display itself.
    connect(&m_color, &AnimatedColor::changed, this, [this] { setNeedsDisplay(); });
    _updateLayersAnimated(false);
}

LineObjectView::~LineObjectView() = default;

std::shared_ptr<Line> LineObjectView::line() const
{
    // Null both when no object is set and when the object is not a Line, so callers test the
    // result.
    return std::dynamic_pointer_cast<Line>(canvasObject());
}

void LineObjectView::setLine(std::shared_ptr<Line> line)
{
    setCanvasObject(std::move(line));
    _updateLayersAnimated(false);
}

bool LineObjectView::_isVertical() const
{
    const auto line = this->line();
    return line && line->isVertical();
}

bool LineObjectView::_isPreview() const
{
    const auto line = this->line();
    return line && line->isPreview();
}

void LineObjectView::_updateLayersAnimated(bool animated)
{
    const Preferences* preferences = Preferences::sharedInstance();
    // A newborn line has the preview colour only while its gesture runs. Dragging an existing line
    // leaves beingCreated false, so a placed line keeps its placed colour.
    const bool beingCreated = m_trackingLine && isNewborn();
    const QColor color = _isPreview() || beingCreated ? preferences->previewGrappleColor() : preferences->placedGrappleColor();
    m_color.setValue(color, animated);
}

void LineObjectView::preferencesDidChange()
{
    _updateLayersAnimated(false);
}

void LineObjectView::newbornDidChange()
{
    _updateLayersAnimated(false);
}

void LineObjectView::startTrackingWithEvent(QMouseEvent* event, QPointF point)
{
    m_trackingLine = true;
    _updateLayersAnimated(true);
    // A newborn line is sized by its tool; an existing one is dragged.
    if (!isNewborn())
        CanvasObjectView::startTrackingWithEvent(event, point);
}

void LineObjectView::endTrackingWithEvent(QMouseEvent* event, QPointF point)
{
    // Cleared before the colour is chosen, since _updateLayersAnimated() reads it: a newborn line
    // that is not a preview now animates to the placed colour.
    m_trackingLine = false;
    _updateLayersAnimated(true);
    if (!isNewborn()) {
        CanvasObjectView::endTrackingWithEvent(event, point);
        return;
    }
    if (CanvasView* view = canvasView())
        view->makeVisibleAndPopInLabelForView(this);
}

int LineObjectView::canvasOrder() const
{
    return _isPreview() ? 501 : 502;
}

MeasurementLabelStyle LineObjectView::measurementLabelStyle() const
{
    return _isVertical() ? MeasurementLabelStyle::Height : MeasurementLabelStyle::Width;
}

bool LineObjectView::isMeasurementLabelHidden() const
{
    return isNewborn() || _isPreview();
}

std::optional<QCursor> LineObjectView::cursor() const
{
    return QCursor(Qt::ArrowCursor);
}

std::vector<int> LineObjectView::resizeKnobEdges() const
{
    if (_isVertical())
        return { 2, 7 };
    return { 4, 5 };
}

QRectF LineObjectView::rectForCanvasLayout() const
{
    const auto line = this->line();
    return line ? line->rect() : QRectF();
}

EdgeInsets LineObjectView::paddingForCanvasLayout() const
{
    if (_isVertical())
        return EdgeInsets { 0, 1, 0, 1 };
    return EdgeInsets { 1, 0, 1, 0 };
}

void LineObjectView::layoutSubviews()
{
    const QRectF bounds = this->bounds();
    const QRectF inner = paddingForCanvasLayout().inset(bounds);
    if (_isVertical()) {
        // Rounding before halving puts the line on a whole or half point: a width of 10 gives x =
        // 4.5, the exact middle, and a width of 9.4 gives x = 4.
        m_lineLayerFrame = QRectF(std::round(bounds.width() - 1) * 0.5, bounds.y(), 1, bounds.height());
        m_startAnchorLayerFrame = QRectF(inner.x(), m_lineLayerFrame.top(), inner.width(), 1);
        m_endAnchorLayerFrame = QRectF(inner.x(), m_lineLayerFrame.bottom() - 1, inner.width(), 1);
        // The caps span the bounds less one point of padding on either side, so a width of 8
        // leaves 6 and shows them, while 7 leaves 5 and does not. The horizontal case has its own
        // limit, 4.
        m_anchorsShown = inner.width() > 5;
    } else {
        m_lineLayerFrame = QRectF(bounds.x(), std::round(bounds.height() - 1) * 0.5, bounds.width(), 1);
        m_startAnchorLayerFrame = QRectF(m_lineLayerFrame.left(), inner.y(), 1, inner.height());
        m_endAnchorLayerFrame = QRectF(m_lineLayerFrame.right() - 1, inner.y(), 1, inner.height());
        m_anchorsShown = inner.height() > 4;
    }
}

void LineObjectView::paint(QPainter& painter, const QRectF& dirtyRect)
{
    const QColor color = m_color.presentationValue();
    if (!color.isValid() || color.alpha() == 0)
        return;
    const double scale = contentScaleFactor();
    const QPointF origin = frame().topLeft();
    const auto fill = [&](const QRectF& layer) {
        // The layer is moved from bounds to frame coordinates before snapping, because the pixel
        // grid depends on where the view lies. The dirty rectangle is tested against the snapped
        // area, the one really filled.
        const QRectF area = AlignedToDevicePixels(layer.translated(origin), scale);
        if (area.intersects(dirtyRect))
            painter.fillRect(area, color);
    };
    fill(m_lineLayerFrame);
    if (m_anchorsShown) {
        fill(m_startAnchorLayerFrame);
        fill(m_endAnchorLayerFrame);
    }
}

} // namespace tarvel
