/*
 * Checks the arithmetic between three coordinate systems and the lookups that find screens by
 * point, rectangle or identifier. Global coordinates start at the primary screen's top left
 * corner, platform coordinates flip y about a reference height, and Qt's virtual desktop is
 * shifted by the primary screen's position. Conversions that take an explicit height, names and
 * area tests run without any particular screens. The fixture tests need the offscreen platform
 * with its three configured screens, and their expected lists follow the order primary, left,
 * above.
 */
#include "system/ScreenGeometry.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace tarvel {
namespace {

// The screens of tests/system/screens.json, in global coordinates: the
// primary one (scale 2) sits at Qt's (100, 50), one screen lies to its left
// and lower down, one above it.
const QRectF primaryFrame(0, 0, 1440, 900);
// Its right edge at x 0 touches the primary screen's left edge, and its top is 100 lower. The
// cases below use both facts: the point (-1, 99) lies just above this screen and on no other.
const QRectF leftFrame(-1920, 100, 1920, 1080);
const QRectF aboveFrame(200, -768, 1024, 768);

// Looks screens up by name because the order of Qt's list is itself under test. An unknown name
// gives nullptr, which the fixture's SetUp turns into a failure.
QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

QScreen* primary() { return screenNamed("A-primary"); }
QScreen* left() { return screenNamed("B-left"); }
QScreen* above() { return screenNamed("C-above"); }

// Guards the tests whose expected values hold only for the configured three screens. Screens are
// looked up afresh on each call, so the fixture keeps no pointers.
class ScreenGeometryOnThreeScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, which would otherwise
        // compare frames and names against null screens.
        ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
        ASSERT_TRUE(primary() && left() && above()) << "run through ctest, which passes the screen configuration";
        ASSERT_EQ(QGuiApplication::primaryScreen(), primary());
    }
};

TEST(ScreenGeometryConversion, FlipsAboutTheReferenceHeight)
{
    struct Case {
        QPointF global;
        qreal height;
        QPointF platform;
    };
    // The new y is the height minus the old y, and x is kept. For the point (200, -768) that is
    // 900 - (-768) = 1668. Since subtracting twice restores y, the same formula serves both
    // directions.
    const Case cases[] = {
        { { 100, 0 }, 900, { 100, 900 } },
        { { 100, 900 }, 900, { 100, 0 } },
        { { -1920, 100 }, 900, { -1920, 800 } },
        { { 200, -768 }, 900, { 200, 1668 } },
        { { 5.5, 3.25 }, 1080, { 5.5, 1076.75 } },
        { { 7, 8 }, 0, { 7, -8 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenGeometry::convertPointFromGlobal(c.global, c.height), c.platform) << c.global.x() << "," << c.global.y();
        EXPECT_EQ(ScreenGeometry::convertPointToGlobal(c.platform, c.height), c.global);
        // Each point conversion is also its own inverse.
        EXPECT_EQ(ScreenGeometry::convertPointFromGlobal(ScreenGeometry::convertPointFromGlobal(c.global, c.height), c.height), c.global);
        EXPECT_EQ(ScreenGeometry::convertPointToGlobal(ScreenGeometry::convertPointToGlobal(c.platform, c.height), c.height), c.platform);
    }
}

TEST(ScreenGeometryConversion, RectanglesFlipAboutTheirBottomEdgeAndBack)
{
    struct Case {
        QRectF global;
        qreal height;
        QRectF platform;
    };
    // A rectangle's origin moves to its opposite horizontal edge, so its height enters the sum: y
    // becomes the reference height minus (y + height). For the left screen that is 900 - (100 +
    // 1080) = -280. Flipping only the origin would give 800, which is the other edge.
    const Case cases[] = {
        { { 0, 0, 200, 100 }, 900, { 0, 800, 200, 100 } },
        { { 0, 0, 1440, 900 }, 900, { 0, 0, 1440, 900 } },
        { { -1920, 100, 1920, 1080 }, 900, { -1920, -280, 1920, 1080 } },
        { { 200, -768, 1024, 768 }, 900, { 200, 900, 1024, 768 } },
        { { 10, 20, 0, 0 }, 900, { 10, 880, 0, 0 } },
        { { 1, 2, 3, 4 }, 0, { 1, -6, 3, 4 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenGeometry::convertRectFromGlobal(c.global, c.height), c.platform) << c.global.x() << "," << c.global.y();
        EXPECT_EQ(ScreenGeometry::convertRectToGlobal(c.platform, c.height), c.global);
        EXPECT_EQ(ScreenGeometry::convertRectToGlobal(ScreenGeometry::convertRectFromGlobal(c.global, c.height), c.height), c.global);
        EXPECT_EQ(ScreenGeometry::convertRectFromGlobal(ScreenGeometry::convertRectToGlobal(c.platform, c.height), c.height), c.platform);
    }
}

TEST(ScreenGeometryConversion, RectangleOfNegativeHeightUsesItsLargestY)
{
    // (0, 100) with height -100 spans y 0 to 100, so its largest y is 100.
    EXPECT_EQ(ScreenGeometry::convertRectFromGlobal(QRectF(0, 100, 50, -100), 900), QRectF(0, 800, 50, -100));
}

TEST_F(ScreenGeometryOnThreeScreens, ListsThePrimaryScreenFirst)
{
    EXPECT_EQ(ScreenGeometry::screens(), (QList<QScreen*> { primary(), left(), above() }));
    // Only the primary screen moves to the front, while the others keep their relative order.
    EXPECT_EQ(ScreenGeometry::orderedWithPrimaryFirst({ above(), left(), primary() }, primary()),
        (QList<QScreen*> { primary(), above(), left() }));
    // A primary screen that is not in the list is not added to it.
    EXPECT_EQ(ScreenGeometry::orderedWithPrimaryFirst({ above(), left() }, primary()), (QList<QScreen*> { above(), left() }));
}

TEST_F(ScreenGeometryOnThreeScreens, ConvertsWithThePrimaryScreensHeight)
{
    // The overloads without a height use this value, the height of the primary screen, whichever
    // screen the point lies on. The results must match the explicit conversions with 900.
    EXPECT_EQ(ScreenGeometry::referenceHeight(), 900);
    EXPECT_EQ(ScreenGeometry::convertPointFromGlobal(QPointF(100, 0)), QPointF(100, 900));
    EXPECT_EQ(ScreenGeometry::convertPointToGlobal(QPointF(100, 900)), QPointF(100, 0));
    EXPECT_EQ(ScreenGeometry::convertRectFromGlobal(QRectF(0, 0, 200, 100)), QRectF(0, 800, 200, 100));
    EXPECT_EQ(ScreenGeometry::convertRectToGlobal(QRectF(0, 800, 200, 100)), QRectF(0, 0, 200, 100));
}

TEST_F(ScreenGeometryOnThreeScreens, GlobalOriginIsThePrimaryScreensTopLeftCorner)
{
    EXPECT_EQ(ScreenGeometry::virtualDesktopOrigin(), QPointF(100, 50));
    EXPECT_EQ(ScreenGeometry::convertPointFromVirtualDesktop(QPointF(100, 50)), QPointF(0, 0));
    EXPECT_EQ(ScreenGeometry::convertPointToVirtualDesktop(QPointF(-1920, 100)), QPointF(-1820, 150));
    // Going from the virtual desktop to global coordinates subtracts the origin: (300 - 100, -718
    // - 50) is (200, -768). The size stays as it is, and y is not flipped here.
    EXPECT_EQ(ScreenGeometry::convertRectFromVirtualDesktop(QRectF(300, -718, 10, 20)), QRectF(200, -768, 10, 20));
    EXPECT_EQ(ScreenGeometry::convertRectToVirtualDesktop(QRectF(0, 0, 10, 20)), QRectF(100, 50, 10, 20));

    EXPECT_EQ(ScreenGeometry::globalFrame(primary()), primaryFrame);
    EXPECT_EQ(ScreenGeometry::globalFrame(left()), leftFrame);
    EXPECT_EQ(ScreenGeometry::globalFrame(above()), aboveFrame);
    // A null screen has an empty frame rather than being an error.
    EXPECT_EQ(ScreenGeometry::globalFrame(nullptr), QRectF());
}

TEST_F(ScreenGeometryOnThreeScreens, FindsTheScreensUnderAPoint)
{
    struct Case {
        QPointF point;
        QList<QScreen*> screens;
    };
    // A screen contains its left and top edges but not its right and bottom ones, so neighbours
    // that share an edge do not both claim a point. The primary screen is 1440 wide: x 1439 is
    // inside and x 1440 is outside. At x 0 the primary screen answers, at x -1 the left one. A
    // point in a gap gives an empty list.
    const Case cases[] = {
        { { 0, 0 }, { primary() } },
        { { 1439, 899 }, { primary() } },
        { { 1440, 0 }, {} },
        { { 720, 900 }, {} },
        { { -1, 500 }, { left() } },
        { { -1920, 100 }, { left() } },
        { { -1, 99 }, {} },
        { { 300, -1 }, { above() } },
        { { 200, -768 }, { above() } },
        { { 199, -1 }, {} },
        { { 5000, 5000 }, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenGeometry::screensWithGlobalPoint(c.point), c.screens) << c.point.x() << "," << c.point.y();
}

TEST_F(ScreenGeometryOnThreeScreens, FindsTheScreensARectangleOverlaps)
{
    struct Case {
        QRectF rect;
        QList<QScreen*> screens;
    };
    // Results keep the order of the screen list, however the rectangle lies. The second case spans
    // -100 to 300 both ways and so reaches the upper screen only in the strip from x 200 to 300.
    // In the seventh, x 100 with width -200 covers -100 to 100 and thus two screens. The
    // zero-width case at x 0 belongs to the primary screen alone, as a point there would.
    const Case cases[] = {
        { { 10, 10, 100, 100 }, { primary() } },
        { { -100, -100, 400, 400 }, { primary(), left(), above() } },
        { { 300, -50, 100, 100 }, { primary(), above() } },
        // Rectangles that only touch a screen's edge do not overlap it.
        { { 1340, 0, 100, 100 }, { primary() } },
        { { 0, 200, 100, 100 }, { primary() } },
        { { 300, 0, 100, 100 }, { primary() } },
        // A rectangle of negative size covers the same area as its normalized form.
        { { 100, 100, -200, 100 }, { primary(), left() } },
        // A rectangle without width or height counts where its edge lies.
        { { 0, 300, 0, 50 }, { primary() } },
        { { -10, 300, 20, 0 }, { primary(), left() } },
        { { 3000, 3000, 10, 10 }, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenGeometry::screensWithGlobalRect(c.rect), c.screens) << c.rect.x() << "," << c.rect.y();
}

TEST_F(ScreenGeometryOnThreeScreens, ChoosesTheScreenShowingMostOfARectangle)
{
    struct Case {
        QRectF rect;
        QScreen* screen;
    };
    // The largest shared area wins. At x -60 the 100 by 100 rectangle has 6000 on the left screen
    // and 4000 on the primary one; at x -50 both have 5000 and the earlier screen is taken. In the
    // last case the rectangle covers x -60 to 40 and y 200 to 300, again 6000 to 4000. Without any
    // overlap the answer is null.
    const Case cases[] = {
        { { 10, 10, 100, 100 }, primary() },
        // 60 % on the left screen, the second in the platform's order.
        { { -60, 200, 100, 100 }, left() },
        // Half on each: the first in the platform's order.
        { { -50, 200, 100, 100 }, primary() },
        { { 300, -60, 100, 100 }, above() },
        { { 300, -50, 100, 100 }, primary() },
        { { -2000, -2000, 10, 10 }, nullptr },
        // Negative sizes measure their area all the same.
        { { 40, 300, -100, -100 }, left() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenGeometry::screenWithGlobalRect(c.rect), c.screen) << c.rect.x() << "," << c.rect.y();
}

TEST_F(ScreenGeometryOnThreeScreens, MapsDisplayIdentifiersToScreensAndBack)
{
    QList<quint32> identifiers;
    for (QScreen* screen : ScreenGeometry::screens()) {
        const quint32 identifier = ScreenGeometry::CGDirectDisplayID(screen);
        // Zero stands for no screen: the lookups below give it for a null screen and find no
        // screen for it.
        EXPECT_NE(identifier, 0u);
        EXPECT_EQ(identifier, ScreenGeometry::CGDirectDisplayID(screen)) << "the identifier must not change";
        // Without a window system's own identifiers, the name stands for the monitor.
        EXPECT_EQ(identifier, ScreenGeometry::displayIDForScreenName(screen->name()));
        EXPECT_EQ(ScreenGeometry::screenWithCGDirectDisplayID(identifier), screen);
        identifiers.append(identifier);
    }
    // Sorting brings equal values together, so adjacent_find reaches the end only if no two
    // screens share an identifier.
    std::sort(identifiers.begin(), identifiers.end());
    EXPECT_EQ(std::adjacent_find(identifiers.begin(), identifiers.end()), identifiers.end());

    EXPECT_EQ(ScreenGeometry::screenWithCGDirectDisplayID(0), nullptr);
    EXPECT_EQ(ScreenGeometry::screenWithCGDirectDisplayID(ScreenGeometry::displayIDForScreenName("unplugged")), nullptr);
    EXPECT_EQ(ScreenGeometry::CGDirectDisplayID(nullptr), 0u);
}

TEST(ScreenGeometryNames, IdentifierOfANameIsItsFnv1aHash)
{
    // Published FNV-1a test values; a fixed hash keeps stored identifiers
    // valid from one run to the next.
    struct Case {
        const char* name;
        quint32 identifier;
    };
    // The expected values are written out instead of computed, so a change of the hash or of the
    // text encoding it reads fails here.
    const Case cases[] = {
        { "", 0x811c9dc5u },
        { "a", 0xe40c292cu },
        { "foobar", 0xbf9cf968u },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenGeometry::displayIDForScreenName(QString::fromUtf8(c.name)), c.identifier) << c.name;
}

TEST_F(ScreenGeometryOnThreeScreens, NamesScreensByScaleAndSize)
{
    EXPECT_EQ(ScreenGeometry::name(primary()), QString::fromUtf8("HiDPI – 1440×900"));
    EXPECT_EQ(ScreenGeometry::name(left()), QString::fromUtf8("1920×1080"));
    EXPECT_EQ(ScreenGeometry::name(above()), QString::fromUtf8("1024×768"));
    EXPECT_EQ(ScreenGeometry::name(nullptr), QString());
}

TEST(ScreenGeometryNames, ComposesScaleSizeAndColourSpace)
{
    struct Case {
        qreal scale;
        QSizeF size;
        const char* colorSpace;
        const char* name;
    };
    // Parts are joined by a dash, and an empty colour space leaves out its dash as well. Any scale
    // above 1 in the table gets the prefix, 1.5 as much as 2. A fraction in the size is kept, as
    // in 1706.5, while whole numbers show no decimals.
    const Case cases[] = {
        { 2, { 1440, 900 }, "LCD", "HiDPI – 1440×900 – LCD" },
        { 1, { 1920, 1080 }, "", "1920×1080" },
        { 1, { 1280, 800 }, "sRGB IEC61966-2.1", "1280×800 – sRGB IEC61966-2.1" },
        { 1.5, { 1706.5, 960 }, "", "HiDPI – 1706.5×960" },
        { 1, { 2560, 1440 }, "Display P3", "2560×1440 – Display P3" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenGeometry::nameForScreen(c.scale, c.size, QString::fromUtf8(c.colorSpace)), QString::fromUtf8(c.name));
}

TEST(ScreenGeometryAreas, RectangleMeetsAreaOnlyWhereTheyOverlap)
{
    const QRectF area(0, 0, 100, 50);
    struct Case {
        QRectF rect;
        bool meets;
    };
    // Touching an edge is not enough, but a rectangle without size counts as a point or line.
    // QRectF::intersects() alone would answer false for those. The empty one at (0, 0) meets the
    // area, the one at (100, 0) lies on the excluded right edge. In the last case y 60 with height
    // -20 covers 40 to 60, which reaches above the area's bottom at 50.
    const Case cases[] = {
        { { 10, 10, 5, 5 }, true },
        { { -10, -10, 200, 200 }, true },
        { { 100, 0, 10, 10 }, false },
        { { -10, 0, 10, 10 }, false },
        { { 0, 50, 10, 10 }, false },
        { { 99.5, 49.5, 10, 10 }, true },
        { { 0, 0, 0, 0 }, true },
        { { 100, 0, 0, 0 }, false },
        { { 50, -5, 0, 10 }, true },
        { { 20, 60, -10, -20 }, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenGeometry::rectIntersectsArea(c.rect, area), c.meets) << c.rect.x() << "," << c.rect.y() << " " << c.rect.width() << "x" << c.rect.height();
}

} // namespace
} // namespace tarvel
