/*
 * Draws a guide line and lets the user drag it across the canvas. A drag writes the mouse position
 * into the guide as its offset; the layout rectangle and padding are computed from the guide, and
 * layoutSubviews() places the line within the view's bounds. Whether a drag is running also picks
 * one of two preference colours, which paint() reads at its current animated value.
 */
#include "canvasview/GuideObjectView.h"

#include "style/DevicePixels.h"
#include "model/Guide.h"
#include "settings/Preferences.h"

#include <QPainter>

#include <limits>

namespace tarvel {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

} // namespace

GuideObjectView::GuideObjectView(QObject* parent)
    : CanvasObjectView(parent)
{
    // Nothing else here asks for a redraw when the colour changes, so a fade would not show
    // without this connection.
    connect(&m_color, &AnimatedColor::changed, this, [this] { setNeedsDisplay(); });
    _updateColorAnimated(false);
}

GuideObjectView::~GuideObjectView() = default;

// Null when the view has no object or one that is not a Guide; the methods below check for it.
std::shared_ptr<Guide> GuideObjectView::guide() const
{
    return std::dynamic_pointer_cast<Guide>(canvasObject());
}

void GuideObjectView::setGuide(std::shared_ptr<Guide> guide)
{
    setCanvasObject(std::move(guide));
}

// False without a guide as well, so such a view gets the cursor, padding and line of a horizontal
// one.
bool GuideObjectView::_isVertical() const
{
    const auto guide = this->guide();
    return guide && guide->isVertical();
}

void GuideObjectView::_updateColorAnimated(bool animated)
{
    const Preferences* preferences = Preferences::sharedInstance();
    m_color.setValue(m_trackingGuide ? preferences->activeGuideColor() : preferences->placedGuideColor(), animated);
}

void GuideObjectView::preferencesDidChange()
{
    _updateColorAnimated(true);
}

void GuideObjectView::startTrackingWithEvent(QMouseEvent*, QPointF)
{
    // A guide only ever jumps to the pixel boundary under the mouse; it
    // never takes the ordinary move.
    m_trackingGuide = true;
    _updateColorAnimated(true);
}

// Only the coordinate across the line counts: at (120, 45) a vertical guide gets offset 120, a
// horizontal one 45.
void GuideObjectView::continueTrackingWithEvent(QMouseEvent*, QPointF point)
{
    if (const auto guide = this->guide())
        guide->setOffset(guide->isVertical() ? point.x() : point.y());
}

void GuideObjectView::endTrackingWithEvent(QMouseEvent*, QPointF)
{
    // Cleared before the update, which chooses the colour from this flag.
    m_trackingGuide = false;
    _updateColorAnimated(true);
}

std::optional<QCursor> GuideObjectView::cursor() const
{
    return QCursor(_isVertical() ? Qt::SizeHorCursor : Qt::SizeVerCursor);
}

QRectF GuideObjectView::rectForCanvasLayout() const
{
    const auto guide = this->guide();
    if (!guide)
        return QRectF();
    if (guide->isVertical())
        return QRectF(guide->offset(), -infinity, 0, infinity);
    return QRectF(-infinity, guide->offset(), infinity, 0);
}

EdgeInsets GuideObjectView::paddingForCanvasLayout() const
{
    if (_isVertical())
        return EdgeInsets { 0, 2, 0, 2 };
    return EdgeInsets { 2, 0, 2, 0 };
}

void GuideObjectView::layoutSubviews()
{
    // On a high-density screen the line sits half a point earlier, so that
    // its two device pixels straddle the pixel boundary.
    const double inset = contentScaleFactor() <= 1 ? 2 : 1.5;
    const QRectF bounds = this->bounds();
    m_sublayerFrame = _isVertical() ? QRectF(inset, 0, 1, bounds.height()) : QRectF(0, inset, bounds.width(), 1);
}

void GuideObjectView::paint(QPainter& painter, const QRectF& dirtyRect)
{
    const QColor color = m_color.presentationValue();
    if (!color.isValid() || color.alpha() == 0)
        return;
    // The painter works in the canvas's coordinates, hence the shift by the frame's origin. The
    // two spare points keep the clipped ends outside the dirty area when they are rounded to
    // device pixels.
    const QRectF line = m_sublayerFrame.translated(frame().topLeft()).intersected(dirtyRect.adjusted(-2, -2, 2, 2));
    if (line.isEmpty())
        return;
    painter.fillRect(AlignedToDevicePixels(line, contentScaleFactor()), color);
}

} // namespace tarvel
