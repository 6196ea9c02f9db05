/*
 * Lets a gesture draw the selection rectangle and paints its four edges with a moving pattern. The
 * tracking methods pass each point to _updateWithPoint(), which computes the rectangle from
 * m_downPoint, stores it in the marquee and shows its size in the cursor readout. Separately, a
 * timer that runs only while the view has a canvas view turns elapsed time into m_phase, which
 * paint() uses to shift the pattern.
 */
#include "canvasview/MarqueeObjectView.h"

#include "canvasview/CanvasView.h"
#include "style/DevicePixels.h"
#include "canvasview/RectangleDrawing.h"
#include "model/Marquee.h"
#include "platform/ModifierState.h"
#include "settings/MeasurementText.h"
#include "readout/CursorInfo.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

// Qt resources of a static library must be registered by hand, and the
// registration function lives outside any namespace.
static void initializeCanvasViewResources()
{
    Q_INIT_RESOURCE(canvasview);
}

namespace tarvel {

namespace {

constexpr double secondsPerPhase = 0.04;
constexpr int phaseCount = 32;

QImage loadPattern()
{
    // Must come before the image is read, or the resource path may not be found.
    initializeCanvasViewResources();
    QImage pattern(QStringLiteral(":/canvasview/Marquee.png"));
    if (pattern.isNull())
        return pattern;
    // One pattern pixel per point, whatever the screen.
    pattern.setDevicePixelRatio(1);
    return pattern.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

MarqueeObjectView::MarqueeObjectView(QObject* parent)
    : CanvasObjectView(parent)
    , m_pattern(loadPattern())
    , m_timer(new QTimer(this))
    , m_start(std::chrono::steady_clock::now())
{
    // Integer division gives 16 ms, shorter than the 40 ms of a phase, so many ticks find the
    // phase unchanged and _tick() returns without repainting.
    m_timer->setInterval(1000 / 60);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &MarqueeObjectView::_tick);
}

MarqueeObjectView::~MarqueeObjectView() = default;

std::shared_ptr<Marquee> MarqueeObjectView::marquee() const
{
    return std::dynamic_pointer_cast<Marquee>(canvasObject());
}

void MarqueeObjectView::setMarquee(std::shared_ptr<Marquee> marquee)
{
    setCanvasObject(std::move(marquee));
}

int MarqueeObjectView::phaseForElapsedSeconds(double seconds)
{
    // Rounding down and the second modulo keep the result in 0 to 31 even for negative times:
    // -0.01 s gives step -1 and phase 31. At 1.3 s the step is 32 and the phase is 0 again.
    const long steps = long(std::floor(seconds / secondsPerPhase));
    return int(((steps % phaseCount) + phaseCount) % phaseCount);
}

bool MarqueeObjectView::isAnimating() const
{
    return m_timer->isActive();
}

void MarqueeObjectView::canvasViewDidChange()
{
    // The ants only march while the marquee is shown.
    if (canvasView())
        m_timer->start();
    else
        m_timer->stop();
}

void MarqueeObjectView::_tick()
{
    // The phase comes from the clock, not from counting ticks, so late or dropped ticks do not
    // slow the ants. m_start stays as set at construction when the timer stops and starts again.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    const int phase = phaseForElapsedSeconds(elapsed);
    if (phase == m_phase)
        return;
    m_phase = phase;
    _setNeedsDisplayOfSegments();
}

std::array<QRectF, 4> MarqueeObjectView::segmentFrames() const
{
    // One device pixel in points: 0.5 at a scale of 2.
    const double thickness = 1.0 / contentScaleFactor();
    const double width = bounds().width();
    const double height = bounds().height();
    return {
        QRectF(0, 0, width, thickness),
        QRectF(0, 0, thickness, height),
        QRectF(0, height - thickness, width, thickness),
        QRectF(width - thickness, 0, thickness, height),
    };
}

void MarqueeObjectView::_setNeedsDisplayOfSegments()
{
    // Only the edges are marked, so a step of the ants does not ask for the inside of a large
    // marquee to be repainted.
    for (const QRectF& segment : segmentFrames())
        setNeedsDisplayInRect(segment);
}

void MarqueeObjectView::startTrackingWithEvent(QMouseEvent*, QPointF point)
{
    // Every gesture draws the marquee anew from the press.
    m_downPoint = point;
    _updateWithPoint(point);
}

void MarqueeObjectView::continueTrackingWithEvent(QMouseEvent*, QPointF point)
{
    _updateWithPoint(point);
}

void MarqueeObjectView::switchTrackingWithEvent(QInputEvent*, QPointF point)
{
    if (isInMoveMode())
        return;
    // A move can carry the marquee away from the original press. Taking the corner farthest from
    // the pointer as the new fixed corner lets drawing go on from where the marquee now lies.
    if (const auto marquee = this->marquee())
        m_downPoint = RectangleDrawing::farthestCorner(marquee->rect(), point);
}

void MarqueeObjectView::endTrackingWithEvent(QMouseEvent*, QPointF point)
{
    _updateWithPoint(point);
    // Clearing must follow the update, which would otherwise put the size text back.
    CursorInfo::sharedInstance()->setTextForKey(QString(), CursorInfo::newMarqueeKey());
}

void MarqueeObjectView::_updateWithPoint(QPointF point)
{
    const auto marquee = this->marquee();
    if (!marquee)
        return;
    const QRectF rect = RectangleDrawing::drawnRect(m_downPoint, point, isInMoveMode(),
        canvasObjectRectWhenEnteredMoveMode(), pointWhenEnteredMoveMode(), currentModifiers() & Qt::ShiftModifier);
    marquee->setRect(rect);
    const double width = std::abs(rect.width());
    const double height = std::abs(rect.height());
    // A marquee without width or height, as after a plain click, shows no text rather than a size
    // with a zero in it.
    const QString text = width != 0 && height != 0 ? MeasurementSizeString(width, height) : QString();
    CursorInfo::sharedInstance()->setTextForKey(text, CursorInfo::newMarqueeKey());
}

QRectF MarqueeObjectView::rectForCanvasLayout() const
{
    const auto marquee = this->marquee();
    return marquee ? marquee->rect() : QRectF();
}

void MarqueeObjectView::paint(QPainter& painter, const QRectF& dirtyRect)
{
    if (m_pattern.isNull())
        return;
    // The pattern is anchored at the view's origin, so that it lines up
    // across the four edges, and slides along x with the phase.
    QBrush brush(m_pattern);
    QTransform transform;
    // The scale acts on the pattern first and the translation after it, so the pattern is flipped
    // about the view's top edge and the phase still moves it to the right.
    transform.translate(frame().x() + m_phase, frame().y());
    transform.scale(1, -1);
    brush.setTransform(transform);
    const double scale = contentScaleFactor();
    for (const QRectF& segment : segmentFrames()) {
        // Clipping to the dirty rectangle does not disturb the pattern, since the brush is
        // anchored by its transform and not by the area filled.
        const QRectF area = AlignedToDevicePixels(segment.translated(frame().topLeft()), scale).intersected(dirtyRect);
        if (!area.isEmpty())
            painter.fillRect(area, brush);
    }
}

} // namespace tarvel
