#include "controls/DarkTextShadowEffect.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace tarvel {

DarkTextShadowEffect::DarkTextShadowEffect(QObject* parent)
    : QGraphicsEffect(parent)
{
}

DarkTextShadowEffect::~DarkTextShadowEffect() = default;

void DarkTextShadowEffect::draw(QPainter* painter)
{
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull())
        return;
    const double ratio = source.devicePixelRatio() > 0 ? source.devicePixelRatio() : 1;

    QImage shadow = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tint(&shadow);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shadow.rect(), Qt::black);
    }
    shadow.setDevicePixelRatio(1);

    painter->save();
    painter->setWorldTransform(QTransform());
    // One point down in device pixels; the widget's own clip keeps it inside.
    const int drop = int(std::lround(ratio));
    painter->drawImage(offset + QPoint(0, drop), shadow);
    QPixmap content = source;
    content.setDevicePixelRatio(1);
    painter->drawPixmap(offset, content);
    painter->restore();
}

} // namespace tarvel
