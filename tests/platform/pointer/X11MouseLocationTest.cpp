// The X server's pointer on a screen of scale 1.5 (QT_SCREEN_SCALE_FACTORS),
// where Qt's own answer (QCursor::pos()) is whole points: two of every
// three device pixels lie between points.

#include "platform/MouseLocation.h"
#include "platform/X11Connection.h"
#include "platform/X11MouseLocation.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

namespace tarvel {
namespace {

// Moves the pointer by X requests in device pixels and compares the answers in points, so that no
// rounding by Qt takes part in setting up the expected values.
class X11MouseLocationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        // The expected values below divide by 1.5, so any other scale would make them meaningless.
        ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.5) << "QT_SCREEN_SCALE_FACTORS";
        // This is Qt's own connection, so the fixture never closes it.
        connection = qtX11Connection();
        ASSERT_NE(connection, nullptr);
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }

    void movePointer(QPoint devicePixel)
    {
        // With no source window the move is unconditional, and the position counts from the root
        // window's corner.
        xcb_warp_pointer(connection, XCB_NONE, root, 0, 0, 0, 0, int16_t(devicePixel.x()), int16_t(devicePixel.y()));
        // Without the flush the request could wait in the client's buffer while the position is
        // being asked for.
        xcb_flush(connection);
    }

    // Where the window's top-left corner is on the X screen.
    QPoint deviceOrigin(const QWindow& window)
    {
        const X11ReplyPointer<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(connection,
            xcb_translate_coordinates(connection, xcb_window_t(window.winId()), root, 0, 0), nullptr));
        // (-1, -1) stands for a failed request, and the test checks for it before using the
        // origin.
        return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-1, -1);
    }

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
};

TEST_F(X11MouseLocationTest, AnswersTheDevicePixelInPoints)
{
    const auto location = X11MouseLocation::create();
    ASSERT_NE(location, nullptr);
    QWindow window;
    window.setGeometry(67, 41, 400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The server is asked because the origin cannot be worked out exactly: 67 points are 100.5
    // device pixels.
    const QPoint origin = deviceOrigin(window);
    ASSERT_NE(origin, QPoint(-1, -1));

    // The offsets leave remainders of 0, 1 and 2 when divided by 3, so whole points and both
    // places between them occur: 171 gives 114 points, 31 gives 20.67 and 188 gives 125.33.
    for (const QPoint offset : { QPoint(31, 171), QPoint(64, 188), QPoint(101, 51), QPoint(200, 151), QPoint(0, 0) }) {
        const QPoint device = origin + offset;
        movePointer(device);
        EXPECT_EQ(location->globalLocation(), QPointF(device) / 1.5) << device.x() << "," << device.y();
        const std::optional<QPointF> inWindow = location->locationInWindow(window);
        ASSERT_TRUE(inWindow.has_value());
        EXPECT_EQ(*inWindow, QPointF(offset) / 1.5) << offset.x() << "," << offset.y();
    }
}

TEST_F(X11MouseLocationTest, KnowsNothingOfAWindowNotYetMade)
{
    const auto location = X11MouseLocation::create();
    ASSERT_NE(location, nullptr);
    QWindow window;
    // Asking for winId() would create the native window, so the answer has to come without it.
    EXPECT_FALSE(location->locationInWindow(window).has_value());
    EXPECT_EQ(window.handle(), nullptr) << "asking made the native window";
}

TEST_F(X11MouseLocationTest, IsChosenOnX11)
{
    // Neither coordinate is a whole point (200.67 and 135.33), so an answer rounded to points
    // would fail.
    movePointer(QPoint(301, 203));
    EXPECT_NE(dynamic_cast<const X11MouseLocation*>(&MouseLocation::current()), nullptr);
    EXPECT_EQ(MouseLocation::current().globalLocation(), QPointF(301, 203) / 1.5);
}

} // namespace
} // namespace tarvel
