/*
 * Checks the black segmented control: how its segments are laid out, how the selection changes
 * from code, mouse and keyboard, and how images, highlight, glow and focus ring are painted. The
 * layout and input tests share a fixture of three segments and watch the control's signals. The
 * painting tests build simpler controls and read single pixels of a rendered image, where alpha 0
 * means that nothing was painted.
 */
#include "controls/BlackSegmentedControl.h"

#include "style/DarkStyle.h"

#include "ControlsTestSupport.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

using test::renderControl;

// Makes an opaque block. Its black serves only as a shape, since the control fills template images
// with its own gradients.
VectorImage solidImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return VectorImage::fromImage(image);
}

// Three segments: 30 points, one that fits its 20-point image, 40 points.
struct SegmentsFixture {
    // The count comes first, because the other setters address segments by index. The size comes
    // last, because the hint depends on the widths and on the image. Segment 1 is given no width,
    // so it takes 38 points: the image's 20 and 9 on each side.
    SegmentsFixture()
    {
        control.setSegmentCount(3);
        control.setWidth(30, 0);
        control.setTemplateImage(solidImage({ 20, 20 }), 1);
        control.setWidth(40, 2);
        control.resize(control.sizeHint());
    }
    BlackSegmentedControl control;
};

TEST(BlackSegmentedControlTest, SegmentsSitSideBySide)
{
    SegmentsFixture fixture;
    BlackSegmentedControl& control = fixture.control;
    EXPECT_EQ(control.size(), QSize(30 + 38 + 40, 25));
    EXPECT_EQ(control.frameForSegment(0), QRectF(0, 0, 30, 25));
    EXPECT_EQ(control.frameForSegment(1), QRectF(30, 0, 38, 25));
    EXPECT_EQ(control.frameForSegment(2), QRectF(68, 0, 40, 25));
    // An index past the last segment gives an empty rectangle, as does asking for the image of a
    // segment without one.
    EXPECT_EQ(control.frameForSegment(3), QRectF());
    // The image is centred across and half a point above the middle.
    EXPECT_EQ(control.imageRectForSegment(1), QRectF(39, 2, 20, 20));
    EXPECT_EQ(control.imageRectForSegment(0), QRectF());

    // Segments include their left edge but not their right one: 30 already belongs to segment 1,
    // and 108, the full width, to none. The bottom edge at 25 is outside as well.
    struct Case {
        QPointF point;
        int segment;
    };
    const Case cases[] = { { { 0, 0 }, 0 }, { { 29.9, 10 }, 0 }, { { 30, 10 }, 1 }, { { 107, 24 }, 2 },
        { { 108, 10 }, -1 }, { { 10, 25 }, -1 }, { { -1, 10 }, -1 } };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.point.x());
        EXPECT_EQ(control.segmentAtPoint(entry.point), entry.segment);
    }
}

TEST(BlackSegmentedControlTest, SelectionAndGradients)
{
    SegmentsFixture fixture;
    BlackSegmentedControl& control = fixture.control;
    QSignalSpy changed(&control, &BlackSegmentedControl::selectedSegmentChanged);
    EXPECT_EQ(control.selectedSegment(), -1);
    control.setSelectedSegment(2);
    control.setSelectedSegment(2);
    // An index without a segment clears the selection. That makes two signals in all, for 2 and
    // for −1; choosing 2 again sends none.
    control.setSelectedSegment(7);
    EXPECT_EQ(control.selectedSegment(), -1);
    EXPECT_EQ(changed.count(), 2);

    EXPECT_FALSE(control.selectedGradientForSegment(1));
    const Gradient yellow { ColorWithRGB(0xFFFFA0), ColorWithRGB(0xFFFFE0) };
    control.setSelectedGradient(yellow, 1);
    EXPECT_EQ(control.selectedGradientForSegment(1), yellow);
    control.setSelectedGradient(std::nullopt, 1);
    EXPECT_FALSE(control.selectedGradientForSegment(1));

    control.setSelectedSegment(2);
    // Removing the selected segment leaves nothing selected, rather than moving the selection to a
    // neighbour.
    control.setSegmentCount(2);
    EXPECT_EQ(control.selectedSegment(), -1);
}

TEST(BlackSegmentedControlTest, AReleaseOverThePressedSegmentChoosesIt)
{
    SegmentsFixture fixture;
    BlackSegmentedControl& control = fixture.control;
    control.setSelectedSegment(0);
    // The spy starts after the selection from code, so it counts only what the mouse does.
    QSignalSpy activated(&control, &BlackSegmentedControl::segmentActivated);

    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_EQ(control.selectedSegment(), 1);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 1);

    // Pressed on one segment, released on another: nothing.
    QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(80, 12));
    // The press at 80 was in segment 2 and the release at 10 is in segment 0. Neither is chosen,
    // and segment 1 from the click before stays selected.
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(10, 12));
    EXPECT_EQ(control.selectedSegment(), 1);
    EXPECT_EQ(activated.count(), 1);
}

TEST(BlackSegmentedControlTest, ArrowKeysChooseTheNeighbours)
{
    SegmentsFixture fixture;
    BlackSegmentedControl& control = fixture.control;
    QSignalSpy activated(&control, &BlackSegmentedControl::segmentActivated);
    // With nothing selected, Right chooses the first segment.
    QTest::keyClick(&control, Qt::Key_Right);
    EXPECT_EQ(control.selectedSegment(), 0);
    QTest::keyClick(&control, Qt::Key_Right);
    QTest::keyClick(&control, Qt::Key_Right);
    // The selection is already at the last segment: it does not wrap around, and nothing is
    // activated. The four activations counted below are 0, 1, 2 and, after Left, 1.
    QTest::keyClick(&control, Qt::Key_Right);
    EXPECT_EQ(control.selectedSegment(), 2);
    QTest::keyClick(&control, Qt::Key_Left);
    EXPECT_EQ(control.selectedSegment(), 1);
    EXPECT_EQ(activated.count(), 4);
    // Focus comes by Tab and not by a click.
    EXPECT_EQ(control.focusPolicy(), Qt::TabFocus);
}

TEST(BlackSegmentedControlTest, ImagesAreFilledWithTheirStateGradient)
{
    BlackSegmentedControl control;
    control.setSegmentCount(2);
    control.setWidth(80, 0);
    control.setWidth(80, 1);
    control.setTemplateImage(solidImage({ 20, 20 }), 0);
    control.setTemplateImage(solidImage({ 20, 20 }), 1);
    control.resize(control.sizeHint());
    control.setSelectedGradient(Gradient { ColorWithRGB(0xFF0000), ColorWithRGB(0x0000FF) }, 1);
    // Renders the control anew on each call, so the colour reflects the selection at that moment.
    // Rows count from the top of the image.
    const auto colourAt = [&](int segment, int row) {
        const QRectF rect = control.imageRectForSegment(segment);
        return renderControl(control).pixelColor(int(rect.center().x()), int(rect.y()) + row);
    };

    // Unselected: 0xB0B0B0 at the top to 0x989898 at the bottom.
    EXPECT_TRUE(test::isNear(colourAt(0, 0), QColor(0xB0, 0xB0, 0xB0), 2));
    EXPECT_TRUE(test::isNear(colourAt(0, 19), QColor(0x98, 0x98, 0x98), 2));
    // The control's own selected gradient: 0xFFFFF0 to 0xFFFFFF.
    control.setSelectedSegment(0);
    EXPECT_TRUE(test::isNear(colourAt(0, 0), QColor(0xFF, 0xFF, 0xF0), 2));
    // A segment's own gradient.
    control.setSelectedSegment(1);
    // A row is sampled at its middle, so row 0 of 20 lies 2.5% down the gradient: red is 255 ×
    // 0.975, about 0xF9, and blue 255 × 0.025, about 0x06. Row 19 is the mirror image.
    EXPECT_TRUE(test::isNear(colourAt(1, 0), QColor(0xF9, 0, 0x06), 8));
    EXPECT_TRUE(test::isNear(colourAt(1, 19), QColor(0x06, 0, 0xF9), 8));
}

TEST(BlackSegmentedControlTest, SelectedSegmentHasAFaintRoundedHighlight)
{
    BlackSegmentedControl control;
    control.setSegmentCount(2);
    control.setWidth(80, 0);
    control.setWidth(80, 1);
    control.resize(control.sizeHint());
    control.setSelectedSegment(1);
    const QImage image = renderControl(control);
    // White from alpha 0.1 at the top to 0.15, over all but the last row.
    const QColor middle = image.pixelColor(120, 12);
    EXPECT_EQ(middle.red(), 255);
    // Row 12 is the middle of the highlight, halfway between 0.1 and 0.15.
    EXPECT_NEAR(middle.alphaF(), 0.125, 0.02);
    EXPECT_LT(image.pixelColor(120, 0).alphaF(), image.pixelColor(120, 23).alphaF());
    EXPECT_EQ(image.pixelColor(120, 24).alpha(), 0);
    // Corner radius 6: the very corner stays clear.
    EXPECT_EQ(image.pixelColor(80, 0).alpha(), 0);
    // The middle of segment 0, which is not selected and has no image, so nothing is painted
    // there.
    EXPECT_EQ(image.pixelColor(40, 12).alpha(), 0);
}

TEST(BlackSegmentedControlTest, ImagesGlowMoreWhenSelected)
{
    BlackSegmentedControl control;
    control.setSegmentCount(2);
    control.setWidth(60, 0);
    control.setWidth(60, 1);
    control.setTemplateImage(solidImage({ 10, 10 }), 0);
    control.setTemplateImage(solidImage({ 10, 10 }), 1);
    control.resize(control.sizeHint());
    control.setSelectedSegment(1);
    const QImage image = renderControl(control);
    // Three points left of each image: the black glow of blur 4 reaches
    // further than that of blur 2.
    const auto glowAt = [&](int segment) {
        const QRectF rect = control.imageRectForSegment(segment);
        // Alpha is read instead of colour, because a black glow on a clear ground shows only
        // there. The images start at 25 and 85, so the columns read are 22 and 82.
        return image.pixelColor(int(rect.x()) - 3, int(rect.center().y())).alpha();
    };
    EXPECT_GT(glowAt(1), glowAt(0));
    EXPECT_GT(glowAt(0), 0);
}

} // namespace
} // namespace tarvel

namespace tarvel {
namespace {

TEST(BlackSegmentedControlTest, FocusRingOnlyForTheKeyboard)
{
    QWidget window;
    // Created before the control, so that Tab leads from this widget to the control.
    auto* before = new QWidget(&window);
    before->setFocusPolicy(Qt::StrongFocus);
    auto* control = new BlackSegmentedControl(&window);
    control->setSegmentCount(2);
    control->setWidth(40, 0);
    control->setWidth(40, 1);
    control->setGeometry(QRect(QPoint(0, 0), control->sizeHint()));
    window.resize(100, 40);
    window.show();
    window.activateWindow();
    // Activation may arrive only after some events, and a widget has keyboard focus only in the
    // active window.
    ASSERT_TRUE(test::processEventsUntil([&] { return window.isActiveWindow(); }));
    const auto ringShows = [&] {
        const QImage image = test::renderControl(*control);
        // With no segment selected and no images set, this place near the top edge, between the
        // two segments, is clear unless the ring is drawn.
        return image.pixelColor(40, 1).alpha() > 0;
    };
    // The reason for the focus decides: the control now has focus as if from a click, and shows no
    // ring.
    control->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(ringShows());
    // Focus must leave the control first, so that the Tab key can bring it back with the keyboard
    // as its reason.
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(control->hasFocus());
    EXPECT_TRUE(ringShows());
    before->setFocus();
    EXPECT_FALSE(ringShows());
}

} // namespace
} // namespace tarvel
