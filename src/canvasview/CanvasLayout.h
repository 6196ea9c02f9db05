#pragma once

#include "canvasview/EdgeInsets.h"

#include <QRectF>
#include <QSizeF>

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

    // Stacking: true when a belongs above b (higher canvasOrder; on equal
    // order the newer object). Objects made within the same second have no
    // defined order; the exact timestamps decide here.
    static bool isStackedAbove(const CanvasObjectView* a, const CanvasObjectView* b);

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

    private:
        struct CellRange {
            int left = 0, top = 0, right = -1, bottom = -1;
        };
        CellRange _cellsOf(const QRectF& rect) const;

        std::vector<QRectF> m_frames;
        double m_originX = 0;
        double m_originY = 0;
        double m_cellSize = 1;
        int m_columns = 0;
        int m_rows = 0;
        // A frame in a cell: its index into m_frames and its edges, so that
        // a query reads a cell's frames one after another in memory.
        struct Entry {
            double left, right, top, bottom;
            int index;
        };
        // The frames of each cell, cell by cell: those of cell c are
        // m_entries[m_cellStarts[c]] up to m_entries[m_cellStarts[c + 1]].
        std::vector<int> m_cellStarts;
        std::vector<Entry> m_entries;
        // Frames too large or too strange for the grid; always tested.
        std::vector<int> m_everywhere;
        // One bit a frame: those the current query found. All clear
        // between queries.
        mutable std::vector<std::uint64_t> m_marks;
    };

    // Whether two rectangles share an area (touching edges do not count).
    static bool intersects(const QRectF& a, const QRectF& b);
    // Whether the point lies inside the rectangle, left and top edges
    // included, right and bottom edges not.
    static bool containsPoint(const QRectF& rect, const QPointF& point);
};

} // namespace tarvel
