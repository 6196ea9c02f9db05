#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cmath>
#include <cstdlib>

namespace tarvel::test {

// The widget drawn into a transparent image at the given number of device
// pixels per point, graphics effects included.
inline QImage renderControl(QWidget& widget, double devicePixelRatio = 1)
{
    QImage image((QSizeF(widget.size()) * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline bool isNear(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// Whether the image has the other image's pixels at the offset (device
// pixels), exactly.
inline bool containsImageAt(const QImage& image, const QImage& part, QPoint offset)
{
    const QImage a = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = part.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            if (a.pixel(offset.x() + x, offset.y() + y) != b.pixel(x, y))
                return false;
        }
    }
    return true;
}

} // namespace tarvel::test
