#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

namespace tarvel {

// The magnifier beside the pointer: the pixels around the one under the
// pointer, each drawn as a square of whole device pixels with a one-pixel
// grid between them, the pointer's pixel outlined, and the pointer's
// coordinates below, so that a selection can start and end on an exact
// pixel. Everything here is in the picture's device pixels.
class Loupe final {
public:
    Loupe() = delete;

    // Pixels shown across and down; odd, so that one is in the middle.
    static constexpr int PixelsAcross = 15;

    // Where the loupe and its text go for a pointer over that pixel of a
    // picture of that size: towards the corner of the pointer asked for, or
    // on the other side where the picture's edge leaves no room, always
    // inside the picture.
    static QRect rect(QPoint pixel, QSize pictureSize, qreal scale, Qt::Corner corner = Qt::BottomRightCorner);

    static void paint(QPainter& painter, const QImage& picture, QPoint pixel, const QString& text, qreal scale,
        Qt::Corner corner = Qt::BottomRightCorner);

private:
    static int cellSize(qreal scale);
    static int textHeight(qreal scale);
};

} // namespace tarvel
