/*
 * Paints one stored pixmap stretched over the whole widget, and nothing while it is null; setting
 * a picture schedules the repaint.
 */
#include "window/CanvasWindowBackdropView.h"

#include <QPainter>

namespace tarvel {

CanvasWindowBackdropView::CanvasWindowBackdropView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

CanvasWindowBackdropView::~CanvasWindowBackdropView() = default;

void CanvasWindowBackdropView::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void CanvasWindowBackdropView::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    // The source is the entire pixmap, so its size need not match the widget's.
    painter.drawPixmap(QRectF(rect()), m_picture, QRectF(m_picture.rect()));
}

} // namespace tarvel
