#include "style/DarkStyle.h"

#include "style/DevicePixels.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace tarvel {

QColor ColorWithRGB(quint32 rgb, double alpha)
{
    QColor color = QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

QColor WhiteColor(double white, double alpha)
{
    const float level = float(std::clamp(white, 0.0, 1.0));
    return QColor::fromRgbF(level, level, level, float(std::clamp(alpha, 0.0, 1.0)));
}

QColor DarkBackgroundColor()
{
    return QColor::fromRgbF(0.1f, 0.1f, 0.1f, 1.0f);
}

void DrawWithDarkTextStyle(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& step)
{
    if (!step || area.isEmpty())
        return;
    const double ratio = DevicePixelRatio(painter);
    const QTransform toDevice = painter.deviceTransform();
    // The shadow lies one point below in device space, whatever the painter's
    // transform, so the layer reaches that far further down.
    const QRect deviceArea = toDevice.mapRect(area).toAlignedRect().adjusted(0, 0, 0, int(std::ceil(ratio)));
    if (deviceArea.isEmpty())
        return;

    QImage content(deviceArea.size(), QImage::Format_ARGB32_Premultiplied);
    content.fill(Qt::transparent);
    {
        QPainter layer(&content);
        layer.setRenderHints(painter.renderHints());
        QFont font = painter.font();
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoSubpixelAntialias));
        layer.setFont(font);
        layer.setPen(painter.pen());
        layer.setBrush(painter.brush());
        layer.setTransform(toDevice * QTransform::fromTranslate(-deviceArea.x(), -deviceArea.y()));
        step(layer);
    }

    QImage shadow = content;
    {
        QPainter tint(&shadow);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shadow.rect(), Qt::black);
    }

    content.setDevicePixelRatio(ratio);
    shadow.setDevicePixelRatio(ratio);
    painter.save();
    painter.resetTransform();
    // What remains of the device transform holds the widget's place in its
    // window (and the scale), so the layer goes back through it.
    const QPointF origin = painter.deviceTransform().inverted().map(QPointF(deviceArea.topLeft()));
    painter.drawImage(origin + QPointF(0, 1), shadow);
    painter.drawImage(origin, content);
    painter.restore();
}

} // namespace tarvel
