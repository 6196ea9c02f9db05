/*
 * Renders the canvas view into an image and compares single device pixels with colours computed
 * from the fixture screenshot and the shared preferences. Each test adds its objects to the
 * harness's canvas, then calls render(), which lays the view out, draws it and keeps the picture
 * under the given name. Expected positions come from multiplying canvas coordinates by the
 * magnification of 8 set in SetUp(), so canvas column 10 starts at device column 80. The harness
 * belongs to the fixture, so tests share no objects.
 */
#include "CanvasViewTestSupport.h"

#include "RenderSupport.h"
#include "canvasview/ResizeKnobView.h"
#include "settings/Preferences.h"

namespace tarvel {
namespace {

using test::CanvasHarness;

// Compares red, green and blue separately, each within the tolerance, and ignores alpha.
bool sameColor(const QColor& a, const QColor& b, int tolerance = 1)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Blends source onto an opaque destination by the source's alpha and returns an opaque colour.
// White at alpha 128 over black gives 128 in each channel.
QColor over(const QColor& source, const QColor& destination)
{
    const double alpha = source.alphaF();
    const auto channel = [alpha](double s, double d) { return int(std::lround((s * alpha + d * (1 - alpha)) * 255)); };
    return QColor(channel(source.redF(), destination.redF()), channel(source.greenF(), destination.greenF()),
        channel(source.blueF(), destination.blueF()));
}

// Drawn pixels at magnification 8 on a screen of scale 1: one canvas pixel
// is an 8 × 8 block of device pixels.
class CanvasViewRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.isReady());
        harness.view->setMagnification(8);
    }

    QImage render(const char* name)
    {
        // Objects added since the last layout have no final frames yet, so drawing must wait for
        // this call.
        harness.layout();
        const QImage image = test::renderWidget(*harness.view, 1);
        test::keepScreenshot(image, name);
        return image;
    }

    CanvasHarness harness { QSize(60, 40) };
};

TEST_F(CanvasViewRenderTest, EachScreenshotPixelIsABlockWithoutSmoothing)
{
    const QImage image = render("canvas-pixels-m8");
    ASSERT_EQ(image.size(), QSize(480, 320));
    for (const QPoint pixel : { QPoint(0, 0), QPoint(1, 0), QPoint(7, 3), QPoint(59, 39), QPoint(31, 17) }) {
        // Packs the position into one number for the failure message: (7, 3) shows as 703. Rows
        // stay below 100, so no two positions share a number.
        SCOPED_TRACE(pixel.x() * 100 + pixel.y());
        const QColor expected = test::fixturePixel(pixel.x(), pixel.y());
        // The four corners and one inner point of the block must match exactly, because smoothing
        // would first tint the edges shared with neighbouring pixels. The last pair, (59, 39) with
        // corner (7, 7) in the list, reaches device pixel (479, 319), the end of the image.
        for (const QPoint corner : { QPoint(0, 0), QPoint(7, 0), QPoint(0, 7), QPoint(7, 7), QPoint(3, 4) })
            EXPECT_EQ(test::pixelAt(image, pixel.x() * 8 + corner.x(), pixel.y() * 8 + corner.y()).rgb(), expected.rgb());
    }
}

// An opaque capture is painted from the screenshot's own pixels: one copy
// of a large capture, not two.
TEST_F(CanvasViewRenderTest, AnOpaqueScreenshotIsPaintedWithoutACopyOfItsPixels)
{
    const QImage& pixels = harness.canvas->screenshot()->image();
    // Sharing is expected for the opaque case, and this format carries no alpha.
    ASSERT_EQ(pixels.format(), QImage::Format_RGB32);
    // Compares buffer addresses, not contents. constBits() never detaches a QImage, so the check
    // cannot itself cause the copy it looks for.
    EXPECT_EQ(harness.view->displayImage().constBits(), pixels.constBits());
    render("canvas-shared-pixels");
    EXPECT_EQ(harness.view->displayImage().constBits(), pixels.constBits());
}

TEST_F(CanvasViewRenderTest, OnlyTheExposedPartIsDrawnAndItMatchesAFullFrame)
{
    const QImage full = render("canvas-full-m8");
    QImage part(QSize(100, 60), QImage::Format_ARGB32_Premultiplied);
    part.fill(Qt::transparent);
    // The region starts inside a block on both axes, 203 being 25 × 8 + 3 and 101 being 12 × 8 +
    // 5, so a partial draw that began its blocks at the exposed corner would differ from the full
    // frame.
    harness.view->render(&part, QPoint(), QRegion(QRect(203, 101, 100, 60)), QWidget::DrawChildren);
    // QImage treats images of different formats as unequal, so the cut-out is converted first.
    EXPECT_EQ(part, full.copy(203, 101, 100, 60).convertToFormat(part.format()));
}

TEST_F(CanvasViewRenderTest, AVerticalLineFallsOnTheMiddleColumnOfItsPixels)
{
    auto line = Line::lineVertical(true);
    // The line covers device columns 80 to 87 and rows 40 to 199, since (5 + 20) × 8 is 200.
    line->setRect(QRectF(10, 5, 1, 20));
    harness.canvas->addCanvasObject(line);
    const QImage image = render("line-m8");
    const QColor red = Preferences::sharedInstance()->placedGrappleColor();
    // Canvas column 10 covers device columns 80…87; the line is column 84.
    EXPECT_TRUE(sameColor(test::pixelAt(image, 84, 60), red));
    EXPECT_FALSE(sameColor(test::pixelAt(image, 83, 60), red));
    EXPECT_FALSE(sameColor(test::pixelAt(image, 85, 60), red));
    // Caps across the pixel's width at the first and last row.
    for (int x = 80; x < 88; ++x) {
        EXPECT_TRUE(sameColor(test::pixelAt(image, x, 40), red)) << x;
        EXPECT_TRUE(sameColor(test::pixelAt(image, x, 199), red)) << x;
    }
    // The cap is one row thick, and neither the row after the line nor the column to its right is
    // painted.
    EXPECT_FALSE(sameColor(test::pixelAt(image, 80, 41), red));
    EXPECT_FALSE(sameColor(test::pixelAt(image, 80, 200), red));
    EXPECT_FALSE(sameColor(test::pixelAt(image, 88, 40), red));
}

TEST_F(CanvasViewRenderTest, LabelsShowTheirTextWhereverTheyLie)
{
    auto line = Line::lineVertical(true);
    line->setRect(QRectF(40, 2, 1, 30));
    harness.canvas->addCanvasObject(line);
    const QImage image = render("label-m8");
    // A label frame can have fractional edges; toAlignedRect() widens it to whole pixels so that
    // no glyph column is cut off.
    const QRect label = harness.view->measurementLabelFrame(harness.view->measurementLabelForGUID(line->GUID())).toAlignedRect();
    // The label has to lie well away from the view's origin, or text drawn at the wrong offset
    // could still land in the sampled area.
    ASSERT_GT(label.x(), 100);
    int bright = 0;
    // QRect's bottom() and right() name the last row and column inside it, hence the inclusive
    // loops.
    for (int y = label.top(); y <= label.bottom(); ++y) {
        for (int x = label.left(); x <= label.right(); ++x)
            bright += test::pixelAt(image, x, y).lightness() > 200;
    }
    // The white glyphs of "30" on the dark pill.
    EXPECT_GT(bright, 10);
}

TEST_F(CanvasViewRenderTest, AGuideIsOneDevicePixelRightOfItsBoundary)
{
    harness.canvas->addCanvasObject(Guide::guideWithOffset(20, true));
    harness.canvas->addCanvasObject(Guide::guideWithOffset(30, false));
    const QImage image = render("guides-m8");
    const QColor cyan = Preferences::sharedInstance()->placedGuideColor();
    // Offset 20 gives device column 160 and offset 30 gives row 240. Both guides are sampled near
    // the ends of the image to show that they span the whole canvas.
    EXPECT_TRUE(sameColor(test::pixelAt(image, 160, 10), cyan));
    EXPECT_TRUE(sameColor(test::pixelAt(image, 160, 319), cyan));
    EXPECT_FALSE(sameColor(test::pixelAt(image, 159, 10), cyan));
    EXPECT_FALSE(sameColor(test::pixelAt(image, 161, 10), cyan));
    EXPECT_TRUE(sameColor(test::pixelAt(image, 0, 240), cyan));
    EXPECT_TRUE(sameColor(test::pixelAt(image, 479, 240), cyan));
    EXPECT_FALSE(sameColor(test::pixelAt(image, 5, 239), cyan));
}

TEST_F(CanvasViewRenderTest, RectanglesAreFilledAndOutlinedInside)
{
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(30, 10, 5, 5));
    harness.canvas->addCanvasObject(rectangle);
    // Out of the label's way: the label is centred on the rectangle.
    const QImage image = render("rectangle-m8");
    const Preferences* preferences = Preferences::sharedInstance();
    // The sampled pixel (241, 81) belongs to canvas pixel (30, 10), one device pixel in from the
    // rectangle's corner at (240, 80).
    const QColor inside = over(preferences->placedRectangleFillColor(), test::fixturePixel(30, 10));
    EXPECT_TRUE(sameColor(test::pixelAt(image, 241, 81), inside, 2));
    // The border is painted on top of the fill, so its expected colour needs a second blend over
    // the first result.
    const QColor border = over(preferences->placedRectangleBorderColor(), inside);
    EXPECT_TRUE(sameColor(test::pixelAt(image, 240, 81), border, 2));
    EXPECT_TRUE(sameColor(test::pixelAt(image, 245, 80), border, 2));
    EXPECT_TRUE(sameColor(test::pixelAt(image, 279, 85), border, 2));
    // Columns 280 and 239 are the first ones outside the rectangle and must show the screenshot
    // unchanged.
    EXPECT_EQ(test::pixelAt(image, 280, 85).rgb(), test::fixturePixel(35, 10).rgb());
    EXPECT_EQ(test::pixelAt(image, 239, 85).rgb(), test::fixturePixel(29, 10).rgb());
}

TEST_F(CanvasViewRenderTest, AKnobIsCentredOnItsPoint)
{
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(10, 10, 30, 20));
    harness.canvas->addCanvasObject(rectangle);
    auto* knob = new ResizeKnobView;
    knob->setOwningObjectView(harness.controller->viewFor(rectangle));
    // The corner is canvas point (10 + 30, 10 + 20), which magnification 8 turns into (320, 240).
    knob->setEdge(ResizeKnobView::BottomRight);
    harness.view->addCanvasObjectView(knob);
    const QImage image = render("knob-m8");
    // The knob point is view (320, 240): a black centre in a white ring of
    // two points, the circle covering columns 315…324.
    for (const QPoint point : { QPoint(319, 239), QPoint(320, 240), QPoint(318, 241) })
        EXPECT_TRUE(sameColor(test::pixelAt(image, point.x(), point.y()), Qt::black, 8)) << point.x() << "," << point.y();
    // One point on each side of the centre, in mirrored pairs: 316 and 323 across, 236 and 243
    // down. A circle shifted by a few pixels would fail on one side.
    for (const QPoint point : { QPoint(323, 240), QPoint(316, 240), QPoint(320, 243), QPoint(320, 236) })
        EXPECT_TRUE(sameColor(test::pixelAt(image, point.x(), point.y()), Qt::white, 8)) << point.x() << "," << point.y();

    knob->setHighlighted(true);
    const QImage highlighted = render("knob-highlighted-m8");
    EXPECT_TRUE(sameColor(test::pixelAt(highlighted, 320, 240), QColor(0, 0, 255), 8));
}

TEST_F(CanvasViewRenderTest, TheMarqueeEdgesAreAntsOfOneDevicePixel)
{
    auto marquee = std::make_shared<Marquee>();
    marquee->setRect(QRectF(5, 5, 20, 10));
    harness.canvas->addCanvasObject(marquee);
    const QImage image = render("marquee-m8");
    int black = 0;
    int white = 0;
    // The top edge covers 160 columns, from 5 × 8 up to 25 × 8. Colours are compared exactly, so a
    // blended pixel counts as neither black nor white and the two totals of 80 could not both be
    // reached.
    for (int x = 40; x < 200; ++x) {
        const QColor color = test::pixelAt(image, x, 40);
        black += color == QColor(Qt::black);
        white += color == QColor(Qt::white);
    }
    EXPECT_EQ(black, 80);
    EXPECT_EQ(white, 80);
    // Inside the edge the screenshot shows.
    EXPECT_EQ(test::pixelAt(image, 60, 41).rgb(), test::fixturePixel(7, 5).rgb());
    // Either colour will do on the left and right edges, because the test does not depend on where
    // the pattern starts.
    EXPECT_TRUE(test::pixelAt(image, 40, 100) == QColor(Qt::black) || test::pixelAt(image, 40, 100) == QColor(Qt::white));
    EXPECT_TRUE(test::pixelAt(image, 199, 100) == QColor(Qt::black) || test::pixelAt(image, 199, 100) == QColor(Qt::white));
}

} // namespace
} // namespace tarvel
