/*
 * Drives the resize knob with hand-made mouse events, then renders the knob and the shadow strip
 * to images and checks their pixels. The knob's delegate writes its calls as text to one log, so a
 * single comparison covers their order, number and values. The last test loads the named artwork
 * by itself, without a widget.
 */
#include "window/WindowResizerKnob.h"

#include "window/BottomShadowView.h"
#include "window/WindowImages.h"

#include "ChromeTestSupport.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

class RecordingKnobDelegate final : public WindowResizerKnobDelegate {
public:
    std::vector<QString> log;
    void windowResizerKnobWillStartDrag(WindowResizerKnob*) override { log.push_back("start"); }
    void windowResizerKnobDidDrag(WindowResizerKnob*, double deltaX, double deltaY) override
    {
        // arg prints 10.0 as 10 but 10.4 as 10.4, so the log would reveal a delta that was not
        // rounded.
        log.push_back(QString("drag %1 %2").arg(deltaX).arg(deltaY));
    }
    void windowResizerKnobWillEndDrag(WindowResizerKnob*) override { log.push_back("end"); }
};

void send(QWidget* knob, QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The local point is derived from the global one so that the two agree wherever the knob is.
    // sendEvent delivers before it returns, so the log can be read without pumping events.
    const QPointF local = knob->mapFromGlobal(global);
    QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(knob, &event);
}

TEST(WindowResizerKnobTest, ReportsTotalsSinceThePressWithYUp)
{
    WindowResizerKnob knob;
    knob.resize(16, 16);
    RecordingKnobDelegate delegate;
    knob.setDelegate(&delegate);
    const QPointF start = knob.mapToGlobal(QPointF(8, 8));
    send(&knob, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(knob.isDragging());
    // A move names no button as changed but still lists the left one as held. The offset (10.4, 5)
    // is logged as 10 and −5: rounded, with y turned upward.
    send(&knob, QEvent::MouseMove, start + QPointF(10.4, 5), Qt::NoButton, Qt::LeftButton);
    // The delta is 30 and −20, counted from the press; a step from the previous move would be
    // about 20 and −15.
    send(&knob, QEvent::MouseMove, start + QPointF(30, 20), Qt::NoButton, Qt::LeftButton);
    // The release reports the final position once more before the end, which is why the last drag
    // appears twice in the log.
    send(&knob, QEvent::MouseButtonRelease, start + QPointF(30, 20), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(knob.isDragging());
    const std::vector<QString> expected { "start", "drag 10 -5", "drag 30 -20", "drag 30 -20", "end" };
    EXPECT_EQ(delegate.log, expected);
}

TEST(WindowResizerKnobTest, OtherButtonsDoNotDrag)
{
    WindowResizerKnob knob;
    knob.resize(16, 16);
    RecordingKnobDelegate delegate;
    knob.setDelegate(&delegate);
    const QPointF start = knob.mapToGlobal(QPointF(8, 8));
    send(&knob, QEvent::MouseButtonPress, start, Qt::RightButton, Qt::RightButton);
    send(&knob, QEvent::MouseMove, start + QPointF(5, 5), Qt::NoButton, Qt::RightButton);
    send(&knob, QEvent::MouseButtonRelease, start, Qt::RightButton, Qt::NoButton);
    EXPECT_TRUE(delegate.log.empty());
}

TEST(WindowResizerKnobTest, ArtworkSitsInTheBottomRightCorner)
{
    WindowResizerKnob knob;
    knob.resize(20, 20);
    const VectorImage image = WindowImages::imageNamed("WindowResizer");
    ASSERT_FALSE(image.isNull());
    const QSizeF size = image.size();
    // With 12 × 12 artwork the corner is at 20 − 12 = 8, so the rectangle is (8, 8, 12, 12).
    EXPECT_EQ(knob.imageRect(), QRectF(QPointF(20 - size.width(), 20 - size.height()), size));
    const QImage rendered = test::renderChrome(knob);
    const QImage artwork = image.imageForRatio(1);
    const QPoint origin = knob.imageRect().topLeft().toPoint();
    for (int y = 0; y < artwork.height(); ++y)
        for (int x = 0; x < artwork.width(); ++x)
            ASSERT_EQ(rendered.pixel(origin.x() + x, origin.y() + y), artwork.pixel(x, y));
    // The point (1, 1) lies outside the artwork, where the knob must leave its background
    // transparent.
    EXPECT_EQ(rendered.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(knob.cursor().shape(), Qt::BitmapCursor);
}

TEST(BottomShadowViewTest, ArtworkStretchesToTheView)
{
    BottomShadowView strip;
    strip.resize(300, 12);
    EXPECT_TRUE(strip.testAttribute(Qt::WA_TransparentForMouseEvents));
    const QImage image = test::renderChrome(strip);
    // Dark along the top edge, clear at the bottom, alike across.
    EXPECT_GT(image.pixelColor(150, 0).alpha(), 80);
    EXPECT_LT(image.pixelColor(150, 11).alpha(), 10);
    // Columns 3 and 296 are equally far from the two ends of the 300 pixel strip.
    EXPECT_EQ(image.pixelColor(3, 5), image.pixelColor(296, 5));
    EXPECT_GT(image.pixelColor(150, 3).alpha(), image.pixelColor(150, 8).alpha());
}

TEST(WindowImagesTest, EveryPieceOfArtworkLoads)
{
    struct Case {
        const char* name;
        QSizeF size;
    };
    const Case cases[] = {
        { "WindowResizer", { 12, 12 } }, { "BottomShadow", { 4, 6 } }, { "DeleteNormal", { 17, 17 } },
        { "DeletePressed", { 17, 17 } }, { "ToolbarArrow", { 20, 20 } }, { "ToolbarHand", { 20, 20 } },
        { "ToolbarMarquee", { 20, 20 } }, { "ToolbarRectangle", { 20, 20 } }, { "ToolbarLine", { 20, 20 } },
        { "ToolbarGrapple", { 20, 20 } }, { "ToolbarZoom", { 20, 20 } }, { "Toolbar1x", { 20, 20 } },
        { "Toolbar2x", { 20, 20 } }, { "Toolbar3x", { 20, 20 } }, { "ToolbarCx", { 20, 20 } },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const VectorImage image = WindowImages::imageNamed(entry.name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), entry.size);
        // Drawn afresh at two device pixels per point.
        const QImage dense = image.imageForRatio(2);
        // Twelve points become 24 pixels, and the ratio of 2 keeps the image at 12 points when
        // drawn.
        EXPECT_EQ(dense.size(), (entry.size * 2).toSize());
        EXPECT_EQ(dense.devicePixelRatio(), 2);
        // An image of the right size could still be blank, so the scan looks for one pixel that is
        // not fully transparent and stops there.
        bool painted = false;
        for (int y = 0; y < dense.height() && !painted; ++y)
            for (int x = 0; x < dense.width() && !painted; ++x)
                painted = qAlpha(dense.pixel(x, y)) > 0;
        EXPECT_TRUE(painted);
    }
    EXPECT_TRUE(WindowImages::imageNamed("NoSuchImage").isNull());
}

} // namespace
} // namespace tarvel
