#include "GrappleTool.h"

#include "ToolOwner.h"
#include "analysis/GrappleCalculatorProtocol.h"
#include "analysis/GrappleCalculatorRegistry.h"
#include "analysis/ImageDistanceMap.h"
#include "canvasview/CanvasObjectView.h"
#include "canvasview/CanvasView.h"
#include "canvasview/LineObjectView.h"
#include "canvasview/ResizeKnobView.h"
#include "model/Canvas.h"
#include "model/Guide.h"
#include "model/Line.h"
#include "model/Rectangle.h"
#include "platform/IntegerGeometry.h"
#include "platform/ModifierState.h"
#include "readout/CursorInfo.h"
#include "settings/MeasurementText.h"
#include "system/Cursors.h"

#include <QMouseEvent>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <typeinfo>

namespace tarvel {

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

std::atomic<GrappleCalculatorRegistry*> calculatorRegistry { nullptr };
std::atomic<GrappleCalculatorProtocol*> foundCalculator { nullptr };

// The nearest stops on either side of a pixel along the grapple's axis, as
// whole pixels: a stop before the pixel moves the run's start up to it, a
// stop at or after it moves the end down to it. Stops outside the image, and
// infinite or NaN ones, change nothing.
struct NearestStops {
    NearestStops(quint64 position, quint64 extent)
        : at(double(position))
        , after(extent)
    {
    }

    void add(double stop)
    {
        if (stop < at) {
            if (stop > double(before))
                before = quint64(stop);
        } else if (stop < double(after)) {
            after = quint64(stop);
        }
    }

    double at;
    quint64 before = 0;
    quint64 after;
};

// "%@ %C %g%%": the length, an em dash and the threshold as a percentage.
QString lengthWithThresholdText(double length, int threshold)
{
    const float percent = std::round(float(threshold) / 255.0f * 100.0f);
    return QStringLiteral("%1 %2 %3%").arg(MeasurementString(length), QChar(0x2014), QString::number(percent, 'g', 6));
}

} // namespace

GrappleTool::GrappleTool(const QVariantMap& dictionary)
    : Tool(dictionary)
    , m_vertical(booleanNumberForKey(dictionary, verticalKey(), true))
    , m_lastPreviewGrapplePoint(notANumber, notANumber)
{
    m_distanceMapObservation = NotificationCenter::defaultCenter().addObserver(ImageDistanceMapReadyNotification,
        [this](const Notification& notification) { _handleDistanceMapReady(notification); });
}

GrappleTool::~GrappleTool() = default;

QString GrappleTool::verticalKey()
{
    return QStringLiteral("vertical");
}

QString GrappleTool::previewGrappleKey()
{
    return CursorInfo::previewGrappleKey();
}

QString GrappleTool::newGrappleKey()
{
    return CursorInfo::newGrappleKey();
}

GrappleCalculatorProtocol* GrappleTool::calculator()
{
    if (GrappleCalculatorProtocol* found = foundCalculator.load())
        return found;
    GrappleCalculatorRegistry* registry = calculatorRegistry.load();
    GrappleCalculatorProtocol* found
        = registry ? registry->lastRegistered() : GrappleCalculatorRegistry::shared().lastRegistered();
    if (found)
        foundCalculator.store(found);
    return found;
}

bool GrappleTool::isEnabled()
{
    return calculator() != nullptr;
}

void GrappleTool::setCalculatorRegistryForTesting(GrappleCalculatorRegistry* registry)
{
    calculatorRegistry.store(registry);
    foundCalculator.store(nullptr);
}

void GrappleTool::setVertical(bool vertical)
{
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    emit verticalChanged(m_vertical);
}

bool GrappleTool::calculatedIsVertical() const
{
    return m_vertical != isOptionKeyDown();
}

void GrappleTool::setTolerance(int tolerance)
{
    if (tolerance == m_tolerance)
        return;
    m_tolerance = tolerance;
    emit toleranceChanged(m_tolerance);
}

void GrappleTool::setAttachesToGuides(bool attachesToGuides)
{
    if (attachesToGuides == m_attachesToGuides)
        return;
    m_attachesToGuides = attachesToGuides;
    emit attachesToGuidesChanged(m_attachesToGuides);
}

void GrappleTool::writeToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(verticalKey(), m_vertical);
}

std::optional<QCursor> GrappleTool::cursor() const
{
    return calculatedIsVertical() ? Cursors::grappleVerticalCursor() : Cursors::grappleHorizontalCursor();
}

const ToolDescription GrappleTool::description { "grapple", QT_TRANSLATE_NOOP("tarvel::Tool", "Grapple"), "ToolbarGrapple",
    QT_TRANSLATE_NOOP("tarvel::Tool", "Grapple (G)"), u'g' };

bool GrappleTool::canSelectCanvasObject(const CanvasObject* object) const
{
    return dynamic_cast<const Line*>(object) != nullptr;
}

// The computation

void GrappleTool::_updateLine(const std::shared_ptr<Line>& line, QPointF point, quint8 threshold)
{
    Canvas* canvas = owner() ? owner()->canvas() : nullptr;
    if (!line || !canvas)
        return;
    const quint8* horizontalPlane = canvas->horizontalDistancePlane();
    const quint8* verticalPlane = canvas->verticalDistancePlane();
    const quint64 width = canvas->distancePlaneWidth();
    const quint64 height = canvas->distancePlaneHeight();
    const GrappleCalculatorProtocol* calculator = GrappleTool::calculator();
    if (!horizontalPlane || !verticalPlane || !calculator) {
        // The planes are still being built: the latest request waits for them.
        m_waitingLine = line;
        m_waitingPoint = point;
        m_waitingThreshold = threshold;
        return;
    }
    // NaN fails every comparison, so it is caught here too.
    if (!(point.x() >= 0 && point.y() >= 0 && point.x() < double(width) && point.y() < double(height)))
        return;
    m_waitingLine.reset();

    const quint64 x = quint64(std::floor(point.x()));
    const quint64 y = quint64(std::floor(point.y()));
    const bool vertical = line->isVertical();
    const quint64 along = vertical ? y : x;
    const quint64 extent = vertical ? height : width;

    // A vertical grapple is stopped by horizontal guides and by the top and
    // bottom of rectangles over its column; a horizontal one likewise.
    NearestStops stops(along, extent);
    if (!canvas->isGroupNameHidden(Guide::groupName())) {
        for (const auto& object : canvas->canvasObjectsWithGroupName(Guide::groupName())) {
            // The group holds only guides.
            if (typeid(*object) != typeid(Guide))
                continue;
            const auto& guide = static_cast<const Guide&>(*object);
            if (guide.isVertical() != vertical)
                stops.add(guide.offset());
        }
    }
    if (!canvas->isGroupNameHidden(Rectangle::groupName())) {
        const double across = double(vertical ? x : y);
        for (const auto& rectangle : canvas->canvasObjectsWithGroupName(Rectangle::groupName())) {
            const QRectF rect = rectangle->rect();
            if (vertical && rect.left() <= across && across < rect.right()) {
                stops.add(rect.top());
                stops.add(rect.bottom());
            } else if (!vertical && rect.top() <= across && across < rect.bottom()) {
                stops.add(rect.left());
                stops.add(rect.right());
            }
        }
    }

    // Only pixels between the nearest stops can end the run, so the
    // calculator is shown no others. It never examines the first pixel it is
    // given, so the window starts one before the stop; and it needs the
    // pointer's own pixel even when a stop lies right there.
    const quint64 windowStart = stops.before > 0 ? stops.before - 1 : 0;
    const quint64 windowEnd = std::max(stops.after, along + 1);
    quint64 first = 0;
    quint64 end = 0;
    if (vertical) {
        calculator->calculateVerticalGrapple(verticalPlane + windowStart * width, width, windowEnd - windowStart, x,
            y - windowStart, threshold, &first, &end);
    } else {
        calculator->calculateHorizontalGrapple(horizontalPlane + y * width + windowStart, windowEnd - windowStart, 1,
            x - windowStart, 0, threshold, &first, &end);
    }
    // When no edge ends the run the calculator answers one past the window;
    // the nearer stop wins, and without one the image's end, so the grapple
    // covers only pixels of the image.
    first = std::max(first + windowStart, stops.before);
    end = std::min(end + windowStart, stops.after);
    if (vertical)
        line->setRect(QRectF(double(x), double(first), 1, double(end) - double(first)));
    else
        line->setRect(QRectF(double(first), double(y), double(end) - double(first), 1));
}

void GrappleTool::_handleDistanceMapReady(const Notification&)
{
    if (m_waitingLine) {
        // Copied, because the computation clears the waiting request.
        const std::shared_ptr<Line> line = m_waitingLine;
        _updateLine(line, m_waitingPoint, m_waitingThreshold);
    }
    updatePreviewGrapple();
}

// The preview

void GrappleTool::updatePreviewGrapple()
{
    Canvas* canvas = owner() ? owner()->canvas() : nullptr;
    if (!canvas || !owner()->isToolSelected(this) || std::isnan(m_lastPreviewGrapplePoint.x())) {
        _removePreviewGrapple();
        return;
    }
    const bool vertical = calculatedIsVertical();
    if (m_previewGrapple && m_previewGrapple->isVertical() != vertical) {
        canvas->removeCanvasObject(m_previewGrapple);
        m_previewGrapple.reset();
    }
    if (!m_previewGrapple) {
        auto preview = Line::lineVertical(vertical);
        preview->setParticipatesInUndo(false);
        preview->setPersistent(false);
        preview->setPreview(true);
        m_previewGrapple = preview;
        canvas->addCanvasObject(preview);
    }
    // Held here too: a canvas delegate may call back into the tool.
    const std::shared_ptr<Line> preview = m_previewGrapple;
    _updateLine(preview, m_lastPreviewGrapplePoint, calculatedThreshold());
    if (preview->length() == 0) {
        _removePreviewGrapple();
        return;
    }
    CursorInfo::sharedInstance()->setTextForKey(MeasurementString(preview->length()), previewGrappleKey());
}

void GrappleTool::_removePreviewGrapple()
{
    CursorInfo::sharedInstance()->setTextForKey(QString(), previewGrappleKey());
    const std::shared_ptr<Line> preview = std::move(m_previewGrapple);
    m_previewGrapple.reset();
    if (!preview)
        return;
    if (const std::shared_ptr<Canvas> canvas = preview->canvas())
        canvas->removeCanvasObject(preview);
}

void GrappleTool::_updateLastPreviewGrapplePointWithCurrentMouseLocation()
{
    const CanvasView* view = owner() ? owner()->canvasView() : nullptr;
    if (!view)
        return;
    QPointF point;
    if (view->convertMouseLocationToCanvasPoint(&point))
        m_lastPreviewGrapplePoint = point;
}

// Events

void GrappleTool::reset()
{
    Tool::reset();
    _removePreviewGrapple();
    m_lastPreviewGrapplePoint = QPointF(notANumber, notANumber);
}

void GrappleTool::didSelect()
{
    _updateLastPreviewGrapplePointWithCurrentMouseLocation();
    updatePreviewGrapple();
}

void GrappleTool::didUnselect()
{
    reset();
    updatePreviewGrapple();
}

void GrappleTool::canvasWindowDidAppear()
{
    if (!owner() || !owner()->isToolSelected(this))
        return;
    _updateLastPreviewGrapplePointWithCurrentMouseLocation();
    updatePreviewGrapple();
}

void GrappleTool::flagsChangedWithEvent(QKeyEvent*)
{
    updatePreviewGrapple();
}

void GrappleTool::mouseMovedWithEvent(QMouseEvent* event)
{
    m_lastPreviewGrapplePoint = _canvasPointForEvent(event);
    updatePreviewGrapple();
}

void GrappleTool::mouseExitedWithEvent(QEvent*)
{
    m_lastPreviewGrapplePoint = QPointF(notANumber, notANumber);
    updatePreviewGrapple();
}

bool GrappleTool::mouseDownWithEvent(QMouseEvent* event)
{
    _removePreviewGrapple();
    Canvas* canvas = owner() ? owner()->canvas() : nullptr;
    if (!canvas || !event)
        return true;
    const bool vertical = calculatedIsVertical();
    m_downPoint = _windowLocationForEvent(event);
    m_originalPoint = _canvasPointForEvent(event);
    m_originalThreshold = calculatedThreshold();
    m_newGrapple = Line::lineVertical(vertical);
    canvas->addCanvasObject(m_newGrapple);
    if (CanvasObjectView* view = owner()->viewForCanvasObject(m_newGrapple.get())) {
        view->setNewborn(true);
        view->startTrackingWithEvent(event, m_originalPoint);
    }
    _updateNewGrappleWithEvent(event);
    return true;
}

void GrappleTool::mouseDraggedWithEvent(QMouseEvent* event)
{
    _updateNewGrappleWithEvent(event);
}

void GrappleTool::mouseUpWithEvent(QMouseEvent* event)
{
    if (!m_newGrapple || !event)
        return;
    _updateNewGrappleWithEvent(event);
    if (CanvasObjectView* view = owner() ? owner()->viewForCanvasObject(m_newGrapple.get()) : nullptr) {
        // Still newborn: its label pops in and the owner hears it is final.
        view->endTrackingWithEvent(event, _canvasPointForEvent(event));
        view->setNewborn(false);
    }
    CursorInfo::sharedInstance()->setTextForKey(QString(), newGrappleKey());
    m_newGrapple.reset();
}

void GrappleTool::_updateNewGrappleWithEvent(QMouseEvent* event)
{
    if (!m_newGrapple || !event)
        return;
    // Window coordinates grow downwards here, so dragging up or to the
    // right raises the threshold.
    const QPointF location = _windowLocationForEvent(event);
    const double rise = std::max(location.x() - m_downPoint.x(), m_downPoint.y() - location.y());
    const double raised = std::trunc(double(m_originalThreshold) + rise);
    const int threshold = std::clamp(IntegerGeometry::clampedInt(raised), 0, 255);

    // Held here too: a canvas delegate may call back into the tool.
    const std::shared_ptr<Line> grapple = m_newGrapple;
    _updateLine(grapple, m_originalPoint, quint8(threshold));
    const QString text = threshold == m_originalThreshold ? MeasurementString(grapple->length())
                                                          : lengthWithThresholdText(grapple->length(), threshold);
    CursorInfo::sharedInstance()->setTextForKey(text, newGrappleKey());
}

bool GrappleTool::letsObjectViewTrack(const CanvasObjectView* view) const
{
    return qobject_cast<const LineObjectView*>(view)
        || qobject_cast<const ResizeKnobView*>(view);
}

} // namespace tarvel
