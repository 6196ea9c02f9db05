/*
 * Paints the widget's rendered pixmap twice: first as a black silhouette one point lower, then
 * unchanged on top of it.
 */
#include "controls/DarkTextShadowEffect.h"

#include <QPainter>
#include <QPixmap>

namespace tarvel {

DarkTextShadowEffect::DarkTextShadowEffect(QObject* parent)
    : QGraphicsEffect(parent)
{
}

DarkTextShadowEffect::~DarkTextShadowEffect() = default;

void DarkTextShadowEffect::draw(QPainter* painter)
{
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull())
        return;

    QImage shadow = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tint(&shadow);
        // SourceIn keeps the alpha already in the image and replaces only its colour, so the
        // smooth edges of glyphs stay smooth in the shadow.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shadow.rect(), Qt::black);
    }
    shadow.setDevicePixelRatio(source.devicePixelRatio());

    // One point down; the widget's own clip keeps the shadow inside it.
    painter->drawImage(QPointF(offset) + QPointF(0, 1), shadow);
    painter->drawPixmap(offset, source);
}

} // namespace tarvel
