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

QRectF CanvasLayout::frameForCanvasLayout(const QRectF& rect, const EdgeInsets& padding, double scale,
    const QSizeF& scrollAreaSize, const QSizeF& viewSize)
{
    double x = rect.x() * scale - padding.left;
    double y = rect.y() * scale - padding.top;
    double width = rect.width() * scale + padding.left + padding.right;
    double height = rect.height() * scale + padding.top + padding.bottom;

    const double horizontalReach = scrollAreaSize.width() + viewSize.width();
    const double verticalReach = scrollAreaSize.height() + viewSize.height();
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
        if (passesEnd(start, vertical, crossings.direction, lineFrame, k + 1))
            return clampedToEnd(start, vertical, crossings.direction, lineFrame);
    }
    return movedAlongAxis(start, vertical, double(crossings.direction) * maximumLabelSteps);
}

QRectF CanvasLayout::labelFrameForLine(bool vertical, const QRectF& lineFrame, const QRectF& start,
    const std::vector<QRectF>& candidateFrames)
{
    // Every label of a large canvas asks this of a few hundred crossing
    // lines, so it allocates nothing and sorts nothing: one pass finds the
    // direction, a second marks each crossing view's blocked steps in a set
    // of bits, and the label stops at the first step left unmarked.
    const QPointF lineCentre = lineFrame.center();
    double bias = 0;
    for (const QRectF& candidate : candidateFrames) {
        if (!intersects(candidate, lineFrame))
            continue;
        const QPointF centre = candidate.center();
        bias += vertical ? centre.y() - lineCentre.y() : centre.x() - lineCentre.x();
    }
    const int direction = bias > 0 ? -1 : 1;
    const auto movedBy = [&](long k) { return movedAlongAxis(start, vertical, double(direction) * double(k)); };
    const Span label = alongAxis(start, vertical);
    const Span across = alongAxis(start, !vertical);
    const bool labelHasArea = start.width() > 0 && start.height() > 0;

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
    const auto firstStepWhere = [](double estimate, const auto& holds) {
        long k = 0;
        if (estimate > double(maximumLabelSteps))
            k = long(maximumLabelSteps) + 1;
        else if (estimate > 0)
            k = long(std::ceil(estimate));
        while (k > 0 && holds(k - 1))
            --k;
        while (k <= maximumLabelSteps && !holds(k))
            ++k;
        return k;
    };

    constexpr int wordBits = 64;
    constexpr int words = (maximumLabelSteps + wordBits - 1) / wordBits;
    std::array<std::uint64_t, words> blocked {};
    const auto markBlocked = [&](long from, long to) {
        to = std::min(to, long(maximumLabelSteps));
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
    long end = endEstimate < double(maximumLabelSteps) ? std::max(long(std::floor(endEstimate)) + 1, 1L)
                                                       : long(maximumLabelSteps) + 1;
    while (end > 1 && passesEnd(start, vertical, direction, lineFrame, end - 1))
        --end;
    while (end <= maximumLabelSteps && !passesEnd(start, vertical, direction, lineFrame, end))
        ++end;

    // Only the steps before the line's end and the search's last one
    // matter; a view that blocks none of them (one behind the label, or
    // beyond the end) is passed over on its edges' estimate, with a margin
    // far above their rounding where the coordinates are moderate.
    const double lastStep = double(std::min(end, long(maximumLabelSteps)));
    const auto moderate = [](const Span& span) { return std::abs(span.minimum) < 1e9 && std::abs(span.maximum) < 1e9; };
    const bool labelModerate = moderate(label);
    if (labelHasArea) {
        for (const QRectF& frame : candidateFrames) {
            if (!intersects(frame, lineFrame))
                continue;
            // Across the line the label never moves: it meets this view
            // at every step or at none.
            const Span frameAcross = alongAxis(frame, !vertical);
            if (!(across.minimum < frameAcross.maximum && frameAcross.minimum < across.maximum))
                continue;
            const Span span = alongAxis(frame, vertical);
            if (labelModerate && moderate(span)) {
                const double reaches = direction > 0 ? span.minimum - label.maximum : label.minimum - span.maximum;
                const double leaves = direction > 0 ? span.maximum - label.minimum : label.maximum - span.minimum;
                if (reaches > lastStep + 2 || leaves < -2)
                    continue;
            }
            // Blocked from when the label reaches the view until it has
            // left it; both edges only ever pass one way.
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
    }
    long free = maximumLabelSteps;
    for (int word = 0; word < words; ++word) {
        if (blocked[size_t(word)] != ~std::uint64_t(0)) {
            free = std::min(long(word) * wordBits + std::countr_one(blocked[size_t(word)]), long(maximumLabelSteps));
            break;
        }
    }

    if (free < maximumLabelSteps && free < end)
        return movedBy(free);
    if (end <= maximumLabelSteps)
        return clampedToEnd(start, vertical, direction, lineFrame);
    return movedBy(maximumLabelSteps);
}

namespace {

// The grid stays small whatever the frames: at most this many cells a side,
// and a frame that would fill more cells than this is tested every time.
constexpr int maximumGridSide = 2048;
constexpr double maximumCellsPerFrame = 4096;

bool hasFiniteArea(const QRectF& rect)
{
    return rect.width() > 0 && rect.height() > 0 && std::isfinite(rect.left()) && std::isfinite(rect.top())
        && std::isfinite(rect.right()) && std::isfinite(rect.bottom());
}

} // namespace

CanvasLayout::FrameIndex::FrameIndex(std::vector<QRectF> frames)
    : m_frames(std::move(frames))
    , m_marks((m_frames.size() + 63) / 64, 0)
{
    double left = infinity, top = infinity, right = -infinity, bottom = -infinity;
    double longSides = 0;
    size_t count = 0;
    for (const QRectF& frame : m_frames) {
        if (!hasFiniteArea(frame))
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
        const CellRange range = hasFiniteArea(frame) ? _cellsOf(frame) : CellRange();
        const double cells = double(range.right - range.left + 1) * double(range.bottom - range.top + 1);
        if (!hasFiniteArea(frame) || cells > maximumCellsPerFrame) {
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
        const Entry entry { frame.left(), frame.right(), frame.top(), frame.bottom(), int(index) };
        for (int row = range.top; row <= range.bottom; ++row) {
            for (int column = range.left; column <= range.right; ++column)
                m_entries[size_t(next[size_t(row) * size_t(m_columns) + size_t(column)]++)] = entry;
        }
    }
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
    if (!(rect.width() > 0 && rect.height() > 0))
        return;
    if (!hasFiniteArea(rect) || m_columns == 0) {
        // Nothing to narrow the search by.
        for (const QRectF& frame : m_frames) {
            if (intersects(frame, rect))
                result.push_back(frame);
        }
        return;
    }
    // Each frame found is marked in a set of bits over the frames' indexes,
    // which dedupes those in several cells and, read in order, gives them
    // in the order given without sorting.
    size_t firstWord = m_marks.size();
    size_t lastWord = 0;
    // intersects(), with the query's edges and area checked once.
    const double left = rect.left(), right = rect.right(), top = rect.top(), bottom = rect.bottom();
    const auto meets = [&](const QRectF& frame) {
        return frame.width() > 0 && frame.height() > 0 && frame.left() < right && left < frame.right()
            && frame.top() < bottom && top < frame.bottom();
    };
    const auto mark = [&](int index) {
        const size_t word = size_t(index) / 64;
        m_marks[word] |= std::uint64_t(1) << (size_t(index) % 64);
        firstWord = std::min(firstWord, word);
        lastWord = std::max(lastWord, word);
    };
    for (const int index : m_everywhere) {
        if (meets(m_frames[size_t(index)]))
            mark(index);
    }
    // The frames in the grid all have an area (the index leaves out those
    // without), so meeting the query is their edges' four tests; one met
    // in several cells is marked again, which changes nothing.
    const CellRange range = _cellsOf(rect);
    for (int row = range.top; row <= range.bottom; ++row) {
        for (int column = range.left; column <= range.right; ++column) {
            const size_t cellIndex = size_t(row) * size_t(m_columns) + size_t(column);
            const Entry* entry = m_entries.data() + m_cellStarts[cellIndex];
            const Entry* const last = m_entries.data() + m_cellStarts[cellIndex + 1];
            for (; entry != last; ++entry) {
                if (entry->left < right && left < entry->right && entry->top < bottom && top < entry->bottom)
                    mark(entry->index);
            }
        }
    }
    for (size_t word = firstWord; word <= lastWord && word < m_marks.size(); ++word) {
        for (std::uint64_t bits = m_marks[word]; bits != 0; bits &= bits - 1)
            result.push_back(m_frames[word * 64 + size_t(std::countr_zero(bits))]);
        m_marks[word] = 0;
    }
}

bool CanvasLayout::intersects(const QRectF& a, const QRectF& b)
{
    if (!(a.width() > 0 && a.height() > 0 && b.width() > 0 && b.height() > 0))
        return false;
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

bool CanvasLayout::containsPoint(const QRectF& rect, const QPointF& point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom();
}

} // namespace tarvel
