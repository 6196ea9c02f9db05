#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QWidget>

namespace tarvel::test {

// The widget and its children drawn into a transparent image at the given
// number of device pixels per point.
inline QImage renderWidget(QWidget& widget, double devicePixelRatio = 1)
{
    QImage image(widget.size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Keeps a picture for a person to look at when TARVEL_SCREENSHOT_DIR names
// a folder; tests never depend on it.
inline void keepScreenshot(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    image.save(folder + "/" + name + ".png");
}

// The colour of one device pixel, unpremultiplied.
inline QColor pixelAt(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

} // namespace tarvel::test
