/*
 * Paints one of two vector images over the whole widget, chosen by whether the button is held
 * down, and takes its preferred size from the normal image alone.
 */
#include "controls/ImageButton.h"

#include <QPainter>

#include <cmath>

namespace tarvel {

ImageButton::ImageButton(const VectorImage& image, const VectorImage& pressedImage, QWidget* parent)
    : QAbstractButton(parent)
    , m_image(image)
    , m_pressedImage(pressedImage)
{
    setFocusPolicy(Qt::NoFocus);
}

ImageButton::~ImageButton() = default;

QSize ImageButton::sizeHint() const
{
    const QSizeF size = m_image.size();
    // Rounded up so that artwork of fractional size still fits: 20.5 by 16 points asks for 21 by
    // 16.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void ImageButton::paintEvent(QPaintEvent*)
{
    const VectorImage& image = isDown() ? m_pressedImage : m_image;
    if (image.isNull())
        return;
    const QSizeF buttonSize(size());
    const double ratio = devicePixelRatioF();
    // Renderings at the artwork's own size are kept by the image.
    const QImage picture
        = buttonSize == image.size() ? image.imageForRatio(ratio) : image.imageForSize(buttonSize, ratio);
    QPainter painter(this);
    painter.drawImage(QRectF(rect()), picture);
}

} // namespace tarvel
