/*
 * Checks where the readout window lands, and at which scale its pill is drawn, when the primary
 * screen's origin is not (0, 0) in Qt. The fixture first asserts the two-screen layout, because
 * the expected positions are worked out from it. The tests then place the pointer, enable a
 * CursorInfo and give it a text, which makes its window.
 */
#include "readout/CursorInfo.h"
#include "readout/CursorInfoView.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

namespace tarvel {
namespace {

// tests/readout/screens.json puts the primary screen (900 points high, scale 2)
// at Qt's (100, 50), so global coordinates are Qt's moved by (-100, -50).
class CursorInfoOnScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "run through ctest, which passes the screen configuration";
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(100, 50, 1440, 900));
    }
};

TEST_F(CursorInfoOnScreens, OpensBesideThePointerAndFollowsIt)
{
    struct Case {
        QPoint pointer;
        QPoint windowTopLeft;
    };
    // Global (500, 400) on the primary screen, then global (-1000, 700) on
    // the left screen; the window's top-left is the pointer plus (10, -2).
    const Case cases[] = {
        { { 600, 450 }, { 610, 448 } },
        { { -900, 750 }, { -890, 748 } },
    };
    CursorInfo info;
    QCursor::setPos(cases[0].pointer);
    info.setEnabled(true);
    info.setTextForKey("40 px", CursorInfo::newRectangleKey());
    ASSERT_NE(info.window(), nullptr);
    EXPECT_EQ(info.window()->pos(), cases[0].windowTopLeft);

    // No text changes after this move, so the window has to follow the pointer by itself within
    // 2000 ms.
    QCursor::setPos(cases[1].pointer);
    EXPECT_TRUE(test::processEventsUntil([&] { return info.window()->pos() == cases[1].windowTopLeft; }, 2000))
        << info.window()->pos().x() << "," << info.window()->pos().y();
}

TEST_F(CursorInfoOnScreens, MouseMovesOverOurWindowsMoveItAtOnce)
{
    CursorInfo info;
    QCursor::setPos(QPoint(600, 450));
    info.setEnabled(true);
    info.setTextForKey("40 px", CursorInfo::newLineKey());

    QWidget canvas;
    canvas.setGeometry(200, 150, 400, 300);
    canvas.show();
    const QPointF global(300, 200);
    QMouseEvent move(QEvent::MouseMove, canvas.mapFromGlobal(global), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers at once and no event loop runs before the check, so the position must
    // come from this event: (300, 200) plus (10, -2), although the cursor was put at (600, 450).
    QCoreApplication::sendEvent(&canvas, &move);
    EXPECT_EQ(info.window()->pos(), QPoint(310, 198));
}

TEST_F(CursorInfoOnScreens, RendersThePillForTheScreenItIsOn)
{
    CursorInfo info;
    QCursor::setPos(QPoint(600, 450));
    info.setEnabled(true);
    info.setTextForKey("40 px", CursorInfo::newLineKey());
    EXPECT_EQ(info.view()->devicePixelRatioF(), 2);
    // grab() paints without waiting for the event loop. An earlier paint may already have been
    // counted, so the first check is for at least 1.
    info.window()->grab();
    const int renders = info.view()->renderCount();
    EXPECT_GE(renders, 1);
    info.window()->grab();
    EXPECT_EQ(info.view()->renderCount(), renders) << "painting again at the same scale reuses the pill";
}

} // namespace
} // namespace tarvel
