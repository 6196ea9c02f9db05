/*
 * Holds one zoom factor and keeps a canvas view and two rulers in step with it. Stepping and
 * slider moves both end in setMagnification(), which stores the factor, updates the views and then
 * signals what changed. Steps and slider use separate ascending tables, and indexInArray() places
 * the factor in either, so a factor between two levels is allowed.
 */
#include "MagnificationManager.h"

#include "canvasview/CanvasView.h"
#include "canvasview/RulerView.h"

#include <cmath>

namespace tarvel {

namespace {

std::vector<double> makeSliderLevels()
{
    // 0.66 rather than two thirds, so that the text reads "66%".
    std::vector<double> levels { 0.25, 0.5, 0.66 };
    // Level n lands at index n + 2: 1 is at 3 and 64 at 66, which makes 67 slider positions.
    for (int level = 1; level <= 64; ++level)
        levels.push_back(level);
    return levels;
}

} // namespace

MagnificationManager::MagnificationManager(QObject* parent)
    : QObject(parent)
{
}

MagnificationManager::~MagnificationManager() = default;

void MagnificationManager::setMagnification(double magnification)
{
    const double previous = m_magnification;
    // Position and text are computed from m_magnification, so the old ones must be read before it
    // is overwritten. Going from 1 to 1.5 keeps position 3 but turns "100%" into "150%", so the
    // position signal stays silent.
    const int previousPosition = tickMarkPosition();
    const QString previousText = stringValue();
    m_magnification = magnification;

    if (m_canvasView)
        m_canvasView->setMagnification(magnification);
    if (m_horizontalRuler)
        m_horizontalRuler->setMagnification(magnification);
    if (m_verticalRuler)
        m_verticalRuler->setMagnification(magnification);

    if (magnification != previous)
        emit magnificationChanged(magnification);
    if (tickMarkPosition() != previousPosition)
        emit tickMarkPositionChanged(tickMarkPosition());
    if (stringValue() != previousText)
        emit stringValueChanged(stringValue());
}

CanvasView* MagnificationManager::canvasView() const
{
    return m_canvasView;
}

RulerView* MagnificationManager::horizontalRuler() const
{
    return m_horizontalRuler;
}

void MagnificationManager::setHorizontalRuler(RulerView* ruler)
{
    // Only stores the ruler; it receives the factor at the next setMagnification().
    m_horizontalRuler = ruler;
}

RulerView* MagnificationManager::verticalRuler() const
{
    return m_verticalRuler;
}

void MagnificationManager::setVerticalRuler(RulerView* ruler)
{
    m_verticalRuler = ruler;
}

void MagnificationManager::setCanvasView(CanvasView* canvasView)
{
    if (canvasView == m_canvasView)
        return;
    m_canvasView = canvasView;
    if (m_canvasView)
        m_canvasView->setMagnification(m_magnification);
}

const std::vector<double>& MagnificationManager::levelsForZooming()
{
    static const std::vector<double> levels { 0.25, 0.5, 0.66, 1, 2, 3, 4, 5, 6, 7, 8, 16, 32, 64 };
    return levels;
}

const std::vector<double>& MagnificationManager::levelsForSlider()
{
    static const std::vector<double> levels = makeSliderLevels();
    return levels;
}

int MagnificationManager::indexInArray(const std::vector<double>& levels, double magnification)
{
    // Searching from the top makes the first level that fits the largest one: 10 in the zooming
    // levels gives index 10, the level 8. NaN fits no level and ends at 0.
    for (int index = static_cast<int>(levels.size()) - 1; index >= 0; --index) {
        if (levels[static_cast<size_t>(index)] <= magnification)
            return index;
    }
    return 0;
}

void MagnificationManager::zoomWithDirection(int direction, QMouseEvent* event)
{
    const std::vector<double>& levels = levelsForZooming();
    // From a factor of 10 the base is 8, so zooming in goes to 16 and zooming out to 7.
    const int index = indexInArray(levels, m_magnification) + direction;
    if (index < 0 || index >= static_cast<int>(levels.size()))
        return;
    const double level = levels[static_cast<size_t>(index)];
    if (m_canvasView) {
        // The centre is taken while the view still has its old magnification. The view is then
        // zoomed about that point, and setMagnification() below brings the rulers and signals into
        // line.
        const QPointF centre = event ? m_canvasView->canvasPointForEvent(event) : m_canvasView->canvasPointAtCenter();
        m_canvasView->setMagnificationCenteredAtCanvasPoint(level, centre);
    }
    setMagnification(level);
}

void MagnificationManager::zoomIn()
{
    zoomWithDirection(+1);
}

void MagnificationManager::zoomOut()
{
    zoomWithDirection(-1);
}

int MagnificationManager::tickMarkPosition() const
{
    return indexInArray(levelsForSlider(), m_magnification);
}

void MagnificationManager::setTickMarkPosition(int position)
{
    const std::vector<double>& levels = levelsForSlider();
    if (position < 0 || position >= static_cast<int>(levels.size()))
        return;
    setMagnification(levels[static_cast<size_t>(position)]);
}

int MagnificationManager::numberOfMagnificationTickMarks() const
{
    return static_cast<int>(levelsForSlider().size());
}

QString MagnificationManager::stringValue() const
{
    const double percent = std::trunc(m_magnification * 100);
    // Converting an infinite or NaN double to an integer is undefined, so such values are caught
    // before the cast.
    if (!std::isfinite(percent))
        return QStringLiteral("0%");
    return QStringLiteral("%1%").arg(static_cast<long long>(percent));
}

} // namespace tarvel
