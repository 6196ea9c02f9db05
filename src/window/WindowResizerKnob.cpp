/*
 * Draws the resize artwork and turns a left-button drag into delegate calls. A press stores the
 * start point, each move reports the whole distance from it, and the release reports once more
 * before the end call. m_dragging ties the three handlers together: moves and releases without an
 * accepted press are ignored and left to the parent.
 */
#include "window/WindowResizerKnob.h"

#include "style/DevicePixels.h"
#include "system/Cursors.h"
#include "window/WindowImages.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace tarvel {

WindowResizerKnob::WindowResizerKnob(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    _updateCursor();
}

WindowResizerKnob::~WindowResizerKnob() = default;

QSize WindowResizerKnob::sizeHint() const
{
    const QSizeF size = WindowImages::imageNamed("WindowResizer").size();
    // Rounded up so that artwork of fractional size is not cut off.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

QRectF WindowResizerKnob::imageRect() const
{
    const QSizeF size = WindowImages::imageNamed("WindowResizer").size();
    return QRectF(QPointF(width() - size.width(), height() - size.height()), size);
}

void WindowResizerKnob::_updateCursor()
{
    setCursor(Cursors::resizeNorthWestSouthEastCursor());
}

bool WindowResizerKnob::event(QEvent* event)
{
    // The cursor is made for the screen's scale factor, so it is made again
    // when the knob moves to another screen.
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Enter)
        _updateCursor();
    return QWidget::event(event);
}

void WindowResizerKnob::paintEvent(QPaintEvent*)
{
    const VectorImage image = WindowImages::imageNamed("WindowResizer");
    if (image.isNull())
        return;
    QPainter painter(this);
    const double ratio = DevicePixelRatio(painter);
    const QRectF target = imageRect();
    painter.drawImage(QPointF(AlignedToDevicePixels(target.x(), ratio), AlignedToDevicePixels(target.y(), ratio)),
        image.imageForRatio(ratio));
}

void WindowResizerKnob::mousePressEvent(QMouseEvent* event)
{
    // A press during a drag must not replace the start point.
    if (event->button() != Qt::LeftButton || m_dragging) {
        event->ignore();
        return;
    }
    event->accept();
    // Global, because the knob may itself move as the panel is resized; a local point would shift
    // with it.
    m_pressPoint = event->globalPosition();
    m_dragging = true;
    if (WindowResizerKnobDelegate* handler = delegate())
        handler->windowResizerKnobWillStartDrag(this);
}

void WindowResizerKnob::_report(const QMouseEvent* event)
{
    WindowResizerKnobDelegate* handler = delegate();
    if (!handler)
        return;
    // From a press at (500, 400) to (510.4, 425) the delegate gets 10 and -25.
    const QPointF point = event->globalPosition();
    // Screen coordinates grow upward.
    handler->windowResizerKnobDidDrag(this, std::round(point.x() - m_pressPoint.x()), std::round(m_pressPoint.y() - point.y()));
}

void WindowResizerKnob::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    event->accept();
    _report(event);
}

void WindowResizerKnob::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Cleared before the reports, so isDragging() is already false in the last movement and in the
    // end call.
    m_dragging = false;
    _report(event);
    // Fetched afresh, since the delegate is held weakly and may have gone during the report.
    if (WindowResizerKnobDelegate* handler = delegate())
        handler->windowResizerKnobWillEndDrag(this);
    _updateCursor();
}

} // namespace tarvel
