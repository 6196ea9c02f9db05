#include "platform/UserDefaults.h"
#include "window/OverlayPanelGeometry.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// A 2560 × 1440 screen with a 23-point panel along its top and no dock.
const QRectF wideScreen(0, 0, 2560, 1440);
const QRectF wideVisible(0, 23, 2560, 1417);

TEST(OverlayPanelGeometryTest, PanelIsInsetCappedAndCentred)
{
    // 2560 − 2 × 16 = 2528 is capped at 1920 and centred; the height keeps
    // the larger margin (23 + 16) on both sides.
    EXPECT_EQ(OverlayPanelGeometry::panelFrame(wideScreen, wideVisible, std::nullopt), QRectF(320, 39, 1920, 1362));
    // A screen whose dock takes 60 points on the left keeps 76 on both sides.
    EXPECT_EQ(OverlayPanelGeometry::panelFrame(QRectF(0, 0, 1600, 1000), QRectF(60, 0, 1540, 1000), std::nullopt),
        QRectF(76, 16, 1448, 968));
    // Screens away from the origin measure the same.
    EXPECT_EQ(OverlayPanelGeometry::panelFrame(QRectF(-1280, 200, 1280, 800), QRectF(-1280, 200, 1280, 800), std::nullopt),
        QRectF(16, 16, 1248, 768));
}

TEST(OverlayPanelGeometryTest, RememberedSizesThatFitAreCentred)
{
    EXPECT_EQ(OverlayPanelGeometry::panelFrame(wideScreen, wideVisible, QSizeF(1000, 700)), QRectF(780, 370, 1000, 700));
    // Components are rounded.
    EXPECT_EQ(OverlayPanelGeometry::panelFrame(wideScreen, wideVisible, QSizeF(999.6, 700.4)), QRectF(780, 370, 1000, 700));
    // Too wide or too high for the area: ignored.
    EXPECT_EQ(OverlayPanelGeometry::panelFrame(wideScreen, wideVisible, QSizeF(1920, 700)), QRectF(320, 39, 1920, 1362));
    EXPECT_EQ(OverlayPanelGeometry::panelFrame(wideScreen, wideVisible, QSizeF(1000, 1400)), QRectF(320, 39, 1920, 1362));
}

TEST(OverlayPanelGeometryTest, KnobDragsGrowAboutTheCentreWithinTheLimits)
{
    const QSizeF root(1600, 1000);
    const QRectF minimum = OverlayPanelGeometry::minimumFrame(root);
    const QRectF maximum = OverlayPanelGeometry::maximumFrame(root);
    EXPECT_EQ(minimum, QRectF(480, 260, 640, 480));
    EXPECT_EQ(maximum, QRectF(32, 32, 1536, 936));
    const QRectF start(300, 200, 1000, 600);
    // 50 points right widens by 100; 20 down (y up: −20) heightens by 40.
    EXPECT_EQ(OverlayPanelGeometry::resizedFrame(start, minimum, maximum, 50, 0), QRectF(250, 200, 1100, 600));
    EXPECT_EQ(OverlayPanelGeometry::resizedFrame(start, minimum, maximum, 0, -20), QRectF(300, 180, 1000, 640));
    // Never past the screen less 32, never below 640 × 480.
    EXPECT_EQ(OverlayPanelGeometry::resizedFrame(start, minimum, maximum, 800, -800), maximum);
    EXPECT_EQ(OverlayPanelGeometry::resizedFrame(start, minimum, maximum, -800, 800), minimum);
}

TEST(OverlayPanelGeometryTest, HalfSizeFrameShrinksAboutTheCentre)
{
    EXPECT_EQ(OverlayPanelGeometry::halfSizeFrame(QRectF(100, 40, 800, 600)), QRectF(300, 190, 400, 300));
}

TEST(OverlayPanelGeometryTest, SizeTextsReadBackAndRejectOthers)
{
    EXPECT_EQ(OverlayPanelGeometry::sizeText(QSizeF(1200, 800)), QStringLiteral("{1200, 800}"));
    EXPECT_EQ(OverlayPanelGeometry::sizeText(QSizeF(1200.5, 0.25)), QStringLiteral("{1200.5, 0.25}"));
    EXPECT_EQ(OverlayPanelGeometry::sizeFromText(QStringLiteral("{1200, 800}")), QSizeF(1200, 800));
    EXPECT_EQ(OverlayPanelGeometry::sizeFromText(QStringLiteral(" { 1e3 ,7.5 } ")), QSizeF(1000, 7.5));
    for (const char* text : { "", "1200, 800", "{1200}", "{a, b}", "{1200, 800", "{1200, 800} x", "{nan, 3}" })
        EXPECT_FALSE(OverlayPanelGeometry::sizeFromText(QString::fromLatin1(text))) << text;
}

TEST(OverlayPanelGeometryTest, SizesAreRememberedPerDisplay)
{
    UserDefaults defaults(test::makeTemporaryFolder() + QStringLiteral("/defaults.ini"));
    EXPECT_FALSE(OverlayPanelGeometry::rememberedSize(defaults, 7));
    OverlayPanelGeometry::rememberSize(defaults, 7, QSizeF(1000, 700));
    OverlayPanelGeometry::rememberSize(defaults, 4294967295u, QSizeF(800, 600));
    EXPECT_EQ(OverlayPanelGeometry::rememberedSize(defaults, 7), QSizeF(1000, 700));
    EXPECT_EQ(OverlayPanelGeometry::rememberedSize(defaults, 4294967295u), QSizeF(800, 600));
    const QVariantMap stored = defaults.dictionaryForKey(QStringLiteral("OverlaySizes"));
    EXPECT_EQ(stored.value(QStringLiteral("7")).toString(), QStringLiteral("{1000, 700}"));
    EXPECT_EQ(stored.value(QStringLiteral("4294967295")).toString(), QStringLiteral("{800, 600}"));
    // A value of another kind counts as none.
    defaults.setObject(QStringLiteral("OverlaySizes"), QVariantMap { { QStringLiteral("7"), 12 } });
    EXPECT_FALSE(OverlayPanelGeometry::rememberedSize(defaults, 7));
}

} // namespace
} // namespace tarvel
