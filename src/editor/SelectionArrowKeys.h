#pragma once

#include <QRectF>

namespace tarvel {

// The arithmetic of the arrow keys on the selected object: nudging the whole
// rectangle or one of its edges, and walking the ring of resize knobs with
// Command-arrow. Edge numbers are those of the resize knobs: 0 none,
// 1 top-left, 2 top, 3 top-right, 4 left, 5 right, 6 bottom-left, 7 bottom,
// 8 bottom-right, where top is the smaller y.
class SelectionArrowKeys final {
public:
    SelectionArrowKeys() = delete;

    // The rectangle moved by delta in the arrow's direction when edge is 0,
    // else with only that edge's side moved (an arrow across a side that
    // the edge does not touch changes nothing). Not standardized.
    static QRectF rectByApplyingArrowKey(const QRectF& rect, char16_t arrow, double delta, int edge);

    // The knob an arrow leads to from edge on a rectangle; a character that
    // is not an arrow, or an edge outside 0…8, leaves the edge as it is.
    static int edgeOfRectangleByApplyingArrowKey(char16_t arrow, int edge);

    // The end of a line an arrow selects: up and down pick the top and
    // bottom ends of a vertical line, left and right the ends of a
    // horizontal one; -1 for an arrow across the line (not handled).
    static int edgeOfLineByApplyingArrowKey(char16_t arrow, bool vertical);
};

} // namespace tarvel
