/*
 * Checks the cursor artwork against one table that states the accessor, image name, hot spot and
 * size expected for each kind. The tests build on each other: first the plain lookups, then the
 * drawn images, then the QCursor objects, and then the named accessors, which must pick the scale
 * of the screen under the pointer. Sizes and hot spots in the table are in points, and the tests
 * multiply by the scale where device pixels are meant. The hot spot conversion for platforms that
 * read device pixels has a table of its own.
 */
#include "system/Cursors.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

namespace tarvel {
namespace {

// One expected row per cursor kind. The function pointer lets a loop call the named accessor of
// the same kind that it passes to Cursors::cursor().
struct Artwork {
    Cursors::Kind kind;
    QCursor (*named)();
    const char* imageName;
    QPoint hotSpot;
    QSize size;
};

const Artwork artworks[] = {
    { Cursors::Kind::Wand, &Cursors::wandCursor, "CursorWand", { 7, 7 }, { 24, 24 } },
    { Cursors::Kind::GrappleHorizontal, &Cursors::grappleHorizontalCursor, "CursorGrappleH", { 12, 12 }, { 25, 25 } },
    { Cursors::Kind::GrappleVertical, &Cursors::grappleVerticalCursor, "CursorGrappleV", { 12, 12 }, { 25, 25 } },
    { Cursors::Kind::ResizeNorthWestSouthEast, &Cursors::resizeNorthWestSouthEastCursor, "CursorResize_NW_SE", { 9, 9 }, { 19, 19 } },
    { Cursors::Kind::ResizeNorthEastSouthWest, &Cursors::resizeNorthEastSouthWestCursor, "CursorResize_NE_SW", { 9, 9 }, { 19, 19 } },
    { Cursors::Kind::ResizeNorthSouth, &Cursors::resizeNorthSouthCursor, "CursorResize_N_S", { 9, 9 }, { 19, 19 } },
    { Cursors::Kind::ResizeEastWest, &Cursors::resizeEastWestCursor, "CursorResize_W_E", { 9, 9 }, { 19, 19 } },
    { Cursors::Kind::ZoomIn, &Cursors::zoomInCursor, "CursorZoomIn", { 8, 7 }, { 18, 18 } },
    { Cursors::Kind::ZoomOut, &Cursors::zoomOutCursor, "CursorZoomOut", { 8, 7 }, { 18, 18 } },
};

TEST(Cursors, EachKindHasItsImageAndHotSpot)
{
    // Ties the table's length to the number of kinds, so a kind added without a row stops the
    // build instead of going untested.
    static_assert(std::size(artworks) == Cursors::kindCount);
    for (const Artwork& artwork : artworks) {
        EXPECT_EQ(Cursors::imageName(artwork.kind), artwork.imageName);
        EXPECT_EQ(Cursors::hotSpot(artwork.kind), artwork.hotSpot) << artwork.imageName;
    }
}

TEST(Cursors, ArtworkIsDrawnAtTheHotSpotAtBothScales)
{
    for (const Artwork& artwork : artworks) {
        for (const qreal ratio : { 1.0, 2.0 }) {
            const QImage image = Cursors::image(artwork.kind, ratio);
            ASSERT_FALSE(image.isNull()) << artwork.imageName;
            // Image sizes count device pixels: the 25 by 25 grapple artwork must come back as 50
            // by 50 at scale 2.
            EXPECT_EQ(image.size(), artwork.size * ratio) << artwork.imageName;
            EXPECT_EQ(image.devicePixelRatio(), ratio);
            // Every device pixel of the hot spot's point is solid and dark,
            // so the place that acts is the place the eye sees.
            for (int dy = 0; dy < int(ratio); ++dy) {
                for (int dx = 0; dx < int(ratio); ++dx) {
                    // At scale 2 a point covers a block of two by two pixels. For the wand's hot
                    // spot (7, 7) the loops read x and y 14 and 15.
                    const QColor colour = image.pixelColor(artwork.hotSpot.x() * int(ratio) + dx, artwork.hotSpot.y() * int(ratio) + dy);
                    EXPECT_EQ(colour.alpha(), 255) << artwork.imageName << " at scale " << ratio;
                    EXPECT_LT(qGray(colour.rgb()), 96) << artwork.imageName << " at scale " << ratio;
                }
            }
            // The corners stay clear: the artwork is a shape, not a tile.
            EXPECT_EQ(image.pixelColor(0, image.height() - 1).alpha(), 0) << artwork.imageName;
        }
    }
}

TEST(Cursors, CursorsAreMadeOncePerScaleWithTheDocumentedHotSpot)
{
    for (const Artwork& artwork : artworks) {
        for (const qreal ratio : { 1.0, 2.0 }) {
            const QCursor cursor = Cursors::cursor(artwork.kind, ratio);
            EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
            // Qt's offscreen platform, like most, reads the hot spot in points.
            EXPECT_EQ(cursor.hotSpot(), artwork.hotSpot) << artwork.imageName;
            EXPECT_EQ(cursor.pixmap().devicePixelRatio(), ratio);
            EXPECT_EQ(cursor.pixmap().size(), artwork.size * ratio);
            // Equal cache keys mean that both cursors share the same pixmap data, so the second
            // request did not draw the image again.
            EXPECT_EQ(Cursors::cursor(artwork.kind, ratio).pixmap().cacheKey(), cursor.pixmap().cacheKey()) << "made again";
        }
        EXPECT_NE(Cursors::cursor(artwork.kind, 1).pixmap().cacheKey(), Cursors::cursor(artwork.kind, 2).pixmap().cacheKey());
    }
}

TEST(Cursors, NamedCursorsFollowTheScaleOfTheScreenUnderThePointer)
{
    // On the primary screen of scale 2, then on the screen of scale 1 to its left.
    for (const auto& [pointer, ratio] : { std::pair { QPoint(200, 200), 2.0 }, std::pair { QPoint(-500, 500), 1.0 } }) {
        QCursor::setPos(pointer);
        ASSERT_EQ(QCursor::pos(), pointer);
        for (const Artwork& artwork : artworks) {
            // The accessor takes no scale, so the pointer must already be on the right screen.
            // Equal keys show that it hands out the pixmap kept for that scale.
            const QCursor cursor = artwork.named();
            EXPECT_EQ(cursor.pixmap().cacheKey(), Cursors::cursor(artwork.kind, ratio).pixmap().cacheKey()) << artwork.imageName;
        }
    }
}

TEST(Cursors, HotSpotIsGivenInDevicePixelsWhereThePlatformReadsThem)
{
    struct Case {
        QPoint hotSpot;
        qreal ratio;
        bool devicePixels;
        QPoint platformHotSpot;
    };
    // The hot spot is multiplied by the scale only where the platform reads device pixels. A
    // fraction is dropped, not rounded up: 9 times 1.5 is 13.5 and becomes 13.
    const Case cases[] = {
        { { 7, 7 }, 1, true, { 7, 7 } },
        { { 7, 7 }, 2, true, { 14, 14 } },
        { { 8, 7 }, 2, false, { 8, 7 } },
        { { 9, 9 }, 1.5, true, { 13, 13 } },
        { { 12, 12 }, 3, true, { 36, 36 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cursors::platformHotSpot(c.hotSpot, c.ratio, c.devicePixels), c.platformHotSpot);
}

} // namespace
} // namespace tarvel
