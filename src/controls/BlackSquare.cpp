/*
 * Paints an opaque tile in one of two looks, chosen at each paint from the type of the parent
 * widget. Inside a scroll area it is a radial glow with lines on the right and bottom edges;
 * elsewhere it is a vertical gradient with a full frame.
 */
#include "controls/BlackSquare.h"

#include "style/DarkStyle.h"
#include "style/DevicePixels.h"
#include "controls/DarkControlDrawing.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace tarvel {

BlackSquare::BlackSquare(QWidget* parent)
    : QWidget(parent)
{
    // Holds because paintEvent first fills the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

BlackSquare::~BlackSquare() = default;

bool BlackSquare::isInsideScrollView() const
{
    // Only the direct parent counts: a child of the scroll area's viewport gets the framed look.
    return qobject_cast<const QAbstractScrollArea*>(parentWidget()) != nullptr;
}

void BlackSquare::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds(rect());
    const double width = bounds.width();
    const double height = bounds.height();
    const double hairline = HairlineWidth(painter);
    const QColor line = ColorWithRGB(0x000000, 0.5);

    painter.fillRect(bounds, DarkBackgroundColor());
    if (isInsideScrollView()) {
        // Painting runs y down: the lit corner is the top-left one.
        QRadialGradient glow(QPointF(0, 0), std::max(width, height));
        glow.setColorAt(0, WhiteColor(0.12));
        glow.setColorAt(1, DarkBackgroundColor());
        glow.setSpread(QGradient::PadSpread);
        painter.fillRect(bounds, glow);
        // A single dot, as the left and top edges have no line here.
        painter.fillRect(QRectF(0, 0, hairline, hairline), line);
        painter.fillRect(QRectF(width - hairline, 0, hairline, height), line);
        // Stops short of the right line: the colour is half transparent and would darken where
        // laid twice. The frame below avoids its corners likewise.
        painter.fillRect(QRectF(0, height - hairline, width - hairline, hairline), line);
        return;
    }
    // At -90 degrees, unflipped, the gradient runs down from the lighter colour.
    FillWithGradient(painter, bounds, WhiteColor(0.12), DarkBackgroundColor(), -90, false);
    painter.fillRect(QRectF(0, 0, width, hairline), line);
    painter.fillRect(QRectF(0, height - hairline, width, hairline), line);
    painter.fillRect(QRectF(0, hairline, hairline, height - 2 * hairline), line);
    painter.fillRect(QRectF(width - hairline, hairline, hairline, height - 2 * hairline), line);
}

} // namespace tarvel
