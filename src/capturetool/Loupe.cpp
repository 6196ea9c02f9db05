/*
 * Places and draws a magnifier for one pixel of a picture. Painting takes its bounds from the same
 * placement function that callers can use, so both agree on the area covered as long as they get
 * the same pixel, picture size, scale and corner. Sizes are set in points and turned into whole
 * device pixels first, which keeps the cells equal and the grid lines sharp.
 */
#include "capturetool/Loupe.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarvel {

namespace {

// Distance of the loupe from the pointer, in points.
constexpr qreal PointerDistance = 20;
constexpr qreal CellPoints = 8;
constexpr qreal TextPoints = 18;

int devicePixels(qreal points, qreal scale)
{
    // At least one pixel, so that a small scale cannot make a cell or the text vanish.
    return std::max(1, int(std::lround(points * scale)));
}

// A line one device pixel wide on the rectangle's edge pixels.
void frame(QPainter& painter, const QRect& rect, const QColor& color)
{
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), color);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), color);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), color);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), color);
}

} // namespace

int Loupe::cellSize(qreal scale)
{
    return devicePixels(CellPoints, scale);
}

int Loupe::textHeight(qreal scale)
{
    return devicePixels(TextPoints, scale);
}

QRect Loupe::rect(QPoint pixel, QSize pictureSize, qreal scale, Qt::Corner corner)
{
    // The extra pixel is the closing grid line: at scale 1 the side is 15 * 8 + 1 = 121.
    const int side = PixelsAcross * cellSize(scale) + 1;
    const QSize size(side, side + textHeight(scale));
    const int distance = devicePixels(PointerDistance, scale);
    const int rightwards = pixel.x() + distance;
    const int leftwards = pixel.x() - distance - size.width();
    const int downwards = pixel.y() + distance;
    const int upwards = pixel.y() - distance - size.height();
    const bool left = corner == Qt::TopLeftCorner || corner == Qt::BottomLeftCorner;
    const bool up = corner == Qt::TopLeftCorner || corner == Qt::TopRightCorner;
    int x = left ? leftwards : rightwards;
    // Switches sides when the preferred one does not fit. At scale 1 in a picture 1920 wide, a
    // pointer at x 1850 would put the loupe at 1870 to 1991, so it goes to 1850 - 20 - 121 = 1709
    // instead.
    if (x < 0 || x + size.width() > pictureSize.width())
        x = left ? rightwards : leftwards;
    int y = up ? upwards : downwards;
    if (y < 0 || y + size.height() > pictureSize.height())
        y = up ? downwards : upwards;
    // On a screen too small for either side it stays on the screen all the
    // same, over the pointer if need be.
    x = std::clamp(x, 0, std::max(0, pictureSize.width() - size.width()));
    // The inner maximum keeps the upper limit from falling below 0, which std::clamp does not
    // allow.
    y = std::clamp(y, 0, std::max(0, pictureSize.height() - size.height()));
    return QRect(QPoint(x, y), size);
}

void Loupe::paint(QPainter& painter, const QImage& picture, QPoint pixel, const QString& text, qreal scale, Qt::Corner corner)
{
    const QRect bounds = rect(pixel, picture.size(), scale, corner);
    const int cell = cellSize(scale);
    const int side = PixelsAcross * cell + 1;
    const QRect box(bounds.topLeft(), QSize(side, side));
    const int half = PixelsAcross / 2;

    // Beyond the picture's edge the loupe shows black.
    painter.fillRect(box, Qt::black);
    const QRect around(pixel - QPoint(half, half), QSize(PixelsAcross, PixelsAcross));
    const QRect shown = around & picture.rect();
    if (!shown.isEmpty()) {
        // Near an edge, part of the surroundings is missing and the rest has to shift to keep the
        // pointer's pixel in the middle. For pixel x 2 the surroundings start at -5, so the
        // drawing begins 5 cells in.
        const QPoint offset = (shown.topLeft() - around.topLeft()) * cell;
        const QRect target(box.topLeft() + QPoint(1, 1) + offset, shown.size() * cell);
        painter.drawImage(target, picture, shown);
    }

    const QColor grid(128, 128, 128, 110);
    // Only the inner lines; the outer ones are covered by the frame drawn next.
    for (int line = 1; line < PixelsAcross; ++line) {
        painter.fillRect(QRect(box.left() + line * cell, box.top(), 1, side), grid);
        painter.fillRect(QRect(box.left(), box.top() + line * cell, side, 1), grid);
    }
    frame(painter, box, QColor(20, 20, 20));
    // The pointer's pixel: a white frame on its grid lines, a black one
    // inside it, visible on any colour.
    const QRect centre(box.topLeft() + QPoint(half * cell, half * cell), QSize(cell + 1, cell + 1));
    frame(painter, centre, Qt::white);
    // With cells of 3 pixels or fewer the black frame would hide the pixel's own colour
    // completely.
    if (cell > 3)
        frame(painter, centre.adjusted(1, 1, -1, -1), Qt::black);

    const QRect label(box.left(), box.bottom() + 1, side, bounds.height() - side);
    painter.fillRect(label, QColor(20, 20, 20, 230));
    // The font and pen set from here on stay on the painter after the call.
    QFont font = painter.font();
    font.setPixelSize(devicePixels(11, scale));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignCenter, text);
}

} // namespace tarvel
