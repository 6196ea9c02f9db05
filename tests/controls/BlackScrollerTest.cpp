/*
 * Checks the black scroll bar's geometry, its response to the mouse and its painted pixels. The
 * geometry tests set range, page step and value and compare the resulting rectangles, and the
 * mouse tests send events and read the value back. The painting tests render the bar into an image
 * and compare neighbouring pixels or expected blends, at places chosen so that knob, shadow and
 * hairlines do not disturb one another.
 */
#include "controls/BlackScroller.h"
#include "controls/BlackScrollerStyle.h"

#include "style/DarkStyle.h"

#include "ControlsTestSupport.h"

#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

using test::renderControl;

// The knob's length is bar × page / (maximum + page), here 200 × 100 / 400 = 50. Its start is
// value / maximum of the remaining 150 points, so value 150 of 300 gives 75. The pill is the knob
// less 2 points at each end and 5 on each side: 50 becomes 46, and 15 becomes 5.
TEST(BlackScrollerTest, KnobPlacesAndTheirDrawnPills)
{
    struct Case {
        Qt::Orientation orientation;
        int value;
        int maximum;
        int page;
        QRectF knob;
        QRectF pill;
    };
    const Case cases[] = {
        // 200 points long, 300 more to see than a page of 100: a knob of 50.
        { Qt::Vertical, 0, 300, 100, { 0, 0, 15, 50 }, { 5, 2, 5, 46 } },
        { Qt::Vertical, 300, 300, 100, { 0, 150, 15, 50 }, { 5, 152, 5, 46 } },
        { Qt::Horizontal, 150, 300, 100, { 75, 0, 50, 15 }, { 77, 5, 46, 5 } },
        // Never shorter than 24 points.
        { Qt::Vertical, 0, 100000, 100, { 0, 0, 15, 24 }, { 5, 2, 5, 20 } },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.value);
        BlackScroller bar(entry.orientation);
        bar.resize(entry.orientation == Qt::Vertical ? QSize(15, 200) : QSize(200, 15));
        bar.setRange(0, entry.maximum);
        bar.setPageStep(entry.page);
        bar.setValue(entry.value);
        EXPECT_EQ(bar.knobRect(), entry.knob);
        EXPECT_EQ(bar.drawnKnobRect(), entry.pill);
        EXPECT_EQ(bar.knobSlotRect(), QRectF(bar.rect()));
    }
}

TEST(BlackScrollerTest, ShapeAndFlags)
{
    BlackScroller bar(Qt::Vertical);
    EXPECT_EQ(bar.sizeHint().width(), 15);
    bar.resize(15, 100);
    EXPECT_TRUE(bar.isVertical());
    bar.resize(100, 15);
    // The answer follows the present shape: the bar was built vertical, but is now wider than it
    // is high.
    EXPECT_FALSE(bar.isVertical());
    EXPECT_TRUE(BlackScroller::isCompatibleWithOverlayScrollers());
    bar.setForcesLegacyScrollers(true);
    EXPECT_TRUE(bar.forcesLegacyScrollers());
    EXPECT_FALSE(bar.forcesOverlayScrollers());

    // No arrow buttons: the ends of the bar are slot.
    bar.resize(15, 100);
    bar.setRange(0, 1000);
    // The slider position keeps its default of 0, so the knob is at the top and a point 2 points
    // from the bottom lies past it, in the slot.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = Qt::Vertical;
    option.minimum = 0;
    option.maximum = 1000;
    option.pageStep = 10;
    option.rect = bar.rect();
    EXPECT_TRUE(bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &bar).isEmpty());
    EXPECT_EQ(bar.style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, QPoint(7, 98), &bar),
        QStyle::SC_ScrollBarAddPage);
}

TEST(BlackScrollerTest, PressesPageAndDragsScroll)
{
    BlackScroller bar(Qt::Vertical);
    bar.resize(15, 200);
    bar.setRange(0, 300);
    bar.setPageStep(100);
    // The knob covers 0 to 50, so a click at 190 is beyond it and moves the value by one page
    // step, from 0 to 100.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(7, 190));
    EXPECT_EQ(bar.value(), 100);

    // The knob (at 50..100 now) dragged down by 50 points: a third further.
    const QPoint start = bar.knobRect().center().toPoint();
    QTest::mousePress(&bar, Qt::LeftButton, {}, start);
    // A move during a drag has no button that caused it, but the left one among those held down.
    // The knob can travel 200 − 50 = 150 points for 300 values, so 50 points add 100.
    QMouseEvent drag(QEvent::MouseMove, QPointF(start + QPoint(0, 50)), bar.mapToGlobal(QPointF(start + QPoint(0, 50))),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &drag);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, start + QPoint(0, 50));
    EXPECT_EQ(bar.value(), 200);
}

TEST(BlackScrollerTest, HairlinesAreOneDevicePixelAtAnyScale)
{
    BlackScroller bar(Qt::Vertical);
    bar.resize(15, 60);
    for (const double ratio : { 1.0, 2.0 }) {
        SCOPED_TRACE(ratio);
        const QImage image = renderControl(bar, ratio);
        // Column 1 is compared with column 0 at both ratios: at ratio 2, a hairline one point wide
        // would darken both alike and fail.
        const int y = int(40 * ratio);
        const int last = image.width() - 1;
        // Black at alpha 0.5 over the slot: darker than the pixel beside it.
        EXPECT_LT(image.pixelColor(0, y).red() + 6, image.pixelColor(1, y).red());
        EXPECT_LT(image.pixelColor(last, y).red() + 6, image.pixelColor(last - 1, y).red());
        EXPECT_EQ(image.pixelColor(0, y).alpha(), 255);
    }
}

TEST(BlackScrollerTest, SlotIsLitFromTheLeftAndShadedFromTheStartEdge)
{
    BlackScroller bar(Qt::Vertical);
    bar.resize(15, 60);
    // With an empty range no knob is drawn, so the rows read near the top show only slot and
    // shadow.
    bar.setRange(0, 0);
    const QImage image = renderControl(bar);
    // White 0.12 at the left to 0.1 at the right.
    EXPECT_GT(image.pixelColor(2, 40).red(), image.pixelColor(12, 40).red());
    EXPECT_NEAR(image.pixelColor(2, 40).red(), 0.12 * 255, 2);
    // The soft shadow of blur 2 falls in from the top edge.
    EXPECT_LT(image.pixelColor(7, 0).red(), image.pixelColor(7, 1).red());
    EXPECT_LT(image.pixelColor(7, 1).red(), image.pixelColor(7, 5).red());
    // The shadow has ended by row 5, and from there on the slot does not change along its length.
    EXPECT_EQ(image.pixelColor(7, 5), image.pixelColor(7, 40));
    // Nothing to scroll: no knob.
    EXPECT_EQ(image.pixelColor(7, 30), image.pixelColor(7, 40));
}

TEST(BlackScrollerTest, KnobIsHalfTransparentWhite)
{
    BlackScroller bar(Qt::Horizontal);
    bar.resize(200, 15);
    bar.setRange(0, 300);
    bar.setPageStep(100);
    bar.setValue(150);
    const QImage image = renderControl(bar);
    const QPoint centre = bar.drawnKnobRect().center().toPoint();
    // Column 10 is well clear of the pill, which starts at 77. It is read on the knob's own row,
    // so that shading across the bar is the same for both samples.
    const QColor slot = image.pixelColor(10, centre.y());
    const QColor knob = image.pixelColor(centre);
    // Half of white and half of the slot: a slot of 30 would give 142.5.
    EXPECT_NEAR(knob.red(), (255 + slot.red()) / 2.0, 3);
}

} // namespace
} // namespace tarvel
