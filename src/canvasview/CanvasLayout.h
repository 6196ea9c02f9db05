#pragma once

#include "canvasview/EdgeInsets.h"

#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace tarvel {

class CanvasObjectView;

// The arithmetic of the canvas view's layout, kept apart so that it can be
// checked and measured on its own.
class CanvasLayout final {
public:
    CanvasLayout() = delete;

    // The frame (canvas view points) of an object view whose layout rect is
    // rect (canvas pixels) and whose padding is padding (points), at s points
    // per pixel. An infinite extent stands for a line across the whole
    // canvas: it reaches one scroll area's size beyond the view on that side.
    static QRectF frameForCanvasLayout(const QRectF& rect, const EdgeInsets& padding, double scale,
        const QSizeF& scrollAreaSize, const QSizeF& viewSize);

    // Stacking: a view belongs above another of lower canvasOrder; on
    // equal order the newer object's view does. Objects made within the
    // same second have no defined order; the exact timestamps decide here.
    // This is the timestamp compared.
    static double stackingTimestampOf(const CanvasObjectView* view);

    // The start frame of a label: centred on the owning view's frame, its
    // offsets rounded to whole points.
    static QRectF centredLabelFrame(const QRectF& ownerFrame, const QSizeF& labelSize);

    // Slides a line's label along the line, one point at a time and at most
    // 1000 times, until it crosses none of the candidates that cross the
    // line, moving away from where most of them lie; it stops at the line's
    // ends. lineFrame is the line view's frame, start the label's frame
    // centred on it.
    static QRectF labelFrameForLine(bool vertical, const QRectF& lineFrame, const QRectF& start,
        const std::vector<QRectF>& candidateFrames);

    class FrameIndex;
    // The same, with the candidates in an index (of the lines running the
    // other way), which hands only those crossing the line.
    static QRectF labelFrameForLine(bool vertical, const QRectF& lineFrame, const QRectF& start,
        const FrameIndex& crossingIndex);

    // The straightforward point-by-point search that labelFrameForLine
    // answers like; kept for checking it.
    static QRectF labelFrameForLineByStepping(bool vertical, const QRectF& lineFrame, const QRectF& start,
        const std::vector<QRectF>& candidateFrames);

    // The number of one-point steps the label search makes at most.
    static constexpr int maximumLabelSteps = 1000;

    // The frames of many views, indexed by the cells of a grid so that the
    // ones meeting a rectangle are found without testing every frame.
    class FrameIndex final {
    public:
        explicit FrameIndex(std::vector<QRectF> frames);

        // The frames that intersect rect (as intersects() tells), in the
        // order they were given; into result, which is cleared first.
        void framesIntersecting(const QRectF& rect, std::vector<QRectF>& result) const;

        // Calls visit(const QRectF&) with each of those frames, in the same
        // order, without gathering them first. visit must not query an
        // index again. An index may be queried from several threads at once.
        template <class Visit>
        void forEachFrameIntersecting(const QRectF& rect, const Visit& visit) const;

        // The same frames, each once, in no particular order; faster, as it
        // reads only the cells' own copies.
        template <class Visit>
        void forEachFrameIntersectingUnordered(const QRectF& rect, const Visit& visit) const;

    private:
        static bool _hasFiniteArea(const QRectF& rect);
        struct CellRange {
            int left = 0, top = 0, right = -1, bottom = -1;
        };
        CellRange _cellsOf(const QRectF& rect) const;
        // The frames meeting a query with an area, neither of them infinite:
        // everywhere(index) for each outside the grid, and
        // inCell(entry, column, row, range) for each entry of the query's
        // cells, range, that meets it.
        template <class Everywhere, class InCell>
        void _forEachMeeting(const QRectF& rect, const Everywhere& everywhere, const InCell& inCell) const;

        std::vector<QRectF> m_frames;
        double m_originX = 0;
        double m_originY = 0;
        double m_cellSize = 1;
        int m_columns = 0;
        int m_rows = 0;
        // A frame in a cell: the frame itself, its index into m_frames and
        // its first cell, so that a query reads a cell's frames one after
        // another in memory and can tell the one cell of its own in which
        // to count a frame that lies in several.
        struct Entry {
            QRectF frame;
            int index;
            std::uint16_t firstColumn, firstRow;
        };
        // The frames of each cell, cell by cell: those of cell c are
        // m_entries[m_cellStarts[c]] up to m_entries[m_cellStarts[c + 1]].
        std::vector<int> m_cellStarts;
        std::vector<Entry> m_entries;
        // Frames too large or too strange for the grid; always tested.
        std::vector<int> m_everywhere;
    };

    // Whether two rectangles share an area (touching edges do not count).
    static bool intersects(const QRectF& a, const QRectF& b);
    // Whether the point lies inside the rectangle, left and top edges
    // included, right and bottom edges not.
    static bool containsPoint(const QRectF& rect, const QPointF& point);
};

template <class Visit>
void CanvasLayout::FrameIndex::forEachFrameIntersecting(const QRectF& rect, const Visit& visit) const
{
    if (!(rect.width() > 0 && rect.height() > 0))
        return;
    if (!_hasFiniteArea(rect) || m_columns == 0) {
        // Nothing to narrow the search by.
        for (const QRectF& frame : m_frames) {
            if (intersects(frame, rect))
                visit(frame);
        }
        return;
    }
    // Each frame found is marked in a set of bits over the frames' indexes,
    // which dedupes those in several cells and, read in order, gives them
    // in the order given without sorting. The bits are the thread's own,
    // all clear between queries.
    thread_local std::vector<std::uint64_t> marks;
    const size_t words = (m_frames.size() + 63) / 64;
    if (marks.size() < words)
        marks.resize(words, 0);
    size_t firstWord = words;
    size_t lastWord = 0;
    const auto mark = [&](int index) {
        const size_t word = size_t(index) / 64;
        marks[word] |= std::uint64_t(1) << (size_t(index) % 64);
        firstWord = std::min(firstWord, word);
        lastWord = std::max(lastWord, word);
    };
    // One met in several cells is marked again, which changes nothing.
    _forEachMeeting(rect, mark, [&](const Entry& entry, int, int, const CellRange&) { mark(entry.index); });
    for (size_t word = firstWord; word <= lastWord && word < words; ++word) {
        const std::uint64_t found = marks[word];
        marks[word] = 0;
        for (std::uint64_t bits = found; bits != 0; bits &= bits - 1)
            visit(m_frames[word * 64 + size_t(std::countr_zero(bits))]);
    }
}

template <class Visit>
void CanvasLayout::FrameIndex::forEachFrameIntersectingUnordered(const QRectF& rect, const Visit& visit) const
{
    if (!_hasFiniteArea(rect) || m_columns == 0) {
        forEachFrameIntersecting(rect, visit);
        return;
    }
    // A frame met in several of the query's cells is counted in the first
    // of them: where the rows and columns of both first overlap.
    _forEachMeeting(
        rect, [&](int index) { visit(m_frames[size_t(index)]); },
        [&](const Entry& entry, int column, int row, const CellRange& range) {
            if (std::max(int(entry.firstColumn), range.left) == column && std::max(int(entry.firstRow), range.top) == row)
                visit(entry.frame);
        });
}

template <class Everywhere, class InCell>
void CanvasLayout::FrameIndex::_forEachMeeting(const QRectF& rect, const Everywhere& everywhere, const InCell& inCell) const
{
    // intersects(), with the query's edges and area checked once.
    const double left = rect.left(), right = rect.right(), top = rect.top(), bottom = rect.bottom();
    for (const int index : m_everywhere) {
        const QRectF& frame = m_frames[size_t(index)];
        if (frame.width() > 0 && frame.height() > 0 && frame.left() < right && left < frame.right()
            && frame.top() < bottom && top < frame.bottom())
            everywhere(index);
    }
    // The frames in the grid all have an area (the index leaves out those
    // without), so meeting the query is their edges' four tests.
    const CellRange range = _cellsOf(rect);
    for (int row = range.top; row <= range.bottom; ++row) {
        for (int column = range.left; column <= range.right; ++column) {
            const size_t cellIndex = size_t(row) * size_t(m_columns) + size_t(column);
            const Entry* entry = m_entries.data() + m_cellStarts[cellIndex];
            const Entry* const last = m_entries.data() + m_cellStarts[cellIndex + 1];
            for (; entry != last; ++entry) {
                const QRectF& frame = entry->frame;
                if (frame.left() < right && left < frame.right() && frame.top() < bottom && top < frame.bottom())
                    inCell(*entry, column, row, range);
            }
        }
    }
}

} // namespace tarvel
