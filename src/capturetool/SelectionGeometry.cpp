/*
 * Converts between positions local to a screen's window, device pixels on the shared desktop, and
 * points relative to a global origin. Pointer positions come in through devicePositionFromLocal();
 * selections are then worked out in whole device pixels, and only the reported points are divided
 * by the scale again. Functions taking an area index expect a valid one, so the -1 from areaAt()
 * must not be passed on to them.
 */
#include "capturetool/SelectionGeometry.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tarvel {

namespace {

// Qt hands positions through its own scaling as doubles, so a device
// position comes back as, say, 300.99999999999994. Real fractions of a pixel
// (from precise pointing devices) still fall into the pixel they are in.
constexpr qreal DeviceTolerance = 1e-3;

int pixelUnder(qreal devicePosition)
{
    // Floor rather than a plain cast, so that positions left of or above the screen round away
    // from it instead of into pixel 0.
    return int(std::floor(devicePosition + DeviceTolerance));
}

} // namespace

SelectionGeometry::SelectionGeometry(QList<ScreenArea> areas, QPointF globalOrigin)
    : m_areas(std::move(areas))
    , m_globalOrigin(globalOrigin)
{
}

QRect SelectionGeometry::deviceRectForScreen(const QRect& geometry, qreal scale)
{
    // For example, 1536 x 864 at scale 1.25 gives 1920 x 1080; the corner is not scaled.
    return QRect(geometry.topLeft(), QSize(int(std::lround(geometry.width() * scale)), int(std::lround(geometry.height() * scale))));
}

QPoint SelectionGeometry::devicePositionFromLocal(int area, QPointF local) const
{
    const ScreenArea& screen = m_areas.at(area);
    return screen.deviceRect.topLeft() + QPoint(pixelUnder(local.x() * screen.scale), pixelUnder(local.y() * screen.scale));
}

int SelectionGeometry::areaAt(QPoint position) const
{
    for (qsizetype index = 0; index < m_areas.size(); ++index) {
        if (m_areas.at(index).deviceRect.contains(position))
            return int(index);
    }
    return -1;
}

// A pointer on the last pixel cannot go further, so there its position is moved to the edge
// beyond: on a lone screen 1920 wide, x 1919 becomes 1920 and the last column can be selected.
// Where another screen adjoins, the position stays as it is.
QPoint SelectionGeometry::reachingOuterEdges(QPoint position) const
{
    const int area = areaAt(position);
    if (area < 0)
        return position;
    const QRect& rect = m_areas.at(area).deviceRect;
    QPoint result = position;
    if (position.x() == rect.right() && areaAt(position + QPoint(1, 0)) < 0)
        result.rx() += 1;
    if (position.y() == rect.bottom() && areaAt(position + QPoint(0, 1)) < 0)
        result.ry() += 1;
    return result;
}

QPoint SelectionGeometry::clampedToArea(int area, QPoint position) const
{
    const QRect& rect = m_areas.at(area).deviceRect;
    // Edges, not pixels: the right edge is one past the last pixel.
    return QPoint(std::clamp(position.x(), rect.left(), rect.left() + rect.width()),
        std::clamp(position.y(), rect.top(), rect.top() + rect.height()));
}

QRect SelectionGeometry::selectedRect(int area, QPoint press, QPoint release) const
{
    const QPoint origin = m_areas.at(area).deviceRect.topLeft();
    const QPoint first = clampedToArea(area, press) - origin;
    const QPoint second = clampedToArea(area, release) - origin;
    const int left = std::min(first.x(), second.x());
    const int top = std::min(first.y(), second.y());
    // The points are edges, so a press at 10 and a release at 15 cover 5 pixels, and equal points
    // give an empty rectangle. The result is relative to the screen's own top-left pixel.
    return QRect(left, top, std::max(first.x(), second.x()) - left, std::max(first.y(), second.y()) - top);
}

QPointF SelectionGeometry::globalPoint(int area, QPoint position) const
{
    return m_areas.at(area).geometry.topLeft() - m_globalOrigin + localPoint(area, position);
}

QPointF SelectionGeometry::localPoint(int area, QPoint position) const
{
    const ScreenArea& screen = m_areas.at(area);
    const QPoint offset = position - screen.deviceRect.topLeft();
    // Not rounded: 5 device pixels at scale 2 are 2.5 points.
    return QPointF(offset.x() / screen.scale, offset.y() / screen.scale);
}

QString SelectionGeometry::numberText(qreal value)
{
    // Adding zero turns -0 into 0.
    return QString::number(value + 0.0, 'g', QLocale::FloatingPointShortest);
}

QString SelectionGeometry::shortNumberText(qreal value)
{
    QString text = QString::number(std::round(value * 100) / 100 + 0.0, 'f', 2);
    // The two fixed decimals guarantee a point that stops the stripping, so 100.00 becomes 100 and
    // not 1, while 12.50 becomes 12.5.
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString SelectionGeometry::pointLine(const char* label, QPointF point)
{
    return QString::fromLatin1(label) + ' ' + numberText(point.x()) + ' ' + numberText(point.y());
}

} // namespace tarvel
