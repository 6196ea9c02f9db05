/*
 * Checks a slider widget by asking it for its bar and knob rectangles, sending it mouse and key
 * events, and comparing rendered pixels with the artwork. Each test builds its own SliderFixture,
 * so no value carries over from one test to the next. Mouse positions are derived from
 * knobRectForValue() instead of being written out, so the geometry test at the top underpins the
 * press and drag tests.
 */
#include "controls/BlackSlider.h"
#include "controls/ControlImages.h"

#include "ControlsTestSupport.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

using test::renderControl;

// The magnification slider's 67 levels on a bar 200 points long.
struct SliderFixture {
    SliderFixture()
    {
        slider.setRange(0, 66);
        // The tests below rely on this exact size: the expected rectangles and pixel positions are
        // worked out from 200 by 21.
        slider.resize(200, 21);
    }
    BlackSlider slider;
};

TEST(BlackSliderTest, BarAndKnobPlaces)
{
    SliderFixture fixture;
    BlackSlider& slider = fixture.slider;
    // 3 points thick across the middle, 2 points in from both ends.
    EXPECT_EQ(slider.barRect(), QRectF(2, 9, 196, 3));
    const QSizeF knob = ControlImages::imageNamed("SliderKnobNormal").size();
    struct Case {
        int value;
        double x;
    };
    const double travel = 200 - knob.width();
    // With the 15-point-wide knob the travel is 185. Level 33 then lies at 92.5, which rounds to
    // 93; the tolerance of 0.5 below accepts either.
    const Case cases[] = { { 0, 0 }, { 66, travel }, { 33, std::round(travel / 2) } };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.value);
        const QRectF rect = slider.knobRectForValue(entry.value);
        EXPECT_NEAR(rect.x(), entry.x, 0.5);
        EXPECT_EQ(rect.y(), std::round((21 - knob.height()) / 2));
        EXPECT_EQ(rect.size(), knob);
    }
}

TEST(BlackSliderTest, PressingTheBarMovesTheKnobThereAndDragsOn)
{
    SliderFixture fixture;
    BlackSlider& slider = fixture.slider;
    slider.setValue(10);
    // Created after setValue(10), so the spy counts just the changes from the press and the drag:
    // 10 to 40 and 40 to 50.
    QSignalSpy moved(&slider, &QAbstractSlider::valueChanged);

    const QPoint onBar = slider.knobRectForValue(40).center().toPoint();
    QTest::mousePress(&slider, Qt::LeftButton, {}, onBar);
    EXPECT_EQ(slider.value(), 40);
    EXPECT_TRUE(slider.isSliderDown());
    // A move has no button of its own; the held left button goes in the buttons argument, which is
    // how a drag differs from hovering.
    QMouseEvent drag(QEvent::MouseMove, QPointF(slider.knobRectForValue(50).center()), slider.mapToGlobal(QPointF(0, 0)),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &drag);
    EXPECT_EQ(slider.value(), 50);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, slider.knobRectForValue(50).center().toPoint());
    EXPECT_FALSE(slider.isSliderDown());
    EXPECT_EQ(moved.count(), 2);
}

TEST(BlackSliderTest, KnobDragKeepsWhereItWasHeld)
{
    SliderFixture fixture;
    BlackSlider& slider = fixture.slider;
    slider.setValue(20);
    const QRectF knob = slider.knobRect();
    // Held near its left edge; moved by the distance of ten levels.
    const QPointF held(knob.x() + 2, knob.center().y());
    // Ten levels are about 28 points (185 * 10 / 66). Centring the knob under the pointer on press
    // would shift it by 5.5 points, about two levels, so the checks for exactly 20 and 30 would
    // fail.
    const double step = slider.knobRectForValue(30).x() - knob.x();
    QTest::mousePress(&slider, Qt::LeftButton, {}, held.toPoint());
    EXPECT_EQ(slider.value(), 20);
    QMouseEvent drag(QEvent::MouseMove, held + QPointF(step, 0), slider.mapToGlobal(held + QPointF(step, 0)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &drag);
    EXPECT_EQ(slider.value(), 30);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, (held + QPointF(step, 0)).toPoint());
}

TEST(BlackSliderTest, KeysStepThroughTheLevels)
{
    SliderFixture fixture;
    BlackSlider& slider = fixture.slider;
    slider.setValue(5);
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(slider.value(), 6);
    QTest::keyClick(&slider, Qt::Key_Left);
    QTest::keyClick(&slider, Qt::Key_Left);
    EXPECT_EQ(slider.value(), 4);
    QTest::keyClick(&slider, Qt::Key_End);
    EXPECT_EQ(slider.value(), 66);
    QTest::keyClick(&slider, Qt::Key_Home);
    EXPECT_EQ(slider.value(), 0);
}

TEST(BlackSliderTest, KnobImageFollowsThePress)
{
    SliderFixture fixture;
    BlackSlider& slider = fixture.slider;
    slider.setValue(33);
    const auto knobCentre = [&](const char* name) {
        const QImage image = ControlImages::imageNamed(name).imageForRatio(1);
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    const QSizeF knob = ControlImages::imageNamed("SliderKnobNormal").size();
    // Integer halves on both sides: 15 / 2 gives 7 here and in knobCentre, so the same artwork
    // pixel is compared.
    const QPoint centre = slider.knobRect().topLeft().toPoint() + QPoint(int(knob.width()) / 2, int(knob.height()) / 2);
    EXPECT_EQ(renderControl(slider).pixelColor(centre), knobCentre("SliderKnobNormal"));
    slider.setSliderDown(true);
    EXPECT_EQ(renderControl(slider).pixelColor(centre), knobCentre("SliderKnobHighlighted"));
}

TEST(BlackSliderTest, WellIsTheBarGrownByOnePointWithUnscaledEnds)
{
    SliderFixture fixture;
    BlackSlider& slider = fixture.slider;
    const QImage well = ControlImages::imageNamed("SliderWell").imageForRatio(1);
    ASSERT_EQ(well.height(), 5);

    // The knob out of the way at the right end: the left end is the
    // artwork's left 5 points, unscaled, at the bar's corner less one point.
    slider.setValue(66);
    QImage image = renderControl(slider);
    EXPECT_TRUE(test::containsImageAt(image, well.copy(0, 0, 5, 5), QPoint(1, 8)));
    // Nothing outside the grown bar.
    EXPECT_EQ(image.pixelColor(100, 7).alpha(), 0);
    EXPECT_EQ(image.pixelColor(100, 13).alpha(), 0);
    EXPECT_GT(image.pixelColor(100, 8).alpha(), 0);
    EXPECT_GT(image.pixelColor(100, 12).alpha(), 0);

    // With the knob at the left the right end is free. The bar ends at 198 and the grown one at
    // 199, so the last 5 columns start at 194.
    slider.setValue(0);
    image = renderControl(slider);
    EXPECT_TRUE(test::containsImageAt(image, well.copy(well.width() - 5, 0, 5, 5), QPoint(194, 8)));
}

} // namespace
} // namespace tarvel
