#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace tarvel::test {

// The widget and its children drawn into a transparent image at the given
// number of device pixels per point.
inline QImage renderChrome(QWidget& widget, double devicePixelRatio = 1)
{
    QImage image((QSizeF(widget.size()) * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace tarvel::test
