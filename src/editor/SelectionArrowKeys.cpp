/*
 * Computes how arrow keys move a selected rectangle or its sides, and which knob they select next.
 * Nothing is stored: the caller passes the current values and gets the new ones back. The side
 * tests and the table share one edge numbering, and the table's columns follow the order of the
 * arrow constants, so these must change together.
 */
#include "editor/SelectionArrowKeys.h"

#include "editor/KeyEventCharacters.h"

#include <array>

namespace tarvel {

namespace {

// A corner belongs to two sides, so edge 1 passes both the top and the left test; the arrow's axis
// decides which is used.
bool movesTopSide(int edge) { return edge >= 1 && edge <= 3; }
bool movesBottomSide(int edge) { return edge >= 6 && edge <= 8; }
bool movesLeftSide(int edge) { return edge == 1 || edge == 4 || edge == 6; }
bool movesRightSide(int edge) { return edge == 3 || edge == 5 || edge == 8; }

// Columns: up, down, left, right.
constexpr std::array<std::array<int, 4>, 9> rectangleEdgeTable { {
    { 2, 7, 4, 5 },
    { 1, 4, 1, 2 },
    { 2, 7, 1, 3 },
    { 3, 5, 2, 3 },
    { 1, 6, 4, 5 },
    { 3, 8, 4, 5 },
    { 4, 6, 6, 7 },
    { 2, 7, 6, 8 },
    { 5, 8, 7, 8 },
} };

} // namespace

QRectF SelectionArrowKeys::rectByApplyingArrowKey(const QRectF& rect, char16_t arrow, double delta, int edge)
{
    if (!KeyEventCharacters::isArrow(arrow))
        return rect;
    const bool vertical = arrow == KeyEventCharacters::upArrow || arrow == KeyEventCharacters::downArrow;
    const bool positive = arrow == KeyEventCharacters::downArrow || arrow == KeyEventCharacters::rightArrow;
    const double step = positive ? delta : -delta;

    double x = rect.x();
    double y = rect.y();
    double width = rect.width();
    double height = rect.height();
    if (edge == 0) {
        if (vertical)
            y += step;
        else
            x += step;
        return QRectF(x, y, width, height);
    }
    if (vertical) {
        if (movesTopSide(edge)) {
            // Taking the same step off the height keeps the bottom fixed: up by 1 on y 10, height
            // 20 gives y 9, height 21, bottom still 30.
            y += step;
            height -= step;
        } else if (movesBottomSide(edge)) {
            height += step;
        }
    } else {
        if (movesLeftSide(edge)) {
            x += step;
            width -= step;
        } else if (movesRightSide(edge)) {
            width += step;
        }
    }
    return QRectF(x, y, width, height);
}

int SelectionArrowKeys::edgeOfRectangleByApplyingArrowKey(char16_t arrow, int edge)
{
    if (!KeyEventCharacters::isArrow(arrow) || edge < 0 || edge > 8)
        return edge;
    // Left on edge 7 reads row 7, column 0xF702 - 0xF700 = 2, giving 6; the guard above keeps both
    // indexes in bounds.
    return rectangleEdgeTable[size_t(edge)][size_t(arrow - KeyEventCharacters::upArrow)];
}

int SelectionArrowKeys::edgeOfLineByApplyingArrowKey(char16_t arrow, bool vertical)
{
    if (vertical) {
        if (arrow == KeyEventCharacters::upArrow)
            return 2;
        if (arrow == KeyEventCharacters::downArrow)
            return 7;
        // Also reached by characters that are not arrows.
        return -1;
    }
    if (arrow == KeyEventCharacters::leftArrow)
        return 4;
    if (arrow == KeyEventCharacters::rightArrow)
        return 5;
    return -1;
}

} // namespace tarvel
