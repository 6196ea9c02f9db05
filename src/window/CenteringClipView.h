#pragma once

#include "canvasview/RulerView.h"

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

namespace tarvel {


// The clip view of the canvas scroll view: it shows a part of its document
// view, keeps a document smaller than itself centred (so it cannot scroll
// that way) and moves the rulers with every scroll.
//
// Its bounds are the visible part of the document in the document's
// coordinates: their origin is the scroll position, negative along a
// direction in which the document is centred. Every proposed position
// passes through constrainBoundsRect(). Scrolling is immediate, never
// animated. A press in the margin around a centred document goes to the
// document view, with the drags and the release after it.
class CenteringClipView final : public QWidget {
    Q_OBJECT

public:
    explicit CenteringClipView(QWidget* parent = nullptr);
    ~CenteringClipView() override;

    QWidget* documentView() const { return m_documentView; }
    // The clip view takes the view; a document shown before is deleted once
    // control returns to the event loop. Null shows none.
    void setDocumentView(QWidget* view);

    // The document's frame in the bounds' coordinates: its size at (0, 0);
    // the zero rectangle without a document.
    QRectF documentRect() const;
    QRectF bounds() const { return QRectF(m_boundsOrigin, QSizeF(size())); }
    QPointF boundsOrigin() const { return m_boundsOrigin; }

    // The rectangle with its origin moved to the nearest allowed scroll
    // position; the size is kept.
    QRectF constrainBoundsRect(const QRectF& rect) const;
    // Scrolls to the allowed position nearest the point and sets the rulers'
    // offsets to minus that position.
    void scrollToPoint(const QPointF& point);

    // The widget a press at the point (in this view's coordinates) goes to:
    // a subview under it, else the document view (or this view without one).
    QWidget* hitTest(const QPointF& point) const;

    // Clear at creation; painted under and around the document.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    bool isOpaque() const { return testAttribute(Qt::WA_OpaquePaintEvent); }
    void setOpaque(bool opaque) { setAttribute(Qt::WA_OpaquePaintEvent, opaque); }

    // Held weakly. A ruler given is moved to the current position at once.
    RulerView* horizontalRulerView() const { return m_horizontalRulerView; }
    void setHorizontalRulerView(RulerView* ruler);
    RulerView* verticalRulerView() const { return m_verticalRulerView; }
    void setVerticalRulerView(RulerView* ruler);

signals:
    void boundsOriginChanged(QPointF origin);
    void documentSizeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF _centeredPointForPoint(const QPointF& point) const;
    void _placeDocument();
    void _updateRulers();
    bool _forwardToDocument(QMouseEvent* event);

    QPointer<QWidget> m_documentView;
    QPointF m_boundsOrigin;
    QColor m_backgroundColor = Qt::transparent;
    QPointer<RulerView> m_horizontalRulerView;
    QPointer<RulerView> m_verticalRulerView;
    bool m_forwardingGesture = false;
};

} // namespace tarvel
