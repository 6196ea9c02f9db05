#include "capturetool/FrozenScreens.h"
#include "capturetool/SelectionGeometry.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace tarvel {
namespace {

// The screens of tests/capturetool/mixed-screens.json (Qt's offscreen
// platform lists them in the order of their names, the first being the
// primary one), laid out the way Qt
// lays out X11 screens: each screen's top-left corner where its monitor
// starts on the root window, its size in points its pixels divided by its
// scale. On the root window (6080 x 2300 pixels):
//   P, primary, scale 2:  (1280, 500), 2880 x 1800 pixels
//   L, scale 1:           (0, 300),    1280 x 1024, to the primary's left
//   U, scale 1:           (1280, 0),   800 x 500, above the primary
//   R, scale 1.5:         (4160, 600), 1920 x 1080, to the primary's right
const QRect Root(0, 0, 6080, 2300);
const QList<QRect> Monitors = { QRect(1280, 500, 2880, 1800), QRect(0, 300, 1280, 1024), QRect(1280, 0, 800, 500), QRect(4160, 600, 1920, 1080) };
enum Area { P, L, U, R };

QList<QScreen*> screensWithPrimaryFirst()
{
    QList<QScreen*> screens = QGuiApplication::screens();
    screens.move(screens.indexOf(QGuiApplication::primaryScreen()), 0);
    return screens;
}

class MixedScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
        ASSERT_EQ(QGuiApplication::screens().size(), 4) << "run through ctest, which passes the screen configuration";
        ASSERT_EQ(QGuiApplication::primaryScreen()->name(), "A-primary");
        QList<QScreen*> shown;
        geometry = FrozenScreens::geometryOnRoot(screensWithPrimaryFirst(), Monitors, Root, &shown);
        ASSERT_EQ(shown, screensWithPrimaryFirst());
    }

    SelectionGeometry geometry;
};

TEST_F(MixedScreens, EachScreenHasItsMonitorsPixelsAndItsScale)
{
    const QList<ScreenArea> expected = {
        { QRectF(1280, 500, 1440, 900), 2, QRect(1280, 500, 2880, 1800) },
        { QRectF(0, 300, 1280, 1024), 1, QRect(0, 300, 1280, 1024) },
        { QRectF(1280, 0, 800, 500), 1, QRect(1280, 0, 800, 500) },
        { QRectF(4160, 600, 1280, 720), 1.5, QRect(4160, 600, 1920, 1080) },
    };
    EXPECT_EQ(geometry.areas(), expected);
    EXPECT_EQ(geometry.globalOrigin(), QPointF(1280, 500));
}

TEST_F(MixedScreens, WithoutMonitorsTheScreensPixelsFollowFromTheirSizeAndScaleOnTheRoot)
{
    struct Case {
        QList<QRect> monitors;
        QRect root;
        QList<QRect> deviceRects;
    };
    const Case cases[] = {
        // No RandR: sizes times scales.
        { {}, Root, Monitors },
        // A monitor list that misses one screen: that one is derived.
        { { Monitors[0], Monitors[1], Monitors[3] }, Root, Monitors },
        // A monitor not starting at a screen's corner belongs to none.
        { { QRect(1281, 500, 2000, 1000) }, Root, Monitors },
        // Pixels beyond the root window are not there.
        { Monitors, QRect(0, 0, 5000, 2000), { QRect(1280, 500, 2880, 1500), QRect(0, 300, 1280, 1024), QRect(1280, 0, 800, 500), QRect(4160, 600, 840, 1080) } },
    };
    for (const Case& c : cases) {
        QList<QScreen*> shown;
        const SelectionGeometry derived = FrozenScreens::geometryOnRoot(screensWithPrimaryFirst(), c.monitors, c.root, &shown);
        QList<QRect> rects;
        for (const ScreenArea& area : derived.areas())
            rects.append(area.deviceRect);
        EXPECT_EQ(rects, c.deviceRects);
    }
}

TEST_F(MixedScreens, ScreensWithoutPixelsOnTheRootAreLeftOutButTheOriginStays)
{
    QList<QScreen*> shown;
    const SelectionGeometry cut = FrozenScreens::geometryOnRoot(screensWithPrimaryFirst(), Monitors, QRect(0, 0, 1280, 2300), &shown);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->name(), "B-left");
    EXPECT_EQ(cut.globalOrigin(), QPointF(1280, 500));
    EXPECT_EQ(cut.globalPoint(0, QPoint(0, 300)), QPointF(-1280, -200));
}

TEST_F(MixedScreens, PointerPositionsBecomeThePixelsUnderThem)
{
    struct Case {
        Area window;
        QPointF local;
        QPoint position;
    };
    const Case cases[] = {
        { P, { 0, 0 }, { 1280, 500 } },
        { P, { 150.5, 25.5 }, { 1581, 551 } },
        { P, { 150.75, 25.25 }, { 1581, 550 } },
        { L, { 100, 200 }, { 100, 500 } },
        // Qt divides by 1.5 and multiplies back: 301 / 1.5 * 1.5 is not 301.
        { R, { 301 / 1.5, 301 / 1.5 }, { 4461, 901 } },
        { R, { 200 / 1.5, 1 / 1.5 }, { 4360, 601 } },
        { R, { 0.4, 0.9 }, { 4160, 601 } },
        // The primary's window holds the pointer grab and hears about the
        // other screens in its own coordinates.
        { P, { -590, -50 }, { 100, 400 } },
        { P, { -0.5, 0 }, { 1279, 500 } },
        { P, { 1500, 100 }, { 4280, 700 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geometry.devicePositionFromLocal(c.window, c.local), c.position) << c.local.x() << "," << c.local.y();
    }
}

TEST_F(MixedScreens, PositionsLieOnTheScreenWhosePixelTheyName)
{
    struct Case {
        QPoint position;
        int area;
    };
    const Case cases[] = {
        { { 1280, 500 }, P },
        { { 4159, 2299 }, P },
        { { 4160, 600 }, R },
        { { 4160, 599 }, -1 },
        { { 1279, 500 }, L },
        { { 1279, 1324 }, -1 },
        { { 2079, 499 }, U },
        { { 2080, 499 }, -1 },
        { { 6080, 700 }, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(geometry.areaAt(c.position), c.area) << c.position.x() << "," << c.position.y();
}

TEST_F(MixedScreens, ThePointerAtAnOuterEdgePixelReachesTheEdge)
{
    struct Case {
        QPoint position;
        QPoint reached;
    };
    const Case cases[] = {
        // Inside a screen nothing changes.
        { { 2000, 1000 }, { 2000, 1000 } },
        // The primary's last row borders nothing; its last column borders R
        // for R's rows only.
        { { 3000, 2299 }, { 3000, 2300 } },
        { { 4159, 1000 }, { 4159, 1000 } },
        { { 4159, 550 }, { 4160, 550 } },
        { { 4159, 2299 }, { 4160, 2300 } },
        // R's right edge and bottom edge are outer edges.
        { { 6079, 1679 }, { 6080, 1680 } },
        // L's last column borders U and P, but below P nothing.
        { { 1279, 400 }, { 1279, 400 } },
        { { 1279, 1323 }, { 1279, 1324 } },
        // U's last row is the primary's top edge.
        { { 1500, 499 }, { 1500, 499 } },
        { { 2079, 499 }, { 2080, 499 } },
        // Not on any screen: left alone.
        { { 3000, 100 }, { 3000, 100 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(geometry.reachingOuterEdges(c.position), c.reached) << c.position.x() << "," << c.position.y();
}

TEST_F(MixedScreens, TheSelectionStaysOnThePressScreen)
{
    struct Case {
        Area area;
        QPoint press;
        QPoint release;
        QRect pixels;
    };
    const Case cases[] = {
        { P, { 1300, 600 }, { 1500, 700 }, { 20, 100, 200, 100 } },
        // Up and to the left: the same pixels.
        { P, { 1500, 700 }, { 1300, 600 }, { 20, 100, 200, 100 } },
        // Released over R: clamped to the primary's right edge.
        { P, { 4000, 1000 }, { 5000, 1100 }, { 2720, 500, 160, 100 } },
        // Released over L and above every screen.
        { P, { 1400, 600 }, { 100, 10 }, { 0, 0, 120, 100 } },
        // The whole screen, from edge to edge.
        { R, { 4160, 600 }, { 6080, 1680 }, { 0, 0, 1920, 1080 } },
        { L, { 500, 700 }, { 500, 900 }, { 500, 400, 0, 200 } },
        { L, { 500, 700 }, { 500, 700 }, { 500, 400, 0, 0 } },
    };
    for (const Case& c : cases) {
        const QRect pixels = geometry.selectedRect(c.area, c.press, geometry.clampedToArea(c.area, c.release));
        EXPECT_EQ(pixels, c.pixels) << c.press.x() << "," << c.press.y() << " to " << c.release.x() << "," << c.release.y();
        EXPECT_EQ(geometry.selectedRect(c.area, c.press, c.release), c.pixels);
    }
}

TEST_F(MixedScreens, PositionsBecomeGlobalPointsThroughTheirScreensScale)
{
    struct Case {
        Area area;
        QPoint position;
        QPointF global;
    };
    const Case cases[] = {
        { P, { 1280, 500 }, { 0, 0 } },
        { P, { 1581, 551 }, { 150.5, 25.5 } },
        { P, { 4160, 2300 }, { 1440, 900 } },
        { L, { 0, 300 }, { -1280, -200 } },
        { L, { 1279, 1323 }, { -1, 823 } },
        { U, { 1280, 0 }, { 0, -500 } },
        { U, { 1300, 499 }, { 20, -1 } },
        { R, { 4160, 600 }, { 2880, 100 } },
        { R, { 4461, 901 }, { 2880 + 301 / 1.5, 100 + 301 / 1.5 } },
        { R, { 6080, 1680 }, { 4160, 820 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(geometry.globalPoint(c.area, c.position), c.global) << c.position.x() << "," << c.position.y();
}

// The reader of the two points rounds them outward to whole points and
// takes the pixels under that rectangle: they must include every selected
// pixel, on every screen, whatever the scale.
TEST_F(MixedScreens, TheRectangleRoundedOutwardFromThePointsCoversTheSelectedPixels)
{
    for (int area = 0; area < geometry.areas().size(); ++area) {
        const ScreenArea& screen = geometry.areas().at(area);
        const QPoint origin = screen.deviceRect.topLeft();
        for (int press = 0; press < 40; press += 3) {
            for (int release = 0; release < 40; release += 7) {
                const QPoint pressed = origin + QPoint(press, 2 * press);
                const QPoint released = origin + QPoint(release, release + 1);
                const QRect pixels = geometry.selectedRect(area, pressed, released);
                const QPointF a = geometry.globalPoint(area, pressed);
                const QPointF b = geometry.globalPoint(area, released);
                const QPointF screenOrigin = screen.geometry.topLeft() - geometry.globalOrigin();
                const qreal left = (std::floor(std::min(a.x(), b.x())) - screenOrigin.x()) * screen.scale;
                const qreal right = (std::ceil(std::max(a.x(), b.x())) - screenOrigin.x()) * screen.scale;
                const qreal top = (std::floor(std::min(a.y(), b.y())) - screenOrigin.y()) * screen.scale;
                const qreal bottom = (std::ceil(std::max(a.y(), b.y())) - screenOrigin.y()) * screen.scale;
                EXPECT_LE(left, pixels.left() + 1e-9);
                EXPECT_GE(right, pixels.left() + pixels.width() - 1e-9);
                EXPECT_LE(top, pixels.top() + 1e-9);
                EXPECT_GE(bottom, pixels.top() + pixels.height() - 1e-9);
            }
        }
    }
}

TEST_F(MixedScreens, LocalPointsOfPositionsAreInTheirWindowsPoints)
{
    EXPECT_EQ(geometry.localPoint(P, QPoint(1581, 551)), QPointF(150.5, 25.5));
    EXPECT_EQ(geometry.localPoint(R, QPoint(4163, 600)), QPointF(2, 0));
    // Back and forth through a window's points lands on the same pixel.
    for (int area = 0; area < geometry.areas().size(); ++area) {
        const QPoint origin = geometry.areas().at(area).deviceRect.topLeft();
        for (int offset = 0; offset < 50; ++offset) {
            const QPoint position = origin + QPoint(offset, 3 * offset);
            EXPECT_EQ(geometry.devicePositionFromLocal(area, geometry.localPoint(area, position)), position);
        }
    }
}

TEST(SelectionGeometryText, NumbersAreTheShortestTextThatReadsBackTheSame)
{
    struct Case {
        qreal value;
        const char* text;
    };
    const Case cases[] = {
        { 150.5, "150.5" },
        { 100, "100" },
        { -20.25, "-20.25" },
        { 0, "0" },
        { -0.0, "0" },
        { 301 / 1.5, "200.66666666666666" },
        { 251 / 1.5, "167.33333333333334" },
        { 2880 + 301 / 1.5, "3080.6666666666665" },
        { -1280, "-1280" },
        { 5120, "5120" },
        { 0.1, "0.1" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SelectionGeometry::numberText(c.value), c.text);
        EXPECT_EQ(QString(c.text).toDouble(), c.value);
    }
    EXPECT_EQ(SelectionGeometry::pointLine("press", { 150.5, -0.0 }), "press 150.5 0");
    EXPECT_EQ(SelectionGeometry::pointLine("release", { -20.25, 100 }), "release -20.25 100");
}

TEST(SelectionGeometryText, TheLoupeShowsNumbersToTwoDecimals)
{
    struct Case {
        qreal value;
        const char* text;
    };
    const Case cases[] = {
        { 601 + 1 / 3.0, "601.33" },
        { 434 + 2 / 3.0, "434.67" },
        { 150.5, "150.5" },
        { 100, "100" },
        { -20.25, "-20.25" },
        { -0.004, "0" },
        { 0, "0" },
        { 3080 + 2 / 3.0, "3080.67" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionGeometry::shortNumberText(c.value), c.text) << c.value;
}

TEST(SelectionGeometryText, EveryFractionOfAPointOnTheUsualScalesReadsBackExactly)
{
    for (const qreal scale : { 1.0, 1.25, 1.5, 1.75, 2.0, 3.0 }) {
        for (int pixel = -3000; pixel <= 3000; pixel += 7) {
            const qreal value = 1000 + pixel / scale;
            const QString text = SelectionGeometry::numberText(value);
            EXPECT_EQ(text.toDouble(), value) << qPrintable(text);
            EXPECT_FALSE(text.contains('e')) << qPrintable(text);
        }
    }
}

} // namespace
} // namespace tarvel
