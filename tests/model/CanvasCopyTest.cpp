/*
 * Checks what canvas objects put on a pasteboard: rectangles and lines write text, a marquee
 * writes pixels, guides and plain objects write nothing. SetUp() puts a 200 by 100 picture on the
 * canvas and the text "earlier" on the pasteboard, so a refused copy shows by that text still
 * being there. A marquee takes its pixels from the canvas it was added to, while rectangles and
 * lines are copied here without one.
 */
#include "ModelTestSupport.h"

#include "analysis/Screenshot.h"
#include "model/Canvas.h"
#include "model/Guide.h"
#include "model/Line.h"
#include "model/Marquee.h"
#include "model/Rectangle.h"
#include "platform/ClipboardPasteboard.h"
#include "platform/InMemoryPasteboard.h"
#include "settings/Preferences.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tarvel {
namespace {

// Red holds x and green holds y, so up to 256 pixels each way no two pixels are alike, and a cut
// shifted by a single pixel is noticed.
QImage patternImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
    }
    return image;
}

// Both pictures are brought to one format first, because a copy may come back from the pasteboard
// in another one.
bool samePixels(const QImage& a, const QImage& b)
{
    return a.size() == b.size() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// Copying reads the shared Preferences, whose store starts empty in every
// test program; each test puts back what it changed.
class CanvasCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas = Canvas::create();
        canvas->setupWithScreenshot(Screenshot::screenshotWithImage(patternImage(200, 100)), {});
        test::waitForDistancePlanes(*canvas);
        pasteboard.writeString("earlier");
    }

    void TearDown() override
    {
        // The texts in the tests assume these values; copy type 2 gives "120 x 45". Resetting them
        // here works even when a test ends early at a failed ASSERT.
        Preferences::sharedInstance()->setScaleMode(1);
        Preferences::sharedInstance()->setMeasurementCopyType(2);
    }

    std::shared_ptr<Marquee> marqueeAt(const QRectF& rect)
    {
        auto marquee = std::make_shared<Marquee>();
        marquee->setRect(rect);
        canvas->addCanvasObject(marquee);
        return marquee;
    }

    std::shared_ptr<Canvas> canvas;
    InMemoryPasteboard pasteboard;
};

TEST_F(CanvasCopyTest, RectangleWritesItsCopyTextAsTheOnlyItem)
{
    ASSERT_EQ(Preferences::sharedInstance()->scaleMode(), 1);
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(10, 10, 120, 45));
    ASSERT_TRUE(rectangle->writeToPasteboard(pasteboard));
    // The earlier text is gone, so a successful copy replaces the contents and does not add to
    // them.
    EXPECT_EQ(pasteboard.strings(), QStringList { "120 x 45" });
    EXPECT_EQ(pasteboard.itemCount(), 1);

    Preferences::sharedInstance()->setMeasurementCopyType(1);
    ASSERT_TRUE(rectangle->writeToPasteboard(pasteboard));
    EXPECT_EQ(pasteboard.strings(), QStringList { "120, 45" });
}

TEST_F(CanvasCopyTest, LineWritesItsLengthInTheCurrentScale)
{
    Preferences::sharedInstance()->setScaleMode(2);
    auto line = Line::lineVertical(true);
    // The length of a vertical line is the height of its rect. In scale mode 2 the 80 is written
    // as 40, and the width of 1 does not appear.
    line->setRect(QRectF(5, 5, 1, 80));
    ASSERT_TRUE(line->writeToPasteboard(pasteboard));
    EXPECT_EQ(pasteboard.strings(), QStringList { "40" });
    EXPECT_EQ(pasteboard.itemCount(), 1);
}

TEST_F(CanvasCopyTest, GuidesAndPlainObjectsWriteNothing)
{
    auto guide = Guide::guideWithOffset(10, true);
    canvas->addCanvasObject(guide);
    CanvasObject plain;
    EXPECT_FALSE(guide->writeToPasteboard(pasteboard));
    EXPECT_FALSE(plain.writeToPasteboard(pasteboard));
    EXPECT_EQ(pasteboard.strings(), QStringList { "earlier" });
}

TEST_F(CanvasCopyTest, MarqueeWritesThePixelsUnderIt)
{
    const QImage source = canvas->screenshot()->image();
    // The rect is widened to whole pixels and cut to the picture. From 150, a width of 100 passes
    // the edge at 200 and leaves 50; from -20, a width of 30 ends at 10 and leaves 10. From 10.5,
    // a width of 2 ends at 12.5 and touches columns 10 to 12, so 3 are copied.
    const struct {
        QRectF marquee;
        QRect pixels;
    } rows[] = {
        { QRectF(10, 5, 100, 60), QRect(10, 5, 100, 60) },
        { QRectF(150, 80, 100, 60), QRect(150, 80, 50, 20) },
        { QRectF(-20, -10, 30, 20), QRect(0, 0, 10, 10) },
        { QRectF(10.5, 5.5, 2, 2), QRect(10, 5, 3, 3) },
        { QRectF(0, 0, 200, 100), QRect(0, 0, 200, 100) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QString("%1,%2 %3x%4").arg(row.marquee.x()).arg(row.marquee.y()).arg(row.marquee.width()).arg(row.marquee.height()).toStdString());
        auto marquee = marqueeAt(row.marquee);
        pasteboard.clearContents();
        // Put back for each row, so that the single item counted below shows that the picture
        // replaced the text.
        pasteboard.writeString("earlier");
        ASSERT_TRUE(marquee->writeToPasteboard(pasteboard));
        EXPECT_EQ(pasteboard.itemCount(), 1);
        const QImage copied = pasteboard.image();
        EXPECT_TRUE(samePixels(copied, source.copy(row.pixels)));
        EXPECT_EQ(copied.devicePixelRatio(), 1.0);
        canvas->removeCanvasObject(marquee);
    }
}

TEST_F(CanvasCopyTest, MarqueeWithNothingToCutAnswersFalse)
{
    // A refused copy must not clear the pasteboard first. The columns end at 199, so a marquee
    // starting at 200 only touches the picture. The last two rows hold values that no int can
    // represent; converting them is undefined behavior in C++, so they have to be turned away
    // beforehand.
    const struct {
        const char* name;
        QRectF rect;
    } rows[] = {
        { "wholly outside", QRectF(300, 10, 50, 50) },
        { "above", QRectF(10, -80, 50, 50) },
        { "touching the right edge", QRectF(200, 10, 50, 50) },
        { "no area", QRectF(10, 10, 0, 0) },
        { "a line of no width", QRectF(10, 10, 0, 30) },
        { "not a number", QRectF(std::nan(""), 10, 5, 5) },
        { "far away", QRectF(1e300, 1e300, 1e300, 1e300) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto marquee = marqueeAt(row.rect);
        EXPECT_FALSE(marquee->writeToPasteboard(pasteboard));
        EXPECT_EQ(pasteboard.strings(), QStringList { "earlier" });
        canvas->removeCanvasObject(marquee);
    }

    Marquee loose;
    loose.setRect(QRectF(0, 0, 10, 10));
    EXPECT_FALSE(loose.writeToPasteboard(pasteboard)) << "a marquee on no canvas";
    auto empty = Canvas::create();
    auto onEmptyCanvas = std::make_shared<Marquee>();
    onEmptyCanvas->setRect(QRectF(0, 0, 10, 10));
    empty->addCanvasObject(onEmptyCanvas);
    EXPECT_FALSE(onEmptyCanvas->writeToPasteboard(pasteboard)) << "a canvas without a screenshot";
}

TEST_F(CanvasCopyTest, CopiesReachTheSystemClipboard)
{
    ClipboardPasteboard clipboard;
    auto marquee = marqueeAt(QRectF(0, 0, 4, 3));
    ASSERT_TRUE(marquee->writeToPasteboard(clipboard));
    // The clipboard owns this object and may delete it when the contents change, so it is used
    // before the next copy and fetched again afterwards.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat("image/png"));
    EXPECT_EQ(QImage::fromData(data->data("image/png"), "PNG").size(), QSize(4, 3));

    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(0, 0, 120, 45));
    ASSERT_TRUE(rectangle->writeToPasteboard(clipboard));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "120 x 45");
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat("image/png")) << "the text replaced the image";
}

} // namespace
} // namespace tarvel
