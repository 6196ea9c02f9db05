#include "capturetool/Loupe.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace tarvel {
namespace {

TEST(Loupe, SitsBesideThePointerAndInsideThePicture)
{
    struct Case {
        QPoint pixel;
        QSize picture;
        qreal scale;
        QRect rect;
        Qt::Corner corner = Qt::BottomRightCorner;
    };
    // 15 cells of 8 points and a grid line, then 18 points of text; 20
    // points from the pointer.
    const Case cases[] = {
        { { 100, 100 }, { 1600, 1000 }, 1, { 120, 120, 121, 139 } },
        // Near the right edge it goes left of the pointer, near the bottom
        // above it.
        { { 1500, 100 }, { 1600, 1000 }, 1, { 1359, 120, 121, 139 } },
        { { 100, 950 }, { 1600, 1000 }, 1, { 120, 791, 121, 139 } },
        { { 1599, 999 }, { 1600, 1000 }, 1, { 1458, 840, 121, 139 } },
        // Whole device pixels per cell on scaled screens.
        { { 100, 100 }, { 3200, 2000 }, 2, { 140, 140, 241, 277 } },
        { { 100, 100 }, { 2400, 1500 }, 1.5, { 130, 130, 181, 208 } },
        // A screen too small for the loupe on either side of the pointer.
        { { 100, 100 }, { 400, 200 }, 1, { 120, 0, 121, 139 } },
        { { 50, 50 }, { 100, 100 }, 1, { 0, 0, 121, 139 } },
        // Towards the other corners, and back where there is no room.
        { { 800, 500 }, { 1600, 1000 }, 1, { 659, 341, 121, 139 }, Qt::TopLeftCorner },
        { { 800, 500 }, { 1600, 1000 }, 1, { 820, 341, 121, 139 }, Qt::TopRightCorner },
        { { 800, 500 }, { 1600, 1000 }, 1, { 659, 520, 121, 139 }, Qt::BottomLeftCorner },
        { { 100, 100 }, { 1600, 1000 }, 1, { 120, 120, 121, 139 }, Qt::TopLeftCorner },
        { { 1500, 950 }, { 1600, 1000 }, 1, { 1359, 791, 121, 139 }, Qt::BottomRightCorner },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Loupe::rect(c.pixel, c.picture, c.scale, c.corner), c.rect) << c.pixel.x() << "," << c.pixel.y() << " at " << c.scale;
}

// Each cell shows one pixel of the picture, the pointer's in the middle, and
// pixels beyond the picture's edge as black.
TEST(Loupe, MagnifiesThePixelsAroundThePointer)
{
    QImage picture(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * 3 + y * 5) % 256));
    }
    const struct {
        QPoint pixel;
    } cases[] = { { { 200, 150 } }, { { 2, 3 } }, { { 399, 299 } }, { { 390, 5 } } };
    for (const auto& c : cases) {
        // The window paints the loupe over its own picture.
        QImage canvas(picture.size(), QImage::Format_RGB32);
        canvas.fill(Qt::magenta);
        const QRect rect = Loupe::rect(c.pixel, canvas.size(), 1);
        {
            QPainter painter(&canvas);
            Loupe::paint(painter, picture, c.pixel, "1, 2", 1);
        }
        for (int row = 0; row < Loupe::PixelsAcross; ++row) {
            for (int column = 0; column < Loupe::PixelsAcross; ++column) {
                const QPoint source = c.pixel + QPoint(column - Loupe::PixelsAcross / 2, row - Loupe::PixelsAcross / 2);
                // A pixel inside the cell, clear of the grid and the frames
                // around the middle cell.
                const QPoint inside = rect.topLeft() + QPoint(column * 8 + 4, row * 8 + 4);
                const QRgb expected = picture.rect().contains(source) ? picture.pixel(source) : qRgb(0, 0, 0);
                EXPECT_EQ(canvas.pixel(inside), expected) << "cell " << column << "," << row;
            }
        }
    }
}

} // namespace
} // namespace tarvel
