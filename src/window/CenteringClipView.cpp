/*
 * Shows a document widget through a clipping view and turns one scroll position into the
 * document's place and the rulers' offsets. A new position goes through scrollToPoint, which
 * constrains it, moves the document, updates the rulers and then reports a change. Resizing the
 * document or the view runs the same path with the current position, which may no longer be
 * allowed. Mouse gestures that begin beside the document are sent on to it.
 */
#include "window/CenteringClipView.h"

#include "canvasview/RulerView.h"
#include "platform/IntegerGeometry.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarvel {

CenteringClipView::CenteringClipView(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(false);
}

CenteringClipView::~CenteringClipView() = default;

void CenteringClipView::setDocumentView(QWidget* view)
{
    if (view == m_documentView)
        return;
    if (QWidget* old = m_documentView) {
        // The view owns its document: the old one is hidden now and deleted from the event loop,
        // so callers must not use it after setting another.
        old->removeEventFilter(this);
        old->hide();
        old->deleteLater();
    }
    m_documentView = view;
    // The rest of a gesture begun on the old document must not reach the new one.
    m_forwardingGesture = false;
    if (view) {
        view->setParent(this);
        view->installEventFilter(this);
        view->show();
    }
    scrollToPoint(m_boundsOrigin);
    _placeDocument();
    emit documentSizeChanged();
}

QRectF CenteringClipView::documentRect() const
{
    if (!m_documentView)
        return QRectF();
    return QRectF(QPointF(0, 0), QSizeF(m_documentView->size()));
}

QPointF CenteringClipView::_centeredPointForPoint(const QPointF& point) const
{
    const QRectF document = documentRect();
    const QSizeF visible(size());
    // Positive differences are the scroll range, negative ones the free space. In a view 600 wide,
    // a document of 1000 gives 400 and x stays within 0 to 400; a document of 300 gives -300, so x
    // is -150 and the document stands 150 from the left edge.
    const double dx = document.width() - visible.width();
    const double dy = document.height() - visible.height();
    // A document narrower than the view is centred; else the position stays
    // within the document.
    const double x = visible.width() > document.width() ? std::round(dx * 0.5)
                                                        : std::round(std::max(0.0, std::min(point.x(), dx)));
    const double y = visible.height() > document.height() ? std::round(dy * 0.5)
                                                          : std::round(std::max(0.0, std::min(point.y(), dy)));
    return QPointF(document.x() + x, document.y() + y);
}

QRectF CenteringClipView::constrainBoundsRect(const QRectF& rect) const
{
    return QRectF(_centeredPointForPoint(rect.topLeft()), rect.size());
}

void CenteringClipView::scrollToPoint(const QPointF& point)
{
    const QPointF origin = _centeredPointForPoint(point);
    const bool moved = origin != m_boundsOrigin;
    m_boundsOrigin = origin;
    _placeDocument();
    _updateRulers();
    // Sent last and with the constrained point, so that listeners find the document and the rulers
    // already in place.
    if (moved)
        emit boundsOriginChanged(origin);
}

void CenteringClipView::_placeDocument()
{
    if (!m_documentView)
        return;
    const QPoint position = IntegerGeometry::roundedPoint(-m_boundsOrigin);
    if (m_documentView->pos() != position)
        m_documentView->move(position);
}

void CenteringClipView::_updateRulers()
{
    if (m_horizontalRulerView)
        m_horizontalRulerView->setOffset(-m_boundsOrigin.x());
    if (m_verticalRulerView)
        m_verticalRulerView->setOffset(-m_boundsOrigin.y());
}

void CenteringClipView::setHorizontalRulerView(RulerView* ruler)
{
    m_horizontalRulerView = ruler;
    _updateRulers();
}

void CenteringClipView::setVerticalRulerView(RulerView* ruler)
{
    m_verticalRulerView = ruler;
    _updateRulers();
}

QWidget* CenteringClipView::hitTest(const QPointF& point) const
{
    if (QWidget* child = childAt(point.toPoint()))
        return child;
    // A point beside a small document still counts as the document, in line with the forwarding of
    // mouse events below.
    if (m_documentView)
        return m_documentView;
    return const_cast<CenteringClipView*>(this);
}

void CenteringClipView::setBackgroundColor(const QColor& color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    update();
}

bool CenteringClipView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_documentView && event->type() == QEvent::Resize) {
        // A zoom changes the document's size: the scroll view learns the new
        // range first, then the position is kept allowed.
        emit documentSizeChanged();
        // The document already has its new size when its resize event arrives, so the position is
        // constrained to the new range.
        scrollToPoint(m_boundsOrigin);
    }
    return QWidget::eventFilter(watched, event);
}

void CenteringClipView::paintEvent(QPaintEvent* event)
{
    if (m_backgroundColor.alpha() == 0)
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), m_backgroundColor);
}

void CenteringClipView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A larger view can leave the old position out of range: with a document of 1000 at position
    // 400, growing from 600 to 800 cuts the range to 200 and moves the position there.
    scrollToPoint(m_boundsOrigin);
}

bool CenteringClipView::_forwardToDocument(QMouseEvent* event)
{
    QWidget* document = m_documentView;
    if (!document)
        return false;
    const QPointF local = document->mapFrom(this, event->position());
    // Only the local position is new, and it may be negative or beyond the document's size. Scene
    // and global positions, buttons and device stay those of the original event.
    QMouseEvent forwarded(event->type(), local, event->scenePosition(), event->globalPosition(), event->button(),
        event->buttons(), event->modifiers(), event->pointingDevice());
    forwarded.setTimestamp(event->timestamp());
    QCoreApplication::sendEvent(document, &forwarded);
    // True says that the document was sent the event, not that it accepted it.
    return true;
}

void CenteringClipView::mousePressEvent(QMouseEvent* event)
{
    // Presses a subview passed on are not sent back to it.
    if (childAt(event->position().toPoint()) || !_forwardToDocument(event)) {
        event->ignore();
        return;
    }
    // Set only once a press was forwarded, so the moves and the release of a press that began on a
    // subview are not sent to the document.
    m_forwardingGesture = true;
    event->accept();
}

void CenteringClipView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press of a double click as this event instead of a press, so it has to
    // start a gesture too.
    if (childAt(event->position().toPoint()) || !_forwardToDocument(event)) {
        event->ignore();
        return;
    }
    m_forwardingGesture = true;
    event->accept();
}

void CenteringClipView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_forwardingGesture || !_forwardToDocument(event)) {
        event->ignore();
        return;
    }
    event->accept();
}

void CenteringClipView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_forwardingGesture) {
        event->ignore();
        return;
    }
    // buttons() no longer holds the released button, so with two held the gesture lasts until the
    // second goes up. This last release is still forwarded below.
    if (event->buttons() == Qt::NoButton)
        m_forwardingGesture = false;
    _forwardToDocument(event);
    event->accept();
}

} // namespace tarvel
