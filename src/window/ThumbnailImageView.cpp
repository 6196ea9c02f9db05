/*
 * Keeps one image and paints it smoothly scaled over the view's bounds, or paints nothing while
 * the image is null.
 */
#include "window/ThumbnailImageView.h"

#include <QPainter>

namespace tarvel {

ThumbnailImageView::ThumbnailImageView(QWidget* parent)
    : LayerView(parent)
{
}

ThumbnailImageView::~ThumbnailImageView() = default;

void ThumbnailImageView::setImage(const QImage& image)
{
    m_image = image;
    setNeedsDisplay();
}

void ThumbnailImageView::drawRect(QPainter& painter, const QRectF&)
{
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The source rectangle is in image pixels, so the whole image is drawn whatever its device
    // pixel ratio.
    painter.drawImage(bounds(), m_image, QRectF(m_image.rect()));
}

} // namespace tarvel
