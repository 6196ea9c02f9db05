#include "canvasview/CanvasLayout.h"

#include "canvasview/CanvasObjectView.h"
#include "model/CanvasObject.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>

namespace tarvel {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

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

double CanvasLayout::stackingTimestampOf(const CanvasObjectView* view)
{
    const auto& object = view->canvasObject();
    return object ? object->timestamp() : 0;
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

namespace {

// The search of labelFrameForLine once the crossing views are known: the
// direction, and the extents along the line of the crossing views that
// overlap the label across it (the only ones that can block it).
QRectF labelFrameAmongCrossings(bool vertical, const QRectF& lineFrame, const QRectF& start, int direction,
    const std::vector<Span>& blockingSpans)
{
    const auto movedBy = [&](long k) { return movedAlongAxis(start, vertical, double(direction) * double(k)); };
    const Span label = alongAxis(start, vertical);

    // Where the label lies along the line after k steps, with the same
    // arithmetic as moving its frame (and so as intersects() of the moved
    // frame sees it).
    const auto minimumAt = [&](long k) { return label.minimum + double(direction) * double(k); };
    const double labelLength = vertical ? start.height() : start.width();
    const auto endAt = [&](long k) { return minimumAt(k) + labelLength; };

    // The first step count in [0, maximumLabelSteps] at which a condition
    // that, once true, stays true as the label moves on holds; one past the
    // search when none. Started from an estimate, settled by the test
    // itself, so that rounding never makes it differ from stepping.
    constexpr long maximumSteps = CanvasLayout::maximumLabelSteps;
    const auto firstStepWhere = [](double estimate, const auto& holds) {
        long k = 0;
        if (estimate > double(maximumSteps))
            k = maximumSteps + 1;
        else if (estimate > 0)
            k = long(std::ceil(estimate));
        while (k > 0 && holds(k - 1))
            --k;
        while (k <= maximumSteps && !holds(k))
            ++k;
        return k;
    };

    constexpr int wordBits = 64;
    constexpr int words = (maximumSteps + wordBits - 1) / wordBits;
    std::array<std::uint64_t, words> blocked {};
    const auto markBlocked = [&](long from, long to) {
        to = std::min(to, maximumSteps);
        for (long k = from; k < to;) {
            const long word = k / wordBits;
            const int bit = int(k % wordBits);
            const int count = int(std::min<long>(to - k, wordBits - bit));
            const std::uint64_t run = count == wordBits ? ~std::uint64_t(0) : ((std::uint64_t(1) << count) - 1) << bit;
            blocked[size_t(word)] |= run;
            k += count;
        }
    };

    // The first step at which the label passes the line's end.
    const Span line = alongAxis(lineFrame, vertical);
    const double endEstimate = direction > 0 ? line.maximum - label.maximum : label.minimum - line.minimum;
    long end = endEstimate < double(maximumSteps) ? std::max(long(std::floor(endEstimate)) + 1, 1L) : maximumSteps + 1;
    while (end > 1 && passesEnd(start, vertical, direction, lineFrame, end - 1))
        --end;
    while (end <= maximumSteps && !passesEnd(start, vertical, direction, lineFrame, end))
        ++end;

    // Only the steps before the line's end and the search's last one
    // matter; a view that blocks none of them (one behind the label, or
    // beyond the end) is passed over on its edges' estimate, with a margin
    // far above their rounding where the coordinates are moderate.
    const double lastStep = double(std::min(end, maximumSteps));
    const auto moderate = [](const Span& span) { return std::abs(span.minimum) < 1e9 && std::abs(span.maximum) < 1e9; };
    const bool labelModerate = moderate(label);
    for (const Span& span : blockingSpans) {
        if (labelModerate && moderate(span)) {
            const double reaches = direction > 0 ? span.minimum - label.maximum : label.minimum - span.maximum;
            const double leaves = direction > 0 ? span.maximum - label.minimum : label.maximum - span.minimum;
            if (reaches > lastStep + 2 || leaves < -2)
                continue;
        }
        // Blocked from when the label reaches the view until it has left
        // it; both edges only ever pass one way.
        long from, to;
        if (direction > 0) {
            from = firstStepWhere(span.minimum - label.maximum, [&](long k) { return span.minimum < endAt(k); });
            to = firstStepWhere(span.maximum - label.minimum, [&](long k) { return !(minimumAt(k) < span.maximum); });
        } else {
            from = firstStepWhere(label.minimum - span.maximum, [&](long k) { return minimumAt(k) < span.maximum; });
            to = firstStepWhere(label.maximum - span.minimum, [&](long k) { return !(span.minimum < endAt(k)); });
        }
        if (from < to)
            markBlocked(from, to);
    }
    long free = maximumSteps;
    for (int word = 0; word < words; ++word) {
        if (blocked[size_t(word)] != ~std::uint64_t(0)) {
            free = std::min(long(word) * wordBits + std::countr_one(blocked[size_t(word)]), maximumSteps);
            break;
        }
    }

    if (free < maximumSteps && free < end)
        return movedBy(free);
    if (end <= maximumSteps)
        return clampedToEnd(start, vertical, direction, lineFrame);
    return movedBy(maximumSteps);
}

// labelFrameForLine over the crossing views. Every label of a large canvas
// asks this of a few hundred crossing lines, so it sorts nothing and keeps
// no copy of them: one pass finds the direction and the views that can
// block the label, whose blocked steps are then marked in a set of bits;
// the label stops at the first step left unmarked.
//
// The direction is the sign of a sum over the crossing views taken in the
// order given, whose rounding depends on that order. forEachCrossing may
// hand them in any order; the sum is taken again in the given order, from
// forEachCrossingInOrder, only when its sign is in doubt: when it lies
// within the rounding error that either order can make.
template <class ForEachCrossing, class ForEachCrossingInOrder>
QRectF labelFrameAmong(bool vertical, const QRectF& lineFrame, const QRectF& start,
    const ForEachCrossing& forEachCrossing, const ForEachCrossingInOrder& forEachCrossingInOrder)
{
    thread_local std::vector<Span> blockingSpans;
    blockingSpans.clear();
    const QPointF lineCentre = lineFrame.center();
    const auto offsetOf = [&](const QRectF& frame) {
        const QPointF centre = frame.center();
        return vertical ? centre.y() - lineCentre.y() : centre.x() - lineCentre.x();
    };
    const Span across = alongAxis(start, !vertical);
    const bool labelHasArea = start.width() > 0 && start.height() > 0;
    double bias = 0;
    double magnitude = 0;
    double count = 0;
    forEachCrossing([&](const QRectF& frame) {
        const double offset = offsetOf(frame);
        bias += offset;
        magnitude += std::abs(offset);
        ++count;
        // Across the line the label never moves: it meets this view at
        // every step or at none.
        const Span frameAcross = alongAxis(frame, !vertical);
        if (labelHasArea && across.minimum < frameAcross.maximum && frameAcross.minimum < across.maximum)
            blockingSpans.push_back(alongAxis(frame, vertical));
    });
    // Summed in any order, n terms are off their exact sum by at most
    // (n - 1) / 2 epsilons of the sum of their magnitudes; beyond twice
    // that (with room to spare), every order gives the same sign.
    const double roundingBound = 2 * count * std::numeric_limits<double>::epsilon() * magnitude;
    if (!(std::isfinite(magnitude) && std::abs(bias) > roundingBound)) {
        bias = 0;
        forEachCrossingInOrder([&](const QRectF& frame) { bias += offsetOf(frame); });
    }
    return labelFrameAmongCrossings(vertical, lineFrame, start, bias > 0 ? -1 : 1, blockingSpans);
}

} // namespace

QRectF CanvasLayout::labelFrameForLine(bool vertical, const QRectF& lineFrame, const QRectF& start,
    const std::vector<QRectF>& candidateFrames)
{
    const auto forEachCrossing = [&](const auto& visit) {
        for (const QRectF& candidate : candidateFrames) {
            if (intersects(candidate, lineFrame))
                visit(candidate);
        }
    };
    return labelFrameAmong(vertical, lineFrame, start, forEachCrossing, forEachCrossing);
}

QRectF CanvasLayout::labelFrameForLine(bool vertical, const QRectF& lineFrame, const QRectF& start,
    const FrameIndex& crossingIndex)
{
    return labelFrameAmong(
        vertical, lineFrame, start,
        [&](const auto& visit) { crossingIndex.forEachFrameIntersectingUnordered(lineFrame, visit); },
        [&](const auto& visit) { crossingIndex.forEachFrameIntersecting(lineFrame, visit); });
}

namespace {

// The grid stays small whatever the frames: at most this many cells a side,
// and a frame that would fill more cells than this is tested every time.
constexpr int maximumGridSide = 2048;
constexpr double maximumCellsPerFrame = 4096;

} // namespace

CanvasLayout::FrameIndex::FrameIndex(std::vector<QRectF> frames)
    : m_frames(std::move(frames))
{
    double left = infinity, top = infinity, right = -infinity, bottom = -infinity;
    double longSides = 0;
    size_t count = 0;
    for (const QRectF& frame : m_frames) {
        if (!_hasFiniteArea(frame))
            continue;
        left = std::min(left, frame.left());
        top = std::min(top, frame.top());
        right = std::max(right, frame.right());
        bottom = std::max(bottom, frame.bottom());
        longSides += std::max(frame.width(), frame.height());
        ++count;
    }
    if (count == 0) {
        for (size_t index = 0; index < m_frames.size(); ++index) {
            if (m_frames[index].width() > 0 && m_frames[index].height() > 0)
                m_everywhere.push_back(int(index));
        }
        return;
    }

    // About one frame to a cell, and cells no smaller than an eighth of the
    // average frame, so that a frame covers only a few cells.
    const double width = right - left;
    const double height = bottom - top;
    double cell = std::sqrt(width * height / double(count));
    cell = std::max({ cell, longSides / double(count) / 8, width / maximumGridSide, height / maximumGridSide });
    if (!(cell > 0) || !std::isfinite(cell))
        cell = std::max({ width, height, 1.0 });
    m_cellSize = cell;
    m_originX = left;
    m_originY = top;
    m_columns = std::clamp(int(std::ceil(width / cell)), 1, maximumGridSide);
    m_rows = std::clamp(int(std::ceil(height / cell)), 1, maximumGridSide);

    // Two passes: count each cell's frames, then fill them in.
    std::vector<int> counts(size_t(m_columns) * size_t(m_rows) + 1, 0);
    std::vector<CellRange> ranges(m_frames.size());
    for (size_t index = 0; index < m_frames.size(); ++index) {
        const QRectF& frame = m_frames[index];
        if (!(frame.width() > 0 && frame.height() > 0))
            continue;
        const CellRange range = _hasFiniteArea(frame) ? _cellsOf(frame) : CellRange();
        const double cells = double(range.right - range.left + 1) * double(range.bottom - range.top + 1);
        if (!_hasFiniteArea(frame) || cells > maximumCellsPerFrame) {
            m_everywhere.push_back(int(index));
            continue;
        }
        ranges[index] = range;
        for (int row = range.top; row <= range.bottom; ++row) {
            for (int column = range.left; column <= range.right; ++column)
                ++counts[size_t(row) * size_t(m_columns) + size_t(column)];
        }
    }
    m_cellStarts.assign(counts.size(), 0);
    for (size_t cellIndex = 1; cellIndex < counts.size(); ++cellIndex)
        m_cellStarts[cellIndex] = m_cellStarts[cellIndex - 1] + counts[cellIndex - 1];
    m_entries.resize(size_t(m_cellStarts.back()));
    std::vector<int> next(m_cellStarts.begin(), m_cellStarts.end() - 1);
    for (size_t index = 0; index < m_frames.size(); ++index) {
        const CellRange& range = ranges[index];
        const QRectF& frame = m_frames[index];
        const Entry entry { frame, int(index), std::uint16_t(range.left), std::uint16_t(range.top) };
        for (int row = range.top; row <= range.bottom; ++row) {
            for (int column = range.left; column <= range.right; ++column)
                m_entries[size_t(next[size_t(row) * size_t(m_columns) + size_t(column)]++)] = entry;
        }
    }
}

bool CanvasLayout::FrameIndex::_hasFiniteArea(const QRectF& rect)
{
    return rect.width() > 0 && rect.height() > 0 && std::isfinite(rect.left()) && std::isfinite(rect.top())
        && std::isfinite(rect.right()) && std::isfinite(rect.bottom());
}

CanvasLayout::FrameIndex::CellRange CanvasLayout::FrameIndex::_cellsOf(const QRectF& rect) const
{
    // Clamped as doubles, so that far-off coordinates never overflow.
    const auto cell = [this](double coordinate, double origin, int cells) {
        return int(std::clamp(std::floor((coordinate - origin) / m_cellSize), 0.0, double(cells - 1)));
    };
    return CellRange { cell(rect.left(), m_originX, m_columns), cell(rect.top(), m_originY, m_rows),
        cell(rect.right(), m_originX, m_columns), cell(rect.bottom(), m_originY, m_rows) };
}

void CanvasLayout::FrameIndex::framesIntersecting(const QRectF& rect, std::vector<QRectF>& result) const
{
    result.clear();
    forEachFrameIntersecting(rect, [&](const QRectF& frame) { result.push_back(frame); });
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
