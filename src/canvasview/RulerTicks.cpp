/*
 * Computes which marks a ruler shows and where, without drawing anything. RulerMarks takes its
 * intervals from the spacing table, widens the visible range by one number interval at each end,
 * and walks the pixels in between in rising order.
 */
#include "canvasview/RulerTicks.h"

#include "settings/MeasurementText.h"

#include <cmath>

namespace tarvel {

namespace {

// Positions beyond this are not drawn: they keep the walk's integers exact.
constexpr double largestCoordinate = 1e12;

} // namespace

RulerTickSpacing RulerTickSpacingForMagnification(double magnification)
{
    // The rows are tried in order, so each limit only has to be an upper one. Up to 0.5 the exact
    // magnification decides, above that the rounded one: 3.4 rounds to 3 and gets numbers every 50
    // pixels.
    const double m = magnification;
    const double r = std::round(m);
    if (m <= 0.25)
        return { 1000, 500, 100, 100 };
    if (m <= 0.33)
        return { 200, 0, 40, 40 };
    if (m <= 0.5)
        return { 200, 100, 20, 20 };
    if (r <= 1)
        return { 100, 50, 10, 10 };
    if (r <= 3)
        return { 50, 25, 5, 5 };
    if (r <= 6)
        return { 20, 10, 2, 2 };
    if (r == 7)
        return { 10, 0, 2, 2 };
    if (r < 16)
        return { 10, 5, 1, 1 };
    if (r < 32)
        return { 5, 0, 1, 1 };
    if (r < 64)
        return { 2, 1, 0, 1 };
    return { 1, 0, 0, 1 };
}

std::vector<RulerMark> RulerMarks(double offset, double magnification, double backingScale, double length)
{
    const double m = magnification;
    const double s = backingScale;
    std::vector<RulerMark> marks;
    // Written as !(m > 0) so that NaN is refused as well.
    if (!(m > 0) || !(s > 0) || !std::isfinite(m) || !std::isfinite(s) || !std::isfinite(offset) || !std::isfinite(length))
        return marks;

    const RulerTickSpacing spacing = RulerTickSpacingForMagnification(m);
    const double numberInterval = double(spacing.numberInterval);
    // With offset 0, magnification 1, scale 2 and length 200, the walk runs from -200 to 600 at
    // half a point per pixel.
    const double firstValue = std::trunc((std::floor(-offset / m) - numberInterval) * s);
    const double lastValue = std::trunc((numberInterval + std::ceil((length - offset) / m)) * s);
    if (std::fabs(firstValue) > largestCoordinate || std::fabs(lastValue) > largestCoordinate)
        return marks;

    const qint64 first = qint64(firstValue);
    const qint64 last = qint64(lastValue);
    const double pointsPerPixel = m / s;
    qint64 increment = 1;
    for (qint64 i = first; i <= last; i += increment) {
        // Computed from the index each time, so no error builds up along the ruler.
        const double position = double(i) * pointsPerPixel + offset;
        // Numbers are tested first because their pixels can also be multiples of the tick
        // intervals. The tests for zero below prevent a division by zero.
        if (i % spacing.numberInterval == 0)
            marks.push_back({ RulerMarkKind::Number, i, position });
        else if (spacing.longTickInterval && i % spacing.longTickInterval == 0)
            marks.push_back({ RulerMarkKind::LongTick, i, position });
        else if (spacing.shortTickInterval && i % spacing.shortTickInterval == 0)
            marks.push_back({ RulerMarkKind::ShortTick, i, position });
        else
            continue;
        // Every interval of a row is a multiple of its step, so once one mark
        // is found the walk can stride.
        increment = spacing.walkStep;
    }
    return marks;
}

QString RulerNumberText(qint64 pixel)
{
    return MeasurementString(std::fabs(double(pixel)));
}

} // namespace tarvel
