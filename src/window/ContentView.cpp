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
    : RoundedPanelView(parent)
{
}

ContentView::ContentView(const QRectF& frame, QWidget* parent)
    : RoundedPanelView(frame, parent)
{
}

ContentView::~ContentView() = default;

void ContentView::cornerRadiusDidChange()
{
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
    const double radius = std::min({ cornerRadius(), area.width() / 2, area.height() / 2 });
    if (radius > 0)
        path.addRoundedRect(area, radius, radius);
    else
        path.addRect(area);
    return path;
}

void ContentView::_updateMask()
{
    if (cornerRadius() <= 0) {
        clearMask();
        return;
    }
    // Subviews are kept inside every pixel the rounded shape touches; the
    // view's own antialiased background gives the corners their soft edge.
    // Only the rows of the corners differ from a full row, so only those
    // two bands are drawn to find their spans.
    const int width = this->width();
    const int height = this->height();
    if (width <= 0 || height <= 0)
        return;
    const int band = std::min(height, int(std::ceil(cornerRadius())) + 2);
    std::vector<QRect> rects;
    const auto addSpans = [&](int top, int rows) {
        QImage shape(width, rows, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter painter(&shape);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(0, -top);
            painter.fillPath(outline(), Qt::black);
        }
        for (int y = 0; y < rows; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
            int left = 0;
            while (left < width && qAlpha(row[left]) == 0)
                ++left;
            int right = width;
            while (right > left && qAlpha(row[right - 1]) == 0)
                --right;
            if (right <= left)
                continue;
            // Rows alike are joined into one rectangle.
            if (!rects.empty() && rects.back().left() == left && rects.back().right() == right - 1
                && rects.back().bottom() == top + y - 1) {
                rects.back().setBottom(top + y);
                continue;
            }
            rects.emplace_back(left, top + y, right - left, 1);
        }
    };
    addSpans(0, band);
    const int bottomBand = std::max(band, height - band);
    if (bottomBand > band)
        rects.emplace_back(0, band, width, bottomBand - band);
    addSpans(bottomBand, height - bottomBand);
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    setMask(region);
}

void ContentView::paintEvent(QPaintEvent*)
{
    const QColor color = backgroundColor();
    if (color.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, cornerRadius() > 0);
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
