/*
 * Gives a widget a frame in fractional points, within a superview whose y axis may point up, on
 * top of Qt's whole-point geometry. setFrame() stores the frame and _applyFrame() sets a
 * whole-point geometry around it, keeping the remainder as an offset that painting and coordinate
 * conversion take into account. Subviews are placed through their superview's conversion, so a
 * changed offset or device pixel alignment places them again. Layout requests are collected and
 * run from the event loop, superviews first; painting goes through paintEvent() to drawRect().
 */
#include "canvasview/LayerView.h"

#include "style/DevicePixels.h"
#include "canvasview/GraphicsContext.h"
#include "platform/IntegerGeometry.h"

#include <QEvent>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvel {

namespace {

// Qt widgets cannot be larger than this; frames are clamped into range so
// that their whole-point rectangle always fits.
constexpr double maximumExtent = QWIDGETSIZE_MAX / 2.0;

// Infinity becomes 0, not the limit; only finite values are clamped. NaN must be caught here
// because std::clamp would let it through to the whole-point conversion.
double finiteCoordinate(double value)
{
    if (!std::isfinite(value))
        return 0;
    return std::clamp(value, -maximumExtent, maximumExtent);
}

// A negative length becomes 0 as well, so a frame never has a negative size.
double finiteLength(double value)
{
    if (!std::isfinite(value) || value < 0)
        return 0;
    return std::min(value, maximumExtent);
}

} // namespace

LayerView::LayerView(QWidget* parent)
    : QWidget(parent)
{
}

LayerView::LayerView(const QRectF& frame, QWidget* parent)
    : QWidget(parent)
{
    setFrame(frame);
}

LayerView::~LayerView() = default;

bool LayerView::_ownsGeometry() const
{
    // A geometry set through QWidget directly replaces the frame.
    return m_hasFrame && geometry() == m_appliedGeometry;
}

QPointF LayerView::_frameOffset() const
{
    return _ownsGeometry() ? m_contentOffset : QPointF();
}

// Worked out on every call, since it depends on where the view lies in its window.
// m_appliedAlignment remembers the value the subviews were last placed for.
QPointF LayerView::_deviceAlignment() const
{
    if (!m_alignsBoundsToDevicePixels)
        return QPointF();
    return DevicePixelAlignmentOffset(OriginInWindow(*this) + _frameOffset(), devicePixelRatioF());
}

QPointF LayerView::_contentOffset() const
{
    return _frameOffset() + _deviceAlignment();
}

void LayerView::setAlignsBoundsToDevicePixels(bool aligns)
{
    if (aligns == m_alignsBoundsToDevicePixels)
        return;
    m_alignsBoundsToDevicePixels = aligns;
    _checkDeviceAlignment();
    update();
}

void LayerView::_checkDeviceAlignment()
{
    // The alignment changes whenever the view or one of its superviews moves
    // within the window; subviews placed for the old one follow.
    const QPointF alignment = _deviceAlignment();
    if (alignment == m_appliedAlignment)
        return;
    m_appliedAlignment = alignment;
    _reapplySubviewFrames();
    update();
}

// Falls back on the widget's geometry when no frame was set, or when QWidget calls have changed
// the geometry since.
QRectF LayerView::frame() const
{
    return _ownsGeometry() ? m_frame : _frameFromGeometry();
}

QRectF LayerView::bounds() const
{
    return QRectF(QPointF(), frame().size());
}

QRectF LayerView::_frameFromGeometry() const
{
    const QRectF rect(geometry());
    const auto* superview = qobject_cast<const LayerView*>(parentWidget());
    if (!superview)
        return rect;
    const QPointF origin = superview->convertFromWidget(rect.topLeft());
    if (superview->isFlipped())
        return QRectF(origin, rect.size());
    // With y pointing up, the converted corner is the rectangle's top edge, so its height is taken
    // off. In a superview 100 high, a widget at y 10 with height 20 converts to 90 and gets a
    // frame y of 70.
    return QRectF(origin.x(), origin.y() - rect.height(), rect.width(), rect.height());
}

QRectF LayerView::_widgetRectInSuperview(const QRectF& frame) const
{
    const auto* superview = qobject_cast<const LayerView*>(parentWidget());
    if (!superview)
        return frame;
    // The reverse of _frameFromGeometry(): with y pointing up, the edge at y + height is the upper
    // one, so bottomLeft() is the widget's top left corner.
    const QPointF corner = superview->isFlipped() ? frame.topLeft() : frame.bottomLeft();
    return QRectF(superview->convertToWidget(corner), frame.size());
}

void LayerView::setFrame(const QRectF& frame)
{
    const QSizeF oldSize = bounds().size();
    m_frame = QRectF(finiteCoordinate(frame.x()), finiteCoordinate(frame.y()),
        finiteLength(frame.width()), finiteLength(frame.height()));
    m_hasFrame = true;
    _applyFrame();
    // Compared as fractional sizes, because Qt may see no resize: at x 0, widths of 100.2 and
    // 100.6 both give a widget 101 wide, yet the subviews need a new layout.
    if (m_frame.size() != oldSize)
        setNeedsLayout();
}

void LayerView::_applyFrame()
{
    const QRectF widgetRect = _widgetRectInSuperview(m_frame);
    const QRect geometry = IntegerGeometry::enclosingRect(m_drawingOutsets.outset(widgetRect));
    const QPointF oldOffset = m_contentOffset;
    const double oldHeight = height();
    // What whole points cut off: a frame at x 10.25 gives a widget at 10 and an offset of 0.25,
    // and a left outset of 2 makes that 8 and 2.25. Stored with the geometry before setGeometry(),
    // whose move and resize events already use both.
    m_contentOffset = widgetRect.topLeft() - QPointF(geometry.topLeft());
    m_appliedGeometry = geometry;
    // An opaque widget promises Qt to paint all its pixels, so fractional edges, outsets or a
    // translucent background rule it out.
    const bool exact = m_drawingOutsets.isZero() && QRectF(geometry) == widgetRect;
    setAttribute(Qt::WA_OpaquePaintEvent, exact && m_backgroundColor.alpha() == 255);
    setGeometry(geometry);
    if (m_contentOffset != oldOffset || (!isFlipped() && height() != oldHeight)) {
        _reapplySubviewFrames();
        update();
    }
}

void LayerView::_reapplySubviewFrames()
{
    const auto subviews = findChildren<LayerView*>(Qt::FindDirectChildrenOnly);
    for (LayerView* subview : subviews) {
        // A subview placed through QWidget keeps its geometry; it has no current frame to go back
        // to.
        if (subview->_ownsGeometry())
            subview->_applyFrame();
    }
}

QPointF LayerView::convertFromWidget(const QPointF& widgetPoint) const
{
    const QPointF point = widgetPoint - _contentOffset();
    if (isFlipped())
        return point;
    return QPointF(point.x(), bounds().height() - point.y());
}

QPointF LayerView::convertToWidget(const QPointF& boundsPoint) const
{
    const QPointF point = isFlipped() ? boundsPoint : QPointF(boundsPoint.x(), bounds().height() - boundsPoint.y());
    return point + _contentOffset();
}

QPointF LayerView::convertPointFromView(const QPointF& point, const QWidget* view) const
{
    if (!view)
        view = window();
    const auto* layerView = qobject_cast<const LayerView*>(view);
    const QPointF widgetPoint = layerView ? layerView->convertToWidget(point) : point;
    // A point in this view's own coordinates needs no trip through global ones. A null view stands
    // for the window, and a point from a plain widget is taken in widget coordinates.
    if (view == this)
        return convertFromWidget(widgetPoint);
    return convertFromWidget(mapFromGlobal(view->mapToGlobal(widgetPoint)));
}

QRectF LayerView::flippedRect(const QRectF& rect) const
{
    // Its own inverse: with bounds 100 high, y 10 and height 30 give 60, and 60 gives 10 again.
    return QRectF(rect.x(), bounds().height() - rect.y() - rect.height(), rect.width(), rect.height());
}

void LayerView::setNeedsLayout()
{
    m_needsLayout = true;
    // Further requests before the queued run only leave the flag set, so many changes cost one
    // layout.
    if (m_layoutScheduled)
        return;
    m_layoutScheduled = true;
    QMetaObject::invokeMethod(this, [this] { _runScheduledLayout(); }, Qt::QueuedConnection);
}

void LayerView::_runScheduledLayout()
{
    // Cleared before any layout runs, so that a request made during one schedules another run.
    m_layoutScheduled = false;
    // Superviews place their subviews, so a pending layout above this view
    // runs first, whichever view asked first.
    std::vector<QPointer<LayerView>> chain;
    // Ends at the first parent that is not a LayerView. The pointers are guarded because a layout
    // further up may delete views in the chain.
    for (LayerView* view = this; view; view = qobject_cast<LayerView*>(view->parentWidget()))
        chain.push_back(view);
    const QPointer<LayerView> self = this;
    for (auto view = chain.rbegin(); view != chain.rend(); ++view) {
        if (*view && (*view)->m_needsLayout)
            (*view)->layoutIfNeeded();
    }
    // A superview's layout may have removed this view.
    if (self)
        self->layoutIfNeeded();
}

// Lays out this view if it asked for it, then visits the subviews in either case, since one may
// have a request of its own.
void LayerView::layoutIfNeeded()
{
    if (m_needsLayout) {
        // Cleared first, so that a layout which asks for another gets it.
        m_needsLayout = false;
        layoutSubviews();
    }
    const auto subviews = findChildren<LayerView*>(Qt::FindDirectChildrenOnly);
    for (const QPointer<LayerView> subview : subviews) {
        if (subview)
            subview->layoutIfNeeded();
    }
}

void LayerView::setNeedsDisplay()
{
    update();
}

void LayerView::setNeedsDisplayInRect(const QRectF& boundsRect)
{
    update(IntegerGeometry::enclosingRect(boundsRect.translated(_contentOffset())));
}

double LayerView::contentScaleFactor() const
{
    return devicePixelRatioF();
}

void LayerView::setBackgroundColor(const QColor& color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    // Applied again because the opaque attribute depends on the colour's alpha.
    if (_ownsGeometry())
        _applyFrame();
    update();
}

void LayerView::setDrawingOutsets(const EdgeInsets& outsets)
{
    if (outsets == m_drawingOutsets)
        return;
    // The frame and bounds stay as they are; only the widget grows around them, and the content
    // offset makes up for it.
    m_drawingOutsets = outsets;
    if (_ownsGeometry())
        _applyFrame();
    update();
}

void LayerView::drawRect(QPainter&, const QRectF&)
{
}

void LayerView::contentScaleFactorDidChange()
{
    setNeedsLayout();
    setNeedsDisplay();
}

void LayerView::_checkContentScaleFactor()
{
    const double scale = contentScaleFactor();
    if (scale == m_lastContentScaleFactor)
        return;
    m_lastContentScaleFactor = scale;
    contentScaleFactorDidChange();
}

bool LayerView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ScreenChangeInternal:
        _checkContentScaleFactor();
        if (m_alignsBoundsToDevicePixels)
            _checkDeviceAlignment();
        break;
    // The frame is relative to the superview, so under a new one the same numbers can mean another
    // widget position.
    case QEvent::ParentChange:
        if (m_hasFrame)
            _applyFrame();
        if (m_alignsBoundsToDevicePixels)
            _checkDeviceAlignment();
        break;
    // Reports only this view's own moves; paintEvent() notices when a superview has moved.
    case QEvent::Move:
        if (m_alignsBoundsToDevicePixels)
            _checkDeviceAlignment();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Presses on the drawing outsets belong to what lies below.
        const auto* mouseEvent = static_cast<QMouseEvent*>(event);
        if (!m_drawingOutsets.isZero() && !bounds().contains(convertFromWidget(mouseEvent->position()))) {
            // An ignored press is passed on by Qt to the parent widget.
            event->ignore();
            return false;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void LayerView::paintEvent(QPaintEvent* event)
{
    _checkContentScaleFactor();
    if (m_alignsBoundsToDevicePixels && _deviceAlignment() != m_appliedAlignment) {
        // A superview moved; subviews are not moved while painting.
        QMetaObject::invokeMethod(this, [this] { _checkDeviceAlignment(); }, Qt::QueuedConnection);
    }
    QPainter painter(this);
    // Declared after the painter and so destroyed before it: the painter leaves the context stack
    // while it is still alive.
    GraphicsContext::Scope context(&painter);
    const QPointF offset = _contentOffset();
    painter.translate(offset);
    if (m_backgroundColor.alpha() > 0)
        painter.fillRect(bounds(), m_backgroundColor);
    // The painter is shifted but never flipped, so even where y points up drawRect() works from
    // the top left corner with y pointing down; flippedRect() converts between the two.
    drawRect(painter, QRectF(event->rect()).translated(-offset));
}

void LayerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Covers sizes set through QWidget, which do not pass through setFrame().
    setNeedsLayout();
    if (!isFlipped())
        _reapplySubviewFrames();
}

} // namespace tarvel
