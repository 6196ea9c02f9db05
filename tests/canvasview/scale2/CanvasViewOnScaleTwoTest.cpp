// The canvas view on a screen of two device pixels per point, where one
// canvas pixel is magnification ÷ 2 points.

#include "CanvasViewTestSupport.h"
#include "RenderSupport.h"

#include "canvasview/ResizeKnobView.h"
#include "settings/Preferences.h"

namespace tarvel {
namespace {

using test::CanvasHarness;

// Compares red, green and blue one by one and leaves alpha out. The default tolerance of 1 absorbs
// rounding in blending, so 200 matches 201 but not 202.
bool sameColor(const QColor& a, const QColor& b, int tolerance = 1)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

class CanvasViewOnScaleTwoTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. The numbers in the tests below are
    // worked out for a factor of 2 and would mislead at any other.
    void SetUp() override
    {
        ASSERT_TRUE(harness.isReady());
        ASSERT_EQ(harness.view->backingScaleFactor(), 2.0) << "the offscreen screen configuration";
    }

    // Kind cannot be deduced from the argument, so callers name the view class they expect. The
    // layout pass comes before the lookup, so the view handed back already has its frame.
    template <typename Kind>
    Kind* add(const std::shared_ptr<CanvasObject>& object)
    {
        harness.canvas->addCanvasObject(object);
        harness.layout();
        return harness.viewOf<Kind>(object);
    }

    // The caller gives a rectangle one canvas pixel thick across the line's direction, such as 1 ×
    // 20 for a vertical line.
    std::shared_ptr<Line> makeLine(const QRectF& rect, bool vertical)
    {
        auto line = Line::lineVertical(vertical);
        line->setRect(rect);
        return line;
    }

    // Lays out again first, so that objects added straight to the canvas and a changed
    // magnification are in the picture. The 2 asks for two device pixels per point, hence image
    // coordinates are points times 2.
    QImage render(const char* name)
    {
        harness.layout();
        const QImage image = test::renderWidget(*harness.view, 2);
        test::keepScreenshot(image, name);
        return image;
    }

    // The first size is the picture in canvas pixels: 60 × 40 gives a view of 30 × 20 points at
    // magnification 1.
    CanvasHarness harness { QSize(60, 40), QSize(300, 200) };
};

TEST_F(CanvasViewOnScaleTwoTest, OneCanvasPixelIsMagnificationHalvedInPoints)
{
    CanvasView* view = harness.view;
    // Magnification 1: half the screenshot's pixel size in points.
    EXPECT_EQ(view->pointsPerCanvasPixel(), 0.5);
    EXPECT_EQ(view->size(), QSize(30, 20));
    // Dividing by 0.5 points per pixel doubles both coordinates: 10 becomes 20 and 20 becomes 40.
    EXPECT_EQ(view->canvasPointForPoint(QPointF(10, 20)), QPointF(20, 40));
    // Magnification 2: points and canvas pixels coincide.
    view->setMagnification(2);
    EXPECT_EQ(view->pointsPerCanvasPixel(), 1);
    EXPECT_EQ(view->size(), QSize(60, 40));
    EXPECT_EQ(view->canvasPointForPoint(QPointF(10, 20)), QPointF(10, 20));
    // The scale is 1 here, so rounding alone acts: halves go away from zero, 2.5 to 3 and -2.5 to
    // -3.
    EXPECT_EQ(view->roundedCanvasPointForPoint(QPointF(2.5, -2.5)), QPointF(3, -3));
}

TEST_F(CanvasViewOnScaleTwoTest, AMoveOfThreePointsFourIsSevenPixels)
{
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(10, 10, 20, 20));
    add<RectangleObjectView>(rectangle);
    // Point (8, 8) is canvas pixel (16, 16), inside the rectangle, so the press takes hold of it.
    // The pointer then travels 3.4 points, which is 6.8 canvas pixels and rounds to 7, moving the
    // left edge from 10 to 17.
    test::press(harness.view, QPointF(8, 8));
    test::drag(harness.view, QPointF(11.4, 8));
    test::release(harness.view, QPointF(11.4, 8));
    EXPECT_EQ(rectangle->rect(), QRectF(17, 10, 20, 20));
}

TEST_F(CanvasViewOnScaleTwoTest, LineViewsAndTheirCaps)
{
    harness.view->setMagnification(4);
    auto* view = add<LineObjectView>(makeLine(QRectF(10, 5, 1, 20), true));
    // s = 2: two points of line plus a point of padding on each side.
    EXPECT_EQ(view->frame().width(), 4);
    // One point of padding plus (2 − 1) ÷ 2 puts a layer one point wide in the middle of the
    // canvas pixel.
    EXPECT_EQ(view->lineLayerFrame().x(), 1.5);

    auto* horizontal = add<LineObjectView>(makeLine(QRectF(10, 5, 20, 1), false));
    // A horizontal line gets its caps at a smaller pixel size than a vertical one: at 4.5 and 5
    // points the two differ, at 6 both have them.
    const struct {
        double magnification;
        bool verticalCaps;
        bool horizontalCaps;
    } cases[] = {
        { 8, false, false }, // 4 points
        { 9, false, true }, // 4.5 points
        { 10, false, true }, // 5 points
        { 12, true, true }, // 6 points
    };
    // The same two views serve all four cases, so this also covers caps appearing on existing
    // views. The layout has to follow the new magnification before the caps are read.
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.magnification);
        harness.view->setMagnification(entry.magnification);
        harness.layout();
        EXPECT_EQ(view->areAnchorsShown(), entry.verticalCaps);
        EXPECT_EQ(horizontal->areAnchorsShown(), entry.horizontalCaps);
    }
}

TEST_F(CanvasViewOnScaleTwoTest, GuidesSitHalfAPointEarlier)
{
    harness.view->setMagnification(8);
    auto* view = add<GuideObjectView>(Guide::guideWithOffset(20, true));
    // The boundary lies at 20 × 4 = 80 points. 78 + 1.5 = 79.5, so a guide one point wide covers
    // 79.5 to 80.5, half on either side.
    EXPECT_EQ(view->frame().x(), 78);
    EXPECT_EQ(view->sublayerFrame().x(), 1.5);
}

TEST_F(CanvasViewOnScaleTwoTest, PixelsLinesAndGuidesFallOnDevicePixels)
{
    harness.view->setMagnification(8);
    harness.canvas->addCanvasObject(makeLine(QRectF(10, 5, 1, 20), true));
    harness.canvas->addCanvasObject(Guide::guideWithOffset(30, true));
    const QImage image = render("scale2-line-guide-m8");
    // 60 × 8 by 40 × 8 device pixels. Stopping on a mismatch matters because the reads below use
    // fixed positions in this image.
    ASSERT_EQ(image.size(), QSize(480, 320));
    // Each canvas pixel is 8 × 8 device pixels.
    EXPECT_EQ(test::pixelAt(image, 8 * 3, 8 * 2).rgb(), test::fixturePixel(3, 2).rgb());
    // The far corner of the same 8 × 8 block; together with the next column, which belongs to
    // pixel 4, it shows that blocks neither blur nor shift.
    EXPECT_EQ(test::pixelAt(image, 8 * 3 + 7, 8 * 2 + 7).rgb(), test::fixturePixel(3, 2).rgb());
    EXPECT_EQ(test::pixelAt(image, 8 * 4, 8 * 2).rgb(), test::fixturePixel(4, 2).rgb());

    // The line's point is device columns 83 and 84 of the pixel's 80…87; no
    // caps at 4 points of pixel.
    const QColor red = Preferences::sharedInstance()->placedGrappleColor();
    // Canvas x 10 starts at 40 points, and the line covers 41.5 to 42.5 of them, hence columns 83
    // and 84. Row 60 is canvas y 7.5, within the line's 5 to 25.
    EXPECT_TRUE(sameColor(test::pixelAt(image, 83, 60), red));
    EXPECT_TRUE(sameColor(test::pixelAt(image, 84, 60), red));
    EXPECT_FALSE(sameColor(test::pixelAt(image, 82, 60), red));
    EXPECT_FALSE(sameColor(test::pixelAt(image, 85, 60), red));
    // The top left device pixel of the line's rectangle (10 × 8, 5 × 8), away from the line
    // itself, where a cap would show.
    EXPECT_FALSE(sameColor(test::pixelAt(image, 80, 40), red));

    // The guide straddles the boundary at canvas x 30: device columns 239, 240.
    const QColor cyan = Preferences::sharedInstance()->placedGuideColor();
    // 30 × 4 = 120 points; the guide covers 119.5 to 120.5, and the neighbours on both sides must
    // stay free of its colour.
    EXPECT_TRUE(sameColor(test::pixelAt(image, 239, 10), cyan));
    EXPECT_TRUE(sameColor(test::pixelAt(image, 240, 10), cyan));
    EXPECT_FALSE(sameColor(test::pixelAt(image, 238, 10), cyan));
    EXPECT_FALSE(sameColor(test::pixelAt(image, 241, 10), cyan));
}

TEST_F(CanvasViewOnScaleTwoTest, TheMarqueeEdgeIsOneDevicePixel)
{
    harness.view->setMagnification(8);
    auto marquee = std::make_shared<Marquee>();
    marquee->setRect(QRectF(5, 5, 20, 10));
    harness.canvas->addCanvasObject(marquee);
    const QImage image = render("scale2-marquee-m8");
    // The dashes may be at any phase, so a pixel of the edge counts whether it is black or white.
    const auto isAnt = [](const QColor& color) { return color == QColor(Qt::black) || color == QColor(Qt::white); };
    int ants = 0;
    for (int x = 40; x < 200; ++x)
        ants += isAnt(test::pixelAt(image, x, 40));
    // The top edge runs over device columns 5 × 8 = 40 to 25 × 8 − 1 = 199, which makes 160 pixels
    // without a gap.
    EXPECT_EQ(ants, 160);
    // One row below the edge the picture shows again: column 60 and row 41 fall in canvas pixel
    // (7, 5).
    EXPECT_EQ(test::pixelAt(image, 60, 41).rgb(), test::fixturePixel(7, 5).rgb());
    // The right edge lies on the last column inside the rectangle, 199, not on 200; column 198 is
    // already picture, canvas pixel (24, 12).
    EXPECT_TRUE(isAnt(test::pixelAt(image, 199, 100)));
    EXPECT_EQ(test::pixelAt(image, 198, 100).rgb(), test::fixturePixel(24, 12).rgb());
}

TEST_F(CanvasViewOnScaleTwoTest, AKnobIsCentredOnItsPoint)
{
    harness.view->setMagnification(8);
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(10, 10, 30, 20));
    harness.canvas->addCanvasObject(rectangle);
    auto* knob = new ResizeKnobView;
    knob->setOwningObjectView(harness.controller->viewFor(rectangle));
    // The rectangle's bottom right corner is canvas (40, 30), and times 8 that is device (320,
    // 240).
    knob->setEdge(ResizeKnobView::BottomRight);
    harness.view->addCanvasObjectView(knob);
    const QImage image = render("scale2-knob-m8");
    // The knob point is device (320, 240); the circle is 20 device pixels
    // across, its black middle 12.
    for (const QPoint point : { QPoint(319, 239), QPoint(320, 240), QPoint(315, 240), QPoint(324, 240) })
        EXPECT_TRUE(sameColor(test::pixelAt(image, point.x(), point.y()), Qt::black, 8)) << point.x() << "," << point.y();
    // These pixel centres lie 8.5 from the knob point, between the black middle's radius of 6 and
    // the circle's of 10, so they hit the white ring on all four sides.
    for (const QPoint point : { QPoint(328, 240), QPoint(311, 240), QPoint(320, 248), QPoint(320, 231) })
        EXPECT_TRUE(sameColor(test::pixelAt(image, point.x(), point.y()), Qt::white, 8)) << point.x() << "," << point.y();
}

} // namespace
} // namespace tarvel
