// Runs on an offscreen screen with a backing scale factor of 2 (see
// CMakeLists.txt and two-x-screen.json).

#include "ModelTestSupport.h"

#include "analysis/Screenshot.h"
#include "model/Canvas.h"
#include "model/Marquee.h"
#include "platform/InMemoryPasteboard.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace tarvel {
namespace {

TEST(MarqueeOnATwoTimesScreen, ImageSizeInPointsIsHalfItsPixels)
{
    // The expected numbers below hold only at a ratio of 2, so a different screen ends the test
    // here.
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);

    auto canvas = test::makeSetUpCanvas(nullptr, 300, 200);
    auto marquee = std::make_shared<Marquee>();
    marquee->setRect(QRectF(20, 30, 100, 60));
    canvas->addCanvasObject(marquee);

    InMemoryPasteboard pasteboard;
    ASSERT_TRUE(marquee->writeToPasteboard(pasteboard));
    const QImage image = pasteboard.image();
    // The rectangle's 100 by 60 come out as pixels, one for one. Tagged with ratio 2, the same
    // image measures 100 / 2 = 50 by 60 / 2 = 30 points.
    EXPECT_EQ(image.size(), QSize(100, 60));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(50, 30));
}

} // namespace
} // namespace tarvel
