/*
 * Paints the shadow artwork over the whole widget, rendering it for the current size and device
 * pixel ratio on each paint, and paints nothing when the image is missing or the widget is empty.
 */
#include "window/BottomShadowView.h"

#include "style/DevicePixels.h"
#include "window/WindowImages.h"

#include <QPainter>

namespace tarvel {

BottomShadowView::BottomShadowView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Leaves the background unfilled, so what lies beneath shows through the shadow.
    setAttribute(Qt::WA_TranslucentBackground);
}

BottomShadowView::~BottomShadowView() = default;

void BottomShadowView::paintEvent(QPaintEvent*)
{
    const VectorImage image = WindowImages::imageNamed("BottomShadow");
    if (image.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    const double ratio = DevicePixelRatio(painter);
    // Drawn afresh at the view's size, so the stretch stays sharp.
    painter.drawImage(QPointF(0, 0), image.imageForSize(QSizeF(size()), ratio));
}

} // namespace tarvel
