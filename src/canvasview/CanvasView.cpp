#include "canvasview/CanvasView.h"

#include "analysis/Screenshot.h"
#include "canvasview/CanvasLayout.h"
#include "canvasview/CanvasObjectView.h"
#include "canvasview/CanvasViewDelegate.h"
#include "style/DarkStyle.h"
#include "style/DevicePixels.h"
#include "canvasview/EventPosition.h"
#include "canvasview/GestureEventRouter.h"
#include "canvasview/MeasurementLabel.h"
#include "canvasview/MeasurementLabelLayer.h"
#include "model/Canvas.h"
#include "platform/IntegerGeometry.h"
#include "platform/MouseLocation.h"
#include "platform/PhaseLog.h"
#include "settings/Preferences.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace tarvel {

namespace {

constexpr size_t maximumSeparateDisplayAreas = 256;

// std::round takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
QPointF roundedHalfAwayFromZero(QPointF point)
{
    return QPointF(std::round(point.x()), std::round(point.y()));
}

// Bitmap cursors all have the same shape value, so they are told apart by pixmap cache key and hot
// spot. Two pixmaps built separately from equal pixels count as different, which costs no more
// than one extra setCursor.
bool sameCursor(const QCursor& a, const QCursor& b)
{
    if (a.shape() != b.shape())
        return false;
    if (a.shape() != Qt::BitmapCursor)
        return true;
    return a.pixmap().cacheKey() == b.pixmap().cacheKey() && a.hotSpot() == b.hotSpot();
}

} // namespace

CanvasView::CanvasView(std::shared_ptr<Canvas> canvas, QWidget* parent)
    : LayerView(parent)
    , m_canvas(std::move(canvas))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // On a screen of fractional scale the view may start between two device
    // pixels; the screenshot's pixels, the objects drawn on them and the
    // pixels the mouse measures all start at the same device pixel instead.
    setAlignsBoundsToDevicePixels(true);
    m_gestureRouter = new GestureEventRouter(this);
    m_labelLayer = std::make_unique<MeasurementLabelLayer>([this](const QRectF& area) { _setNeedsDisplayInRect(area); });
    if (m_canvas && m_canvas->screenshot()) {
        // Opaque screenshots are already in the format the painter scales
        // fastest and are shared, not copied; others are converted once.
        const QImage& image = m_canvas->screenshot()->image();
        m_displayImage = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    }
    m_preferencesObserver = NotificationCenter::defaultCenter().addObserver(
        PreferencesDidChangeNotification, [this](const Notification&) { _preferencesDidChange(); });
    sizeToFit();
}

CanvasView::CanvasView(const QRectF& frame, std::shared_ptr<Canvas> canvas, QWidget* parent)
    : CanvasView(std::move(canvas), parent)
{
    // This replaces the size that the other constructor fitted to the canvas, until the next
    // layout calls sizeToFit again.
    setGeometry(IntegerGeometry::enclosingRect(frame));
}

CanvasView::~CanvasView()
{
    m_preferencesObserver.reset();
    m_labelLayer.reset();
    for (CanvasObjectView* view : m_canvasObjectViews)
        view->_setCanvasView(nullptr);
}

void CanvasView::setDelegate(CanvasViewDelegate* delegate)
{
    m_delegate = WeakLink<CanvasViewDelegate>(delegate);
}

// Scale and conversions

double CanvasView::backingScaleFactor() const
{
    // The scale is used as a divisor, so a ratio that is not positive is replaced by 1.
    const double scale = devicePixelRatioF();
    return scale > 0 ? scale : 1.0;
}

double CanvasView::pointsPerCanvasPixel() const
{
    // At magnification 4 on a screen of scale 2 a canvas pixel is 2 points wide, which is 4 device
    // pixels.
    return m_magnification / backingScaleFactor();
}

QPointF CanvasView::canvasPointForPoint(QPointF point) const
{
    // The mouse is always on a device pixel, but in points (a device pixel
    // is 4/7 of a point at scale 1.75) it comes a rounding error away from
    // it, which must not move it off a pixel boundary.
    const double scale = backingScaleFactor();
    // Values within a millionth of a whole device pixel snap to it. At scale 1.75 and
    // magnification 7, the point 4 is device pixel 7 and canvas coordinate 1; an unsnapped
    // 6.9999999 would give just under 1, and its floor would be the pixel before.
    const auto canvasCoordinate = [this, scale](double value) {
        const double devicePixels = value * scale;
        const double nearest = std::round(devicePixels);
        return (std::abs(devicePixels - nearest) < 1e-6 ? nearest : devicePixels) / m_magnification;
    };
    return QPointF(canvasCoordinate(point.x()), canvasCoordinate(point.y()));
}

// The result is the nearest corner between canvas pixels, not the index of the pixel under the
// point: 3.6 gives 4, although the point lies in pixel 3.
QPointF CanvasView::roundedCanvasPointForPoint(QPointF point) const
{
    return roundedHalfAwayFromZero(canvasPointForPoint(point));
}

QPointF CanvasView::canvasPointForEvent(const QMouseEvent* event) const
{
    return canvasPointForPoint(convertFromWidget(EventPositionInWidget(*event, *this)));
}

QPointF CanvasView::roundedCanvasPointForEvent(const QMouseEvent* event) const
{
    return roundedHalfAwayFromZero(canvasPointForEvent(event));
}

// The inverse of canvasPointForPoint, apart from its snapping to device pixels.
QPointF CanvasView::pointForCanvasPoint(QPointF canvasPoint) const
{
    const double scale = pointsPerCanvasPixel();
    return QPointF(canvasPoint.x() * scale, canvasPoint.y() * scale);
}

// On false the output is left as it was. A null point is allowed when the caller only asks whether
// the mouse is over the view.
bool CanvasView::convertMouseLocationToCanvasPoint(QPointF* point) const
{
    QPointF location;
    if (!_isMouseOverView(&location))
        return false;
    if (point)
        *point = canvasPointForPoint(location);
    return true;
}

// Rebuilds the event with its position in this view's widget coordinates. The receiver is the
// widget whose coordinates the event's position is in; it decides which of the routes below is
// used.
std::unique_ptr<QMouseEvent> CanvasView::convertedMouseEvent(const QMouseEvent* event, const QWidget* receiver) const
{
    QPointF position;
    if (receiver == this) {
        position = EventPositionInWidget(*event, *this);
    } else if (receiver && receiver->window() == window()) {
        // Within one window the conversion keeps every fraction.
        position = OriginInWindow(*receiver) + EventPositionInWidget(*event, *receiver) - OriginInWindow(*this);
    } else if (receiver) {
        position = mapFromGlobal(receiver->mapToGlobal(EventPositionInWidget(*event, *receiver)));
    } else {
        // Without a receiver the local position has no known origin, so the global one is all
        // there is to go by.
        position = mapFromGlobal(event->globalPosition());
    }
    // The global position goes with the exact one, so that differences of
    // window locations keep device pixels too.
    auto converted = std::make_unique<QMouseEvent>(event->type(), position, event->scenePosition(),
        mapToGlobal(position), event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    // The constructor used above takes no timestamp, so the new event gets the original's here.
    converted->setTimestamp(event->timestamp());
    return converted;
}

// Requires that the pointer is in this window, that no other window covers it there, and that the
// widget under it is this view or one of its children, such as a label. The location is written
// only on success, in points.
bool CanvasView::_isMouseOverView(QPointF* location) const
{
    const QWidget* top = window();
    const QWindow* handle = top ? top->windowHandle() : nullptr;
    // A top-level widget has no window handle until its native window exists.
    if (!handle)
        return false;
    const std::optional<QPointF> inWindow = MouseLocation::current().locationInWindow(*handle);
    if (!inWindow)
        return false;
    // Another window may lie over this one: the window under the pointer
    // is asked of Qt, which knows the stacking order.
    const QPointF global = handle->mapToGlobal(*inWindow);
    const QWidget* under = QApplication::widgetAt(global.toPoint());
    if (!under || under->window() != top)
        return false;
    // The widget under the mouse is the one Qt gives the mouse's events to:
    // the one at the nearest whole point.
    const QPoint nearest = inWindow->toPoint();
    // childAt finds children only; where there is none but the point is inside the window, the
    // window itself is the widget under the mouse. That matters when this view is the top-level
    // widget.
    const QWidget* widget = top->childAt(nearest);
    if (!widget && top->rect().contains(nearest))
        widget = top;
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    if (location)
        *location = convertFromWidget(*inWindow - OriginInWindow(*this));
    return true;
}

// Magnification, size and scrolling

void CanvasView::setMagnification(double magnification)
{
    // An unchanged value costs no layout or repaint.
    if (magnification == m_magnification)
        return;
    // The new value must be stored first, since the size, the layout and the cursor are all worked
    // out from it.
    m_magnification = magnification;
    sizeToFit();
    setNeedsLayout();
    update();
    invalidateCursors();
}

// The exact size may be a fraction while a widget's size is whole, so the widget is rounded up. A
// canvas 101 pixels wide at magnification 1 and scale 2 is 50.5 points, and the widget is 51 wide.
// Layout keeps using the exact size.
void CanvasView::sizeToFit()
{
    const QSizeF canvasSize = m_canvas ? m_canvas->size() : QSizeF(0, 0);
    const double scale = m_magnification / backingScaleFactor();
    m_exactSize = QSizeF(canvasSize.width() * scale, canvasSize.height() * scale);
    // Qt refuses widgets larger than QWIDGETSIZE_MAX, so a huge magnification stops growing the
    // widget there.
    const auto covering = [](double length) { return std::clamp(IntegerGeometry::ceilInt(length), 0, QWIDGETSIZE_MAX); };
    const QSize size(covering(m_exactSize.width()), covering(m_exactSize.height()));
    if (this->size() != size)
        resize(size);
}

std::optional<QSize> CanvasView::_changeMagnificationInScrollArea(double magnification)
{
    if (magnification == m_magnification)
        return std::nullopt;
    setMagnification(magnification);
    const QAbstractScrollArea* scrollArea = enclosingScrollArea();
    if (!scrollArea)
        return std::nullopt;
    return scrollArea->viewport()->size();
}

void CanvasView::_scrollToCenter(QPointF point, QSize clip)
{
    _scrollTo(QPointF(point.x() - clip.width() / 2.0, point.y() - clip.height() / 2.0));
}

void CanvasView::setMagnificationCenteredAtCanvasPoint(double magnification, QPointF canvasPoint)
{
    if (const std::optional<QSize> clip = _changeMagnificationInScrollArea(magnification))
        _scrollToCenter(pointForCanvasPoint(canvasPoint), *clip);
}

void CanvasView::setMagnificationPinnedAtCanvasPoint(double magnification, QPointF canvasPoint)
{
    const std::optional<QSize> changedClip = _changeMagnificationInScrollArea(magnification);
    if (!changedClip)
        return;
    const QSize clip = *changedClip;
    QPointF mouse;
    if (!_isMouseOverView(&mouse)) {
        _scrollToCenter(pointForCanvasPoint(canvasPointAtCenter()), clip);
        return;
    }
    const double scale = pointsPerCanvasPixel();
    const QPointF offset = canvasPoint - canvasPointForPoint(mouse);
    const QRectF visible = visibleRect();
    const double x = visible.width() < clip.width() ? -std::round((clip.width() - visible.width()) / 2)
                                                    : visible.x() + offset.x() * scale;
    const double y = visible.height() < clip.height() ? -std::round((clip.height() - visible.height()) / 2)
                                                      : visible.y() + offset.y() * scale;
    _scrollTo(QPointF(x, y));
}

void CanvasView::_scrollTo(QPointF point)
{
    QAbstractScrollArea* scrollArea = enclosingScrollArea();
    if (!scrollArea)
        return;
    // The scroll bars keep the position within the scrollable range.
    scrollArea->horizontalScrollBar()->setValue(IntegerGeometry::roundedInt(point.x()));
    // Scroll bars take whole points, so the view may end up to half a point away from the place
    // asked for.
    scrollArea->verticalScrollBar()->setValue(IntegerGeometry::roundedInt(point.y()));
}

QPointF CanvasView::canvasPointAtCenter() const
{
    return canvasPointForPoint(convertFromWidget(visibleRect().center()));
}

// Being somewhere inside a scroll area is not enough: the parent must be the area's viewport, as
// only that widget's content moves with the scroll bars.
QAbstractScrollArea* CanvasView::enclosingScrollArea() const
{
    QWidget* viewport = parentWidget();
    if (!viewport)
        return nullptr;
    auto* scrollArea = qobject_cast<QAbstractScrollArea*>(viewport->parentWidget());
    if (!scrollArea || scrollArea->viewport() != viewport)
        return nullptr;
    return scrollArea;
}

QRectF CanvasView::visibleRect() const
{
    const QAbstractScrollArea* scrollArea = enclosingScrollArea();
    if (!scrollArea)
        return QRectF(QPointF(), QSizeF(size()));
    const QWidget* viewport = scrollArea->viewport();
    // The viewport's corner in this view's coordinates is the scroll position: scrolled right by
    // 120, the clip starts at x 120. The intersection below cuts off viewport space beyond the
    // view.
    const QRectF clip(QPointF(mapFrom(viewport, QPoint(0, 0))), QSizeF(viewport->size()));
    return clip.intersected(QRectF(QPointF(), QSizeF(size())));
}

// Object views and labels

void CanvasView::addCanvasObjectView(CanvasObjectView* view)
{
    addCanvasObjectViews({ view });
}

// Views come in bulk when a stored canvas is shown; they are sorted once,
// not once for each.
void CanvasView::addCanvasObjectViews(const std::vector<CanvasObjectView*>& views)
{
    std::unordered_set<CanvasObjectView*> present;
    present.reserve(m_canvasObjectViews.size() + views.size());
    present.insert(m_canvasObjectViews.begin(), m_canvasObjectViews.end());
    m_canvasObjectViews.reserve(m_canvasObjectViews.size() + views.size());
    m_labelLayer->reserve(views.size());
    bool added = false;
    for (CanvasObjectView* view : views) {
        if (!view || !present.insert(view).second)
            continue;
        view->setParent(this);
        view->_setCanvasView(this);
        m_canvasObjectViews.push_back(view);
        added = true;
        m_labelLayer->addLabelForView(view);
    }
    if (!added)
        return;
    _sortCanvasObjectViews();
    m_needsObjectViewReorder = true;
    setNeedsLayout();
}

void CanvasView::removeCanvasObjectView(CanvasObjectView* view)
{
    const auto found = std::find(m_canvasObjectViews.begin(), m_canvasObjectViews.end(), view);
    if (found == m_canvasObjectViews.end())
        return;
    m_labelLayer->removeLabelForView(view);
    _setNeedsDisplayForObjectView(view);
    m_canvasObjectViews.erase(found);
    view->_setCanvasView(nullptr);
    // Released later: the view may be in the middle of its own gesture.
    view->deleteLater();
    // Labels that stepped aside for this view may go back to their centre.
    setNeedsLayout();
}

void CanvasView::updateCanvasObjectView(CanvasObjectView* view)
{
    setNeedsLayout();
    if (!view || !view->canvasObject())
        return;
    if (MeasurementLabel* label = m_labelLayer->labelForGUID(view->canvasObject()->GUID()))
        label->updateText();
}

const std::vector<MeasurementLabel*>& CanvasView::measurementLabels() const
{
    return m_labelLayer->labels();
}

MeasurementLabel* CanvasView::measurementLabelForGUID(const QString& GUID) const
{
    return m_labelLayer->labelForGUID(GUID);
}

QRectF CanvasView::measurementLabelFrame(const MeasurementLabel* label) const
{
    return label ? label->frame() : QRectF();
}

void CanvasView::makeVisibleAndPopInLabelForView(CanvasObjectView* view)
{
    if (view && view->canvasObject()) {
        if (MeasurementLabel* label = m_labelLayer->labelForGUID(view->canvasObject()->GUID())) {
            label->setVisible(true);
            label->doPopInAnimationWithDuration(0.25);
        }
    }
    if (CanvasViewDelegate* delegate = this->delegate())
        delegate->canvasViewDidFinalizeNewbornWithView(this, view);
}

void CanvasView::_sortCanvasObjectViews()
{
    // The stacking keys are read once a view rather than at every one of
    // the sort's comparisons: with a large canvas, reading them was most
    // of the sort.
    struct Keyed {
        int order;
        double timestamp;
        CanvasObjectView* view;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_canvasObjectViews.size());
    for (CanvasObjectView* view : m_canvasObjectViews)
        keyed.push_back({ view->canvasOrder(), CanvasLayout::stackingTimestampOf(view), view });
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.order != b.order ? a.order > b.order : a.timestamp > b.timestamp;
    });
    for (size_t index = 0; index < keyed.size(); ++index)
        m_canvasObjectViews[index] = keyed[index].view;
}

// Questions of the object views, passed to the delegate

CanvasObjectView* CanvasView::duplicateObjectView(CanvasObjectView* view)
{
    CanvasViewDelegate* delegate = this->delegate();
    // Null both when there is no delegate and when the delegate makes no duplicate, so callers
    // must check.
    return delegate ? delegate->canvasViewDuplicateObjectView(this, view) : nullptr;
}

void CanvasView::objectViewDoubleClick(CanvasObjectView* view)
{
    if (CanvasViewDelegate* delegate = this->delegate())
        delegate->canvasViewObjectViewDoubleClick(this, view);
}

bool CanvasView::shouldTrackObjectView(CanvasObjectView* view)
{
    CanvasViewDelegate* delegate = this->delegate();
    // Without a delegate no view may be tracked, and canvasObjectHitTest then finds nothing.
    return delegate && delegate->canvasViewShouldTrackObjectView(this, view);
}

void CanvasView::willTrackObjectView(CanvasObjectView* view)
{
    if (CanvasViewDelegate* delegate = this->delegate())
        delegate->canvasViewWillTrackObjectView(this, view);
}

void CanvasView::didTrackObjectView(CanvasObjectView* view)
{
    if (CanvasViewDelegate* delegate = this->delegate())
        delegate->canvasViewDidTrackObjectView(this, view);
}

// Layout

void CanvasView::layoutNow()
{
    layoutIfNeeded();
}

void CanvasView::contentScaleFactorDidChange()
{
    // The view learns its scale when it is first shown, often just after a
    // layout made with that very scale, which a canvas of many objects
    // should not run twice.
    if (m_hasLaidOut && backingScaleFactor() == m_layoutScaleFactor) {
        update();
        return;
    }
    LayerView::contentScaleFactorDidChange();
}

void CanvasView::layoutSubviews()
{
    LayerView::layoutSubviews();
    m_hasLaidOut = true;
    m_layoutScaleFactor = backingScaleFactor();
    sizeToFit();
    // Every view and label may move (a zoom moves them all): the areas to
    // repaint are gathered and asked for together.
    m_gatheringDisplay = true;
    _layoutObjectViews();
    m_needsObjectViewReorder = false;
    _layoutMeasurementLabels();
    m_gatheringDisplay = false;
    _setNeedsDisplayInGatheredAreas();
    _recomputeCursorRects();
}

void CanvasView::_layoutObjectViews()
{
    const double scale = pointsPerCanvasPixel();
    const QAbstractScrollArea* scrollArea = enclosingScrollArea();
    const QSizeF scrollAreaSize = scrollArea ? QSizeF(scrollArea->size()) : QSizeF(0, 0);
    for (auto view = m_canvasObjectViews.rbegin(); view != m_canvasObjectViews.rend(); ++view) {
        const QRectF frame = CanvasLayout::frameForCanvasLayout((*view)->rectForCanvasLayout(),
            (*view)->paddingForCanvasLayout(), scale, scrollAreaSize, m_exactSize);
        (*view)->setFrame(frame);
        (*view)->_scaleFactorMayHaveChanged();
    }
    if (m_needsObjectViewReorder)
        update();
}

void CanvasView::_layoutMeasurementLabels()
{
    m_labelLayer->layout(m_canvasObjectViews);
}

void CanvasView::_preferencesDidChange()
{
    // Every label's text may change at once (the scale setting).
    m_gatheringDisplay = true;
    m_labelLayer->updateTexts();
    m_gatheringDisplay = false;
    _setNeedsDisplayInGatheredAreas();
    setNeedsLayout();
}

// Painting

QRectF CanvasView::_paintedArea(const CanvasObjectView* view) const
{
    // Includes what a view paints outside its frame, such as shadows. Repainting needs this area,
    // while hit tests use the bare frame.
    return view->drawingOutsets().outset(view->frame());
}

void CanvasView::_setNeedsDisplayForObjectView(const CanvasObjectView* view)
{
    _setNeedsDisplayInRect(_paintedArea(view));
}

void CanvasView::_setNeedsDisplayInRect(const QRectF& rect)
{
    if (m_gatheringDisplay) {
        m_gatheredAreas.push_back(rect);
        return;
    }
    // A point of margin covers the rounding to device pixels.
    const QRect area = IntegerGeometry::enclosingRect(rect).adjusted(-1, -1, 1, 1).intersected(this->rect());
    if (!area.isEmpty())
        update(area);
}

void CanvasView::_setNeedsDisplayInGatheredAreas()
{
    std::vector<QRectF> areas;
    areas.swap(m_gatheredAreas);
    // Each area asked for separately joins Qt's region of what to repaint,
    // which grows costlier with every piece: beyond a few, one area covers
    // them all.
    if (areas.size() > maximumSeparateDisplayAreas) {
        QRectF all;
        for (const QRectF& area : areas)
            all |= area;
        areas.assign(1, all);
    }
    for (const QRectF& area : areas)
        _setNeedsDisplayInRect(area);
}

void CanvasView::drawRect(QPainter& painter, const QRectF& dirtyRect)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::Antialiasing, false);

    const double scale = pointsPerCanvasPixel();
    const QRectF imageArea(0, 0, m_displayImage.width() * scale, m_displayImage.height() * scale);
    if (m_displayImage.isNull() || !imageArea.contains(dirtyRect))
        painter.fillRect(dirtyRect, DarkBackgroundColor());

    if (!m_displayImage.isNull() && scale > 0) {
        _drawScreenshot(painter, dirtyRect);
        if (!m_firstFramePainted) {
            m_firstFramePainted = true;
            logPhase("canvas-first-frame");
        }
    }

    for (auto view = m_canvasObjectViews.rbegin(); view != m_canvasObjectViews.rend(); ++view) {
        if (!CanvasLayout::intersects(_paintedArea(*view), dirtyRect))
            continue;
        painter.save();
        (*view)->paint(painter, dirtyRect);
        painter.restore();
    }
    // The labels lie above every object view.
    m_labelLayer->paint(painter, dirtyRect);
}

void CanvasView::_drawScreenshot(QPainter& painter, const QRectF& dirtyRect)
{
    // Only the pixels under the dirty area are drawn, each as a block of
    // device pixels without smoothing.
    const double scale = pointsPerCanvasPixel();
    // The limit itself is allowed because right and bottom are exclusive ends, one past the last
    // pixel.
    const auto pixelIndex = [](int value, int limit) { return std::clamp(value, 0, limit); };
    // Rounding outwards takes in pixels that are only partly dirty. At 2 points per pixel a dirty
    // span from 3 to 9 covers pixels 1 up to but not including 5, drawn from 2 to 10.
    const int left = pixelIndex(IntegerGeometry::floorInt(dirtyRect.left() / scale), m_displayImage.width());
    const int top = pixelIndex(IntegerGeometry::floorInt(dirtyRect.top() / scale), m_displayImage.height());
    const int right = pixelIndex(IntegerGeometry::ceilInt(dirtyRect.right() / scale), m_displayImage.width());
    const int bottom = pixelIndex(IntegerGeometry::ceilInt(dirtyRect.bottom() / scale), m_displayImage.height());
    if (right <= left || bottom <= top)
        return;
    const QRect source(left, top, right - left, bottom - top);
    const QRectF target(left * scale, top * scale, source.width() * scale, source.height() * scale);

    // At a whole number of device pixels per canvas pixel the blocks are
    // made by repeating pixels and rows, which costs the same at any
    // magnification; the painter's scaling costs more the larger the blocks.
    const double ratio = DevicePixelRatio(painter);
    // Device pixels per canvas pixel, by the ratio of the device painted on: 2 points at ratio 2
    // make blocks of 4.
    const double blockSize = scale * ratio;
    // Ready-made blocks must land one to one on device pixels, so the painter may be moved but not
    // scaled or rotated. Below 2 there is nothing to repeat.
    const bool wholeBlocks = blockSize >= 2 && blockSize <= 256 && blockSize == std::round(blockSize)
        && painter.worldTransform().type() <= QTransform::TxTranslate;
    if (!wholeBlocks) {
        painter.drawImage(target, m_displayImage, QRectF(source));
        return;
    }
    const int block = int(blockSize);
    const int width = source.width() * block;
    // Limits the scratch image to 65536 device pixels across: 1024 columns at blocks of 64 still
    // fit, one more goes to the painter.
    if (width > 1 << 16) {
        painter.drawImage(target, m_displayImage, QRectF(source));
        return;
    }
    // Bands of a few hundred device rows keep the scratch small whatever
    // the dirty area.
    const int bandRows = std::max(1, 256 / block);
    // The scratch is kept between paints and only grows, so most repaints allocate nothing. It may
    // be larger than the band at hand.
    if (m_blockImage.width() < width || m_blockImage.height() < bandRows * block)
        m_blockImage = QImage(std::max(width, m_blockImage.width()), std::max(bandRows * block, m_blockImage.height()),
            QImage::Format_RGB32);
    // Set at each paint, as a kept scratch may have been made for another ratio.
    m_blockImage.setDevicePixelRatio(ratio);
    const size_t rowBytes = size_t(width) * sizeof(quint32);
    for (int bandTop = 0; bandTop < source.height(); bandTop += bandRows) {
        const int rows = std::min(bandRows, source.height() - bandTop);
        for (int row = 0; row < rows; ++row) {
            const auto* from = reinterpret_cast<const quint32*>(m_displayImage.constScanLine(top + bandTop + row)) + left;
            // Only the first device row of a block is filled pixel by pixel; the remaining block -
            // 1 rows are copied from it.
            auto* first = reinterpret_cast<quint32*>(m_blockImage.scanLine(row * block));
            for (int column = 0; column < source.width(); ++column)
                std::fill_n(first + column * block, block, from[column]);
            for (int repeat = 1; repeat < block; ++repeat)
                std::memcpy(m_blockImage.scanLine(row * block + repeat), first, rowBytes);
        }
        const QPointF origin(target.left(), (top + bandTop) * scale);
        // The source rectangle leaves out the rest of the scratch, which may hold pixels of an
        // earlier band or paint when the last band is shorter.
        painter.drawImage(origin, m_blockImage, QRectF(0, 0, width, rows * block));
    }
}

// Mouse handling

void CanvasView::mousePressEvent(QMouseEvent* event)
{
    _handlePress(event);
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click: object views report it, the
    // empty canvas treats it as another press.
    _handlePress(event);
}

void CanvasView::_handlePress(QMouseEvent* event)
{
    if (isTrackingGesture())
        return;
    // Everything below learns the press to the device pixel.
    const std::unique_ptr<QMouseEvent> converted = convertedMouseEvent(event, this);
    event = converted.get();
    const QPointF point = convertFromWidget(event->position());

    // Labels lie above every object view; a press on one is a press on its
    // object's view.
    if (MeasurementLabel* label = m_labelLayer->labelAtPoint(point)) {
        auto* owner = dynamic_cast<CanvasObjectView*>(label->owningObjectView());
        if (!owner || !owner->mouseDown(event))
            _mouseDown(event);
        return;
    }
    if (CanvasObjectView* view = _objectViewAtPoint(point)) {
        if (view->mouseDown(event))
            return;
    }
    _mouseDown(event);
}

CanvasObjectView* CanvasView::_objectViewAtPoint(QPointF point) const
{
    // The first hit is the topmost one. The delegate is not consulted here, unlike in
    // canvasObjectHitTest.
    for (CanvasObjectView* view : m_canvasObjectViews) {
        if (CanvasLayout::containsPoint(view->frame(), point))
            return view;
    }
    return nullptr;
}

void CanvasView::_mouseDown(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    CanvasViewDelegate* delegate = this->delegate();
    // The delegate sees the press before any tracking begins. It may decline it, or start a
    // gesture of its own during the call, and in both cases no second gesture may be started here.
    if (!delegate || !delegate->canvasViewMouseDownWithEvent(this, event) || isTrackingGesture()) {
        invalidateCursors();
        return;
    }
    invalidateCursors();
    // The handlers can outlive the view, so they hold it weakly; with the view gone the handler
    // returns true, which ends the gesture.
    const QPointer<CanvasView> self(this);
    beginGestureTracking(
        [self](QInputEvent* input) {
            if (!self)
                return true;
            // Keys wait until a tool's gesture is over; only mouse events come.
            auto* mouseEvent = static_cast<QMouseEvent*>(input);
            // Looked up for each event, since the delegate may change or go away in the middle of
            // a gesture.
            CanvasViewDelegate* delegate = self->delegate();
            if (input->type() == QEvent::MouseButtonRelease) {
                if (delegate)
                    delegate->canvasViewMouseUpWithEvent(self, mouseEvent);
                return true;
            }
            if (delegate)
                delegate->canvasViewMouseDraggedWithEvent(self, mouseEvent);
            return false;
        },
        false,
        [self] {
            if (self)
                self->invalidateCursors();
        });
}

// The handler returns true to end the gesture. With receivesKeys set it must look at the event's
// type before casting, because key events come too.
void CanvasView::beginGestureTracking(GestureHandler handler, bool receivesKeys, std::function<void()> completion)
{
    m_gestureRouter->begin(std::move(handler), receivesKeys, std::move(completion));
}

bool CanvasView::isTrackingGesture() const
{
    return m_gestureRouter->isActive();
}

void CanvasView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves with a button held are drags and belong to the gesture's handler, not to hovering.
    if (event->buttons() != Qt::NoButton || !isActiveWindow())
        return;
    invalidateCursors();
    if (CanvasViewDelegate* delegate = this->delegate()) {
        const auto converted = convertedMouseEvent(event, this);
        delegate->canvasViewMouseMovedWithEvent(this, converted.get());
    }
}

void CanvasView::enterEvent(QEnterEvent* event)
{
    LayerView::enterEvent(event);
    invalidateCursors();
}

void CanvasView::leaveEvent(QEvent* event)
{
    LayerView::leaveEvent(event);
    // The arrow stays when the mouse has really left, because invalidateCursors then returns
    // early; if the mouse is still over the view, the right cursor is worked out again.
    setCursor(Qt::ArrowCursor);
    if (CanvasViewDelegate* delegate = this->delegate())
        delegate->canvasViewMouseExitedWithEvent(this, event);
    invalidateCursors();
}

// Cursor

void CanvasView::invalidateCursors()
{
    _recomputeCursorRects();
}

void CanvasView::_recomputeCursorRects()
{
    QPointF location;
    if (!_isMouseOverView(&location))
        return;
    std::optional<QCursor> wanted;
    // An object view's own cursor comes first, then the tool's from the delegate. With neither,
    // the view falls back to its parent's cursor.
    if (const CanvasObjectView* view = canvasObjectHitTest(location))
        wanted = view->cursor();
    if (!wanted) {
        if (CanvasViewDelegate* delegate = this->delegate())
            wanted = delegate->cursorForCanvasView(this);
    }
    if (!wanted) {
        unsetCursor();
        return;
    }
    // cursor() returns the parent's cursor while none is set here, so equality alone would not
    // show that this view has its own. Skipping equal cursors avoids setting one on each mouse
    // move.
    if (!testAttribute(Qt::WA_SetCursor) || !sameCursor(cursor(), *wanted))
        setCursor(*wanted);
}

// Finds the topmost view at the point that the delegate lets be tracked. A view it refuses is
// passed over and the ones below are tried, so a refused view does not hide the cursor of one
// beneath it.
CanvasObjectView* CanvasView::canvasObjectHitTest(QPointF point)
{
    for (CanvasObjectView* view : m_canvasObjectViews) {
        if (CanvasLayout::containsPoint(view->frame(), point) && shouldTrackObjectView(view))
            return view;
    }
    return nullptr;
}

} // namespace tarvel
