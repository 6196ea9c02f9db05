#include "GrappleCalculator.h"

namespace tarvel {
namespace {

struct Run {
    quint64 first;
    quint64 end;
};

// Scans a line of count bytes spaced stride apart from position start: back
// to the first edge before it (position 0 is never examined) and forward to
// the first edge at or after it, where end is one past the edge, or count + 1
// when there is none.
Run scanLine(const quint8* line, quint64 stride, quint64 count, quint64 start, quint8 threshold)
{
    Run run { 0, count + 1 };
    for (quint64 position = start > 1 ? start - 1 : 0; position >= 1; --position) {
        if (line[position * stride] > threshold) {
            run.first = position + 1;
            break;
        }
    }
    for (quint64 position = start; position < count; ++position) {
        if (line[position * stride] > threshold) {
            run.end = position + 1;
            break;
        }
    }
    return run;
}

} // namespace

GrappleCalculator* GrappleCalculator::sharedInstance()
{
    static GrappleCalculator calculator;
    return &calculator;
}

void GrappleCalculator::calculateHorizontalGrapple(const quint8* plane, quint64 planeWidth, quint64 planeHeight,
    quint64 startX, quint64 startY, quint8 threshold, quint64* outX1, quint64* outX2) const
{
    // A start outside the plane would read outside it.
    if (!plane || startY >= planeHeight || startX >= planeWidth)
        return;
    const Run run = scanLine(plane + startY * planeWidth, 1, planeWidth, startX, threshold);
    if (outX1)
        *outX1 = run.first;
    if (outX2)
        *outX2 = run.end;
}

void GrappleCalculator::calculateVerticalGrapple(const quint8* plane, quint64 planeWidth, quint64 planeHeight,
    quint64 startX, quint64 startY, quint8 threshold, quint64* outY1, quint64* outY2) const
{
    if (!plane || startX >= planeWidth || startY >= planeHeight)
        return;
    const Run run = scanLine(plane + startX, planeWidth, planeHeight, startY, threshold);
    if (outY1)
        *outY1 = run.first;
    if (outY2)
        *outY2 = run.end;
}

void GrappleCalculator::calculateExpansion(const quint8*, quint64, quint64, const QRectF& inRect, qint64,
    QRectF* outRect) const
{
    if (outRect)
        *outRect = inRect;
}

void GrappleCalculator::calculateShrinkage(const quint8*, quint64, quint64, const QRectF& inRect, qint64,
    QRectF* outRect) const
{
    if (outRect)
        *outRect = inRect;
}

} // namespace tarvel
