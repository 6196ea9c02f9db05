/*
 * Paints a vertical gradient and moves its window when the background is dragged with the left
 * button. A press first offers the move to the windowing system; only when that is declined is an
 * offset stored, which later moves apply and the release clears.
 */
#include "app/AboutWindowContentView.h"

#include "style/DarkStyle.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace tarvel {

AboutWindowContentView::AboutWindowContentView(QWidget* parent)
    : QWidget(parent)
{
}

QColor AboutWindowContentView::bottomColor()
{
    return ColorWithRGB(0xE0E0E0, 1);
}

QColor AboutWindowContentView::topColor()
{
    return QColor(Qt::white);
}

void AboutWindowContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The line runs from y = height() up to y = 0, so position 0 is the bottom edge and position 1
    // the top.
    QLinearGradient gradient(QPointF(0, height()), QPointF(0, 0));
    gradient.setColorAt(0, bottomColor());
    gradient.setColorAt(1, topColor());
    painter.fillRect(rect(), gradient);
}

void AboutWindowContentView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    QWindow* handle = window()->windowHandle();
    if (handle && handle->startSystemMove())
        return;
    // A press at (130, 90) on a window at (100, 50) stores (30, 40); a move to (150, 95) then puts
    // the window at (120, 55).
    m_dragOffset = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void AboutWindowContentView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragOffset) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    window()->move(event->globalPosition().toPoint() - *m_dragOffset);
}

void AboutWindowContentView::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragOffset.reset();
    QWidget::mouseReleaseEvent(event);
}

} // namespace tarvel
