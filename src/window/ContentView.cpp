#include "window/ContentView.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvel {

ContentView::ContentView(QWidget* parent)
    : LayerView(parent)
{
}

ContentView::ContentView(const QRectF& frame, QWidget* parent)
    : LayerView(frame, parent)
{
}

ContentView::~ContentView() = default;

void ContentView::setCornerRadius(double radius)
{
    if (!std::isfinite(radius))
        radius = 0;
    radius = std::max(0.0, radius);
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    _updateMask();
    update();
}

QPainterPath ContentView::outline() const
{
    // The frame's rectangle in widget coordinates; the widget may reach a
    // fraction of a point beyond it.
    const QPointF topLeft = convertToWidget(QPointF(0, isFlipped() ? 0 : bounds().height()));
    const QRectF area(topLeft, bounds().size());
    QPainterPath path;
    const double radius = std::min({ m_cornerRadius, area.width() / 2, area.height() / 2 });
    if (radius > 0)
        path.addRoundedRect(area, radius, radius);
    else
        path.addRect(area);
    return path;
}

void ContentView::_updateMask()
{
    if (m_cornerRadius <= 0) {
        clearMask();
        return;
    }
    // Subviews are kept inside every pixel the rounded shape touches; the
    // view's own antialiased background gives the corners their soft edge.
    QImage shape(size(), QImage::Format_ARGB32_Premultiplied);
    if (shape.isNull())
        return;
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(outline(), Qt::black);
    }
    // One span per row; rows alike are joined into one rectangle.
    std::vector<QRect> rects;
    QRect previous;
    for (int y = 0; y < shape.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        int left = 0;
        while (left < shape.width() && qAlpha(row[left]) == 0)
            ++left;
        int right = shape.width();
        while (right > left && qAlpha(row[right - 1]) == 0)
            --right;
        if (right <= left)
            continue;
        if (!rects.empty() && previous.left() == left && previous.right() == right - 1 && previous.bottom() == y - 1) {
            rects.back().setBottom(y);
            previous = rects.back();
            continue;
        }
        rects.emplace_back(left, y, right - left, 1);
        previous = rects.back();
    }
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    setMask(region);
}

void ContentView::setBackgroundColor(const QColor& color)
{
    if (color == m_fillColor)
        return;
    m_fillColor = color;
    update();
}

void ContentView::paintEvent(QPaintEvent*)
{
    const QColor color = m_fillColor;
    if (color.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, m_cornerRadius > 0);
    painter.fillPath(outline(), color);
}

void ContentView::resizeEvent(QResizeEvent* event)
{
    LayerView::resizeEvent(event);
    _updateMask();
}

void ContentView::mousePressEvent(QMouseEvent* event)
{
    // Taken, so that the release comes back here.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void ContentView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (ContentViewDelegate* handler = delegate())
        handler->contentViewClickedWithEvent(this, event);
}

} // namespace tarvel
