/*
 * Checks the arithmetic behind arrow keys on a selection: which edge an arrow selects next, and
 * how a rectangle changes when an arrow moves it or one of its edges. The functions under test are
 * called with plain values, so no canvas or view is needed. Edges are numbered row by row: 1 to 3
 * along the top, 4 and 5 for left and right, 6 to 8 along the bottom, and 0 for no edge.
 */
#include "editor/KeyEventCharacters.h"
#include "editor/SelectionArrowKeys.h"

#include <gtest/gtest.h>

#include <array>

namespace tarvel {
namespace {

constexpr char16_t up = KeyEventCharacters::upArrow;
constexpr char16_t down = KeyEventCharacters::downArrow;
constexpr char16_t left = KeyEventCharacters::leftArrow;
constexpr char16_t right = KeyEventCharacters::rightArrow;

// An arrow steps to the neighbour on its side, or stays if there is none. From the top-left
// corner, Down gives 4 and Down again 6. From the middle of a side, the arrow pointing inward
// crosses to the opposite side, as Down from 2 gives 7.
TEST(SelectionArrowKeysTest, EdgeRingOfARectangleFollowsTheCompleteTable)
{
    // Rows: current edge 0…8; columns: up, down, left, right.
    const std::array<std::array<int, 4>, 9> expected { {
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
    // The order must match the columns of the table, since the column index picks both the arrow
    // and the expected edge.
    const std::array<char16_t, 4> arrows { up, down, left, right };
    for (int edge = 0; edge <= 8; ++edge) {
        for (size_t column = 0; column < arrows.size(); ++column)
            EXPECT_EQ(SelectionArrowKeys::edgeOfRectangleByApplyingArrowKey(arrows[column], edge), expected[edge][column])
                << "edge " << edge << ", arrow " << column;
    }
}

// Edges outside 0 to 8 come back as they were, so no lookup may be made with them.
TEST(SelectionArrowKeysTest, NonArrowsAndUnknownEdgesLeaveTheEdge)
{
    EXPECT_EQ(SelectionArrowKeys::edgeOfRectangleByApplyingArrowKey(u'a', 3), 3);
    EXPECT_EQ(SelectionArrowKeys::edgeOfRectangleByApplyingArrowKey(up, 9), 9);
    EXPECT_EQ(SelectionArrowKeys::edgeOfRectangleByApplyingArrowKey(down, -1), -1);
}

// With true only Up and Down pick an end, 2 or 7; with false only Left and Right do, 4 or 5. An
// arrow across the line gives -1, which differs from 0 for no edge.
TEST(SelectionArrowKeysTest, EndsOfLines)
{
    EXPECT_EQ(SelectionArrowKeys::edgeOfLineByApplyingArrowKey(up, true), 2);
    EXPECT_EQ(SelectionArrowKeys::edgeOfLineByApplyingArrowKey(down, true), 7);
    EXPECT_EQ(SelectionArrowKeys::edgeOfLineByApplyingArrowKey(left, true), -1);
    EXPECT_EQ(SelectionArrowKeys::edgeOfLineByApplyingArrowKey(right, true), -1);
    EXPECT_EQ(SelectionArrowKeys::edgeOfLineByApplyingArrowKey(left, false), 4);
    EXPECT_EQ(SelectionArrowKeys::edgeOfLineByApplyingArrowKey(right, false), 5);
    EXPECT_EQ(SelectionArrowKeys::edgeOfLineByApplyingArrowKey(up, false), -1);
    EXPECT_EQ(SelectionArrowKeys::edgeOfLineByApplyingArrowKey(down, false), -1);
}

TEST(SelectionArrowKeysTest, ArrowsMoveTheRectangleOrOneEdge)
{
    const QRectF rect(10, 20, 100, 50);
    const struct {
        char16_t arrow;
        double delta;
        // With an edge selected, the opposite side stays put: moving edge 4 right by 10 takes x
        // from 10 to 20 and the width from 100 to 90, so the right side remains at 110. A corner
        // answers to arrows of both directions, but each press changes one axis.
        int edge;
        QRectF expected;
    } cases[] = {
        // The whole rectangle.
        { right, 10, 0, QRectF(20, 20, 100, 50) },
        { left, 1, 0, QRectF(9, 20, 100, 50) },
        { up, 1, 0, QRectF(10, 19, 100, 50) },
        { down, 10, 0, QRectF(10, 30, 100, 50) },
        // Shift-Right with the right edge widens, with the left one narrows.
        { right, 10, 5, QRectF(10, 20, 110, 50) },
        { right, 10, 4, QRectF(20, 20, 90, 50) },
        // Up with the top-left corner moves the top edge up.
        { up, 1, 1, QRectF(10, 19, 100, 51) },
        { down, 1, 7, QRectF(10, 20, 100, 51) },
        { up, 1, 8, QRectF(10, 20, 100, 49) },
        { right, 1, 3, QRectF(10, 20, 101, 50) },
        { left, 1, 6, QRectF(9, 20, 101, 50) },
        // Arrows across a side the edge does not touch change nothing.
        { up, 1, 4, rect },
        { down, 1, 5, rect },
        { left, 1, 2, rect },
        { right, 1, 7, rect },
    };
    for (const auto& entry : cases)
        EXPECT_EQ(SelectionArrowKeys::rectByApplyingArrowKey(rect, entry.arrow, entry.delta, entry.edge), entry.expected)
            << "edge " << entry.edge << " arrow " << int(entry.arrow);
}

} // namespace
} // namespace tarvel
