/*
 * Computes frames for object views and finds places for the labels of guide lines. The label
 * search first collects the views that cross the line and picks one direction from them, then
 * looks for the smallest whole number of one-point steps at which the label is free.
 * labelFrameForLine jumps over blocked stretches, while labelFrameForLineByStepping tries the
 * steps one by one; both must give the same answer, so a change to one needs the same change in
 * the other. The functions keep no state.
 */
#include "canvasview/CanvasLayout.h"

#include "canvasview/CanvasObjectView.h"
#include "model/CanvasObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvel {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// A view without an object counts as timestamp 0.
double timestampOf(const CanvasObjectView* view)
{
    const auto& object = view->canvasObject();
    return object ? object->timestamp() : 0;
}

// A rectangle reduced to its extent along one axis, so that one search
// serves vertical and horizontal lines.
struct Span {
    double minimum;
    double maximum;
};

Span alongAxis(const QRectF& rect, bool vertical)
{
    return vertical ? Span { rect.top(), rect.bottom() } : Span { rect.left(), rect.right() };
}

QRectF movedAlongAxis(const QRectF& rect, bool vertical, double distance)
{
    return vertical ? rect.translated(0, distance) : rect.translated(distance, 0);
}

// The crossing views and the direction the label moves in: towards
// smaller coordinates (-1) when most of the crossing lies beyond the
// line's centre, else towards larger ones (+1).
struct Crossings {
    std::vector<QRectF> frames;
    int direction = 1;
};

// The direction comes from the sum of the distances, not from a count of views: offsets of -10,
// -10 and +50 add up to +30, so the label moves by -1. A sum of zero, as with no crossing views,
// gives +1.
Crossings crossingsOf(bool vertical, const QRectF& lineFrame, const std::vector<QRectF>& candidateFrames)
{
    Crossings crossings;
    const QPointF lineCentre = lineFrame.center();
    double bias = 0;
    for (const QRectF& candidate : candidateFrames) {
        if (!CanvasLayout::intersects(candidate, lineFrame))
            continue;
        crossings.frames.push_back(candidate);
        const QPointF centre = candidate.center();
        bias += vertical ? centre.y() - lineCentre.y() : centre.x() - lineCentre.x();
    }
    crossings.direction = bias > 0 ? -1 : 1;
    return crossings;
}

bool intersectsAny(const QRectF& rect, const std::vector<QRectF>& frames)
{
    return std::any_of(frames.begin(), frames.end(), [&](const QRectF& frame) { return CanvasLayout::intersects(rect, frame); });
}

// Whether the label, moved k steps, has left the line: beyond its minimum
// when moving towards smaller coordinates, beyond its maximum otherwise.
bool passesEnd(const QRectF& start, bool vertical, int direction, const QRectF& lineFrame, long k)
{
    const QRectF moved = movedAlongAxis(start, vertical, double(direction) * double(k));
    const Span label = alongAxis(moved, vertical);
    const Span line = alongAxis(lineFrame, vertical);
    return direction < 0 ? label.minimum < line.minimum : label.maximum > line.maximum;
}

// Moves the label without resizing it, so that its leading edge meets the line's end. The result
// may still cross a view; staying on the line comes first.
QRectF clampedToEnd(const QRectF& start, bool vertical, int direction, const QRectF& lineFrame)
{
    QRectF rect = start;
    const Span line = alongAxis(lineFrame, vertical);
    if (vertical) {
        if (direction < 0)
            rect.moveTop(line.minimum);
        else
            rect.moveBottom(line.maximum);
    } else {
        if (direction < 0)
            rect.moveLeft(line.minimum);
        else
            rect.moveRight(line.maximum);
    }
    return rect;
}

} // namespace

// Padding is given in points and is therefore not scaled. With a scroll area 800 wide and a view
// 1200 wide the reach is 2000, so a rect infinite both ways becomes x = -2000 and width = 4000,
// ending at 2000, which is 800 beyond the view.
QRectF CanvasLayout::frameForCanvasLayout(const QRectF& rect, const EdgeInsets& padding, double scale,
    const QSizeF& scrollAreaSize, const QSizeF& viewSize)
{
    double x = rect.x() * scale - padding.left;
    double y = rect.y() * scale - padding.top;
    double width = rect.width() * scale + padding.left + padding.right;
    double height = rect.height() * scale + padding.top + padding.bottom;

    const double horizontalReach = scrollAreaSize.width() + viewSize.width();
    const double verticalReach = scrollAreaSize.height() + viewSize.height();
    // The infinite size must be replaced before the origin adds its reach below. The other way
    // round, the sum would still be infinite, be cut to 2000, and the line would end at 0.
    if (width == infinity)
        width = horizontalReach;
    if (height == infinity)
        height = verticalReach;
    if (x == -infinity) {
        x = -horizontalReach;
        width += horizontalReach;
    }
    if (y == -infinity) {
        y = -verticalReach;
        height += verticalReach;
    }
    return QRectF(x, y, width, height);
}

// A strict order: two views with equal order and timestamp are above each other in neither
// direction, as a sort requires.
bool CanvasLayout::isStackedAbove(const CanvasObjectView* a, const CanvasObjectView* b)
{
    const int orderA = a->canvasOrder();
    const int orderB = b->canvasOrder();
    if (orderA != orderB)
        return orderA > orderB;
    return timestampOf(a) > timestampOf(b);
}

QRectF CanvasLayout::centredLabelFrame(const QRectF& ownerFrame, const QSizeF& labelSize)
{
    // Only the offset is rounded, so the owner's fraction is kept: a label 25 wide in an owner 100
    // wide at x = 10.5 gets round(37.5) = 38 and lands at 48.5.
    const double x = ownerFrame.x() + std::round((ownerFrame.width() - labelSize.width()) / 2);
    const double y = ownerFrame.y() + std::round((ownerFrame.height() - labelSize.height()) / 2);
    return QRectF(QPointF(x, y), labelSize);
}

QRectF CanvasLayout::labelFrameForLineByStepping(bool vertical, const QRectF& lineFrame, const QRectF& start,
    const std::vector<QRectF>& candidateFrames)
{
    const Crossings crossings = crossingsOf(vertical, lineFrame, candidateFrames);
    for (long k = 0; k < maximumLabelSteps; ++k) {
        const QRectF rect = movedAlongAxis(start, vertical, double(crossings.direction) * double(k));
        if (!intersectsAny(rect, crossings.frames))
            return rect;
        // Step 0 is tested before the ends are looked at, so a label that crosses nothing stays
        // centred even when it is longer than the line.
        if (passesEnd(start, vertical, crossings.direction, lineFrame, k + 1))
            return clampedToEnd(start, vertical, crossings.direction, lineFrame);
    }
    return movedAlongAxis(start, vertical, double(crossings.direction) * maximumLabelSteps);
}

// Finds two step counts, the first free one and the first past the line's end, and lets the
// smaller decide. Example: a vertical line from 0 to 500, a label from 240 to 260 and a crossing
// view from 230 to 300. The view's centre 265 lies beyond 250, so the direction is -1; the label
// is free at step 30 and passes the end at step 241, so it ends up at 210 to 230.
QRectF CanvasLayout::labelFrameForLine(bool vertical, const QRectF& lineFrame, const QRectF& start,
    const std::vector<QRectF>& candidateFrames)
{
    const Crossings crossings = crossingsOf(vertical, lineFrame, candidateFrames);
    const int direction = crossings.direction;
    const auto movedBy = [&](long k) { return movedAlongAxis(start, vertical, double(direction) * double(k)); };
    const Span label = alongAxis(start, vertical);

    // The first step count at which the label has left the crossing view,
    // which blocks it at step k: estimated from the edges, then settled with
    // the same intersection test as a step-by-step search.
    const auto firstStepClearOf = [&](const QRectF& frame, long k) {
        const Span span = alongAxis(frame, vertical);
        const double estimate = direction > 0 ? span.maximum - label.minimum : label.maximum - span.minimum;
        // Written as a negated test so that NaN lands here as well; a huge or infinite estimate
        // must not be converted to long.
        if (!(estimate <= double(maximumLabelSteps)))
            return long(maximumLabelSteps) + 1;
        // The view blocks step k, so the answer is at least k + 1. This also guarantees that the
        // outer loop moves forward.
        long clear = std::max(long(std::ceil(estimate)), k + 1);
        // Rounding in the estimate can put it slightly off in either direction, so both loops move
        // it to the exact step the intersection test gives.
        while (clear > k + 1 && !intersects(movedBy(clear - 1), frame))
            --clear;
        while (clear <= maximumLabelSteps && intersects(movedBy(clear), frame))
            ++clear;
        return clear;
    };

    // Instead of one test per view and step, jump past every view that
    // blocks the label; the steps in between would all be blocked too.
    long free = 0;
    // A jump may land on another view, so the crossing views are tested again until none blocks
    // the label.
    while (free < maximumLabelSteps) {
        const QRectF rect = movedBy(free);
        long next = free;
        for (const QRectF& frame : crossings.frames) {
            if (intersects(rect, frame))
                next = std::max(next, firstStepClearOf(frame, free));
        }
        if (next == free)
            break;
        free = next;
    }

    // The first step at which the label passes the line's end.
    const Span line = alongAxis(lineFrame, vertical);
    // The room left before the end: 240 points allow steps up to 240, and 241 is the first to
    // pass. The minimum of 1 matches the stepping search, which never checks the end for step 0.
    const double endEstimate = direction > 0 ? line.maximum - label.maximum : label.minimum - line.minimum;
    long end = endEstimate < double(maximumLabelSteps) ? std::max(long(std::floor(endEstimate)) + 1, 1L)
                                                       : long(maximumLabelSteps) + 1;
    while (end > 1 && passesEnd(start, vertical, direction, lineFrame, end - 1))
        --end;
    while (end <= maximumLabelSteps && !passesEnd(start, vertical, direction, lineFrame, end))
        ++end;

    if (free < maximumLabelSteps && free < end)
        return movedBy(free);
    if (end <= maximumLabelSteps)
        return clampedToEnd(start, vertical, direction, lineFrame);
    // Neither a free step nor the end was found within the limit. The label stops at step 1000
    // without a test there, as in the stepping search.
    return movedBy(maximumLabelSteps);
}

bool CanvasLayout::intersects(const QRectF& a, const QRectF& b)
{
    // An empty rectangle crosses nothing, so a view without area never pushes a label. A NaN size
    // also answers false.
    if (!(a.width() > 0 && a.height() > 0 && b.width() > 0 && b.height() > 0))
        return false;
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

bool CanvasLayout::containsPoint(const QRectF& rect, const QPointF& point)
{
    // With half-open edges, a point on the border between two adjoining rectangles belongs to just
    // one: x = 10 is in 10 to 20, not in 0 to 10.
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom();
}

} // namespace tarvel
