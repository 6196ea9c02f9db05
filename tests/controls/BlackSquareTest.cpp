/*
 * Renders the square in both of its looks, inside a scroll area and standing alone, and compares
 * chosen pixels. Each look is drawn at one and two device pixels per point, with positions counted
 * from the last pixel, so the edge lines must stay one device pixel thick at either ratio.
 */
#include "controls/BlackSquare.h"

#include "ControlsTestSupport.h"

#include <QScrollArea>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

using test::renderControl;

QColor lineOver(double white)
{
    // For white 0.1 this is 12.75, rounded to 13. The colour is opaque, which matters because
    // isNear() compares alpha too.
    const int level = int(std::lround(white * 255 * 0.5));
    return QColor(level, level, level);
}

TEST(BlackSquareTest, InTheCornerOfAScrollView)
{
    QScrollArea area;
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* square = new BlackSquare;
    // The scroll area takes ownership, so the square is not deleted here.
    area.setCornerWidget(square);
    area.resize(100, 100);
    area.show();
    EXPECT_TRUE(square->isInsideScrollView());
    // After show(), whose layout may give the corner widget another size.
    square->resize(15, 15);
    for (const double ratio : { 1.0, 2.0 }) {
        SCOPED_TRACE(ratio);
        const QImage image = renderControl(*square, ratio);
        const int last = image.width() - 1;
        // The right and bottom lines, one device pixel, continue the scroll
        // bars' outer edges; a dot joins their inner ones at the top left.
        EXPECT_TRUE(test::isNear(image.pixelColor(last, 5), lineOver(0.1), 3));
        EXPECT_TRUE(test::isNear(image.pixelColor(5, last), lineOver(0.1), 3));
        EXPECT_FALSE(test::isNear(image.pixelColor(last - 1, 5), lineOver(0.1), 3));
        EXPECT_FALSE(test::isNear(image.pixelColor(5, last - 1), lineOver(0.1), 3));
        EXPECT_LT(image.pixelColor(0, 0).red(), image.pixelColor(1, 1).red());
        EXPECT_FALSE(test::isNear(image.pixelColor(0, 5), lineOver(0.12), 1));
        // Lit from the top-left corner.
        EXPECT_GT(image.pixelColor(2, 2).red(), image.pixelColor(last - 2, last - 2).red());
    }
}

TEST(BlackSquareTest, ElsewhereFramedAndLitFromTheTop)
{
    BlackSquare square;
    EXPECT_FALSE(square.isInsideScrollView());
    square.resize(20, 20);
    for (const double ratio : { 1.0, 2.0 }) {
        SCOPED_TRACE(ratio);
        const QImage image = renderControl(square, ratio);
        const int last = image.width() - 1;
        for (const QPoint edge : { QPoint(0, 10), QPoint(last, 10), QPoint(10, 0), QPoint(10, last) })
            EXPECT_LT(image.pixelColor(edge * (edge.x() == 10 || edge.y() == 10 ? 1 : 1)).red(), 16);
        EXPECT_GT(image.pixelColor(10, 1).red(), 22);
        EXPECT_GT(image.pixelColor(10, 2).red(), image.pixelColor(10, last - 2).red());
        // Equal colours at both sides in one row: the light changes from top to bottom, not
        // across.
        EXPECT_EQ(image.pixelColor(2, 10), image.pixelColor(last - 2, 10));
    }
}

} // namespace
} // namespace tarvel
