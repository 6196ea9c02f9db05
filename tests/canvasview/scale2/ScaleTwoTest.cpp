/*
 * Checks, on a screen with two device pixels per point, that rulers, the measurement label and
 * nested views draw on exact device pixels. The drawing tests grab a view into an image, where a
 * place in points is doubled to give the column or row to read. The ratio of 2 comes from the
 * screen configuration, not from these tests; the first one asserts it, and the numbers in the
 * others hold only with it.
 */
#include "canvasview/LayerView.h"
#include "canvasview/MeasurementLabel.h"
#include "canvasview/RulerView.h"
#include "settings/Preferences.h"

#include "RenderSupport.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// Reads the red channel alone, which stands for brightness only where the drawing is close to
// grey.
int brightness(const QImage& image, int x, int y)
{
    return test::pixelAt(image, x, y).red();
}

// An upper limit for places without a line, not the exact colour of the ground.
constexpr int background = 40;

TEST(ScaleTwo, TheScreenHasTwoDevicePixelsPerPoint)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0) << "the offscreen screen configuration";
    LayerView view;
    EXPECT_EQ(view.contentScaleFactor(), 2.0);
    RulerView ruler;
    EXPECT_EQ(ruler.backingScaleFactor(), 2.0);
}

TEST(ScaleTwo, AtMagnificationOneNumbersComeEveryFiftyPoints)
{
    Preferences::sharedInstance()->setScaleMode(1);
    RulerView ruler;
    ruler.resize(300, 20);
    ruler.setMagnification(1);
    const QImage image = ruler.grab().toImage();
    test::keepScreenshot(image, "ruler-horizontal-scale2");
    // 300 points times 2. The columns read below count device pixels, so the test stops here if
    // the grab has another size.
    ASSERT_EQ(image.width(), 600);

    // Device column = pixel: one screenshot pixel is one device pixel.
    for (const int number : { 100, 200, 300, 400, 500 })
        EXPECT_GT(brightness(image, number, 30), 140) << "number line at pixel " << number;
    EXPECT_GT(brightness(image, 0, 30), 110) << "number line at pixel 0, under the start edge's shadow";
    for (const int longTick : { 50, 150, 250 }) {
        EXPECT_GT(brightness(image, longTick, 30), 100) << "long tick at pixel " << longTick;
        // A long tick fills the last 12 of the 40 device rows, from row 28 on: row 30 meets it,
        // row 26 lies above it.
        EXPECT_LT(brightness(image, longTick, 26), background) << "6 points high";
    }
    for (const int shortTick : { 10, 20, 90, 110 }) {
        EXPECT_GT(brightness(image, shortTick, 36), 90) << "short tick at pixel " << shortTick;
        // A short tick fills the last 6 rows, from row 34 on, so row 36 meets it and row 32 does
        // not.
        EXPECT_LT(brightness(image, shortTick, 32), background) << "3 points high";
    }
    // Columns 11, 49, 51 and 101 are direct neighbours of lines, so a line one point wide, two
    // columns, would fail here.
    for (const int between : { 11, 15, 49, 51, 101 })
        EXPECT_LT(brightness(image, between, 36), background) << "nothing at pixel " << between;
}

TEST(ScaleTwo, AtMagnificationEightAPixelIsFourPoints)
{
    RulerView ruler;
    ruler.resize(100, 20);
    ruler.setMagnification(8);
    ruler.setOffset(-2);
    const QImage image = ruler.grab().toImage();
    // Pixel 10 lies at 10 × 4 − 2 = 38 points: device column 76.
    EXPECT_GT(brightness(image, 76, 30), 140);
    EXPECT_LT(brightness(image, 75, 30), background);
    EXPECT_LT(brightness(image, 77, 30), background);
    // Pixel 5, a long tick, at 18 points; pixel 3, a short one, at 10.
    EXPECT_GT(brightness(image, 36, 30), 100);
    EXPECT_GT(brightness(image, 20, 37), 90);
}

TEST(ScaleTwo, TheLabelIsSharpAtTwoPixelsPerPoint)
{
    struct Owner final : MeasurementLabelOwner {
        MeasurementLabelStyle measurementLabelStyle() const override { return MeasurementLabelStyle::Width; }
        QRectF measuredRect() const override { return QRectF(0, 0, 1234, 0); }
    } owner;
    // Paints the label as the canvas view does, over its own white.
    struct Canvas final : LayerView {
        MeasurementLabel* label = nullptr;
        void drawRect(QPainter& painter, const QRectF&) override { label->paint(painter); }
    } canvas;
    canvas.setBackgroundColor(Qt::white);
    MeasurementLabel labelObject;
    MeasurementLabel* label = &labelObject;
    canvas.label = label;
    // The owner supplies the style and the rectangle to measure, so it is set before the label is
    // asked for its size.
    label->setOwningObjectView(&owner);
    const QSizeF size = label->intrinsicContentSize();
    label->setFrame(QRectF(QPointF(2.5, 2.5), size));
    // Leaves 2.5 points, five device pixels, free on each side of the label.
    canvas.setFrame(QRectF(0, 0, size.width() + 5, size.height() + 5));
    const QImage image = canvas.grab().toImage();
    test::keepScreenshot(image, "measurement-label-screen-scale2");
    EXPECT_EQ(image.size(), (canvas.size() * 2));
    // Black at 0.75 over white; the label starts at device pixel 5.
    const int middle = int((2.5 + size.height() / 2) * 2);
    // A quarter of the white shows through: 255 × 0.25 is about 64.
    EXPECT_NEAR(test::pixelAt(image, 6, middle).red(), 64, 3);
    EXPECT_EQ(test::pixelAt(image, 4, middle), QColor(Qt::white));
    EXPECT_EQ(test::pixelAt(image, 6, 6), QColor(Qt::white)) << "a round end";
}

TEST(ScaleTwo, FractionalFramesFallOnDevicePixels)
{
    LayerView superview;
    superview.setFrame(QRectF(0, 0, 20, 4));
    superview.setBackgroundColor(Qt::white);
    auto* view = new LayerView(&superview);
    view->setBackgroundColor(Qt::black);
    // From 10.5 to 11 points is device column 21 alone; rounding the frame to whole points would
    // move or widen the black column.
    view->setFrame(QRectF(10.5, 0, 0.5, 4));
    const QImage image = superview.grab().toImage();
    EXPECT_EQ(test::pixelAt(image, 20, 2), QColor(Qt::white));
    EXPECT_EQ(test::pixelAt(image, 21, 2), QColor(Qt::black));
    EXPECT_EQ(test::pixelAt(image, 22, 2), QColor(Qt::white));
}

} // namespace
} // namespace tarvel
