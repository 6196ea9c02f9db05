#include "window/ScrollView.h"

#include "style/DarkStyle.h"
#include "controls/BlackScroller.h"
#include "controls/BlackSquare.h"
#include "platform/IntegerGeometry.h"
#include "window/CenteringClipView.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace tarvel {

ScrollView::ScrollView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);

    m_horizontalScroller = new BlackScroller(Qt::Horizontal);
    m_verticalScroller = new BlackScroller(Qt::Vertical);
    // The scroll area takes ownership of the scroll bars, as it does of the viewport and the
    // corner widget.
    setHorizontalScrollBar(m_horizontalScroller);
    setVerticalScrollBar(m_verticalScroller);

    m_clipView = new CenteringClipView;
    setViewport(m_clipView);
    // The clip view paints its own background; the scroll area's filling
    // of the viewport would only paint it twice.
    m_clipView->setAutoFillBackground(false);
    m_clipView->setBackgroundColor(DarkBackgroundColor());
    connect(m_clipView, &CenteringClipView::documentSizeChanged, this, &ScrollView::tile);
    connect(m_clipView, &CenteringClipView::boundsOriginChanged, this, &ScrollView::_reflectScrolledClipView);

    QPalette colors = palette();
    colors.setColor(QPalette::Window, DarkBackgroundColor());
    setPalette(colors);
    tile();
}

ScrollView::~ScrollView() = default;

QWidget* ScrollView::documentView() const
{
    return m_clipView->documentView();
}

void ScrollView::setDocumentView(QWidget* view)
{
    m_clipView->setDocumentView(view);
    tile();
}

QSize ScrollView::contentSize() const
{
    return m_clipView->size();
}

QRectF ScrollView::documentVisibleRect() const
{
    return m_clipView->bounds().intersected(m_clipView->documentRect());
}

void ScrollView::setBackgroundColor(const QColor& color)
{
    // The clip view paints the viewport; the palette covers what the scroll area itself fills
    // around it.
    m_clipView->setBackgroundColor(color);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, color);
    setPalette(colors);
}

QSize ScrollView::viewportSizeHint() const
{
    if (QWidget* document = documentView())
        return document->size();
    return QAbstractScrollArea::viewportSizeHint();
}

void ScrollView::tile()
{
    // Setting a range can change a scroll bar's value, which calls scrollContentsBy(). While the
    // flag is set, that call and nested calls of tile() do nothing, so the clip view is not
    // scrolled with only one range updated.
    if (m_tiling)
        return;
    m_tiling = true;
    if (!m_bottomRight) {
        auto* square = new BlackSquare;
        square->resize(cornerSize + 1, cornerSize + 1);
        setCornerWidget(square);
        m_bottomRight = square;
    }

    const QSizeF document = m_clipView->documentRect().size();
    const QSize visible = m_clipView->size();
    // A document 1000 wide in an 800 wide viewport gives a range of 0 to 200; one that fits gives
    // 0, leaving nothing to scroll.
    const int horizontalRange = std::max(0, IntegerGeometry::ceilInt(document.width() - visible.width()));
    const int verticalRange = std::max(0, IntegerGeometry::ceilInt(document.height() - visible.height()));
    m_horizontalScroller->setRange(0, horizontalRange);
    m_horizontalScroller->setPageStep(std::max(1, visible.width()));
    m_horizontalScroller->setSingleStep(lineScroll);
    m_verticalScroller->setRange(0, verticalRange);
    m_verticalScroller->setPageStep(std::max(1, visible.height()));
    m_verticalScroller->setSingleStep(lineScroll);
    // A shrunken range may have pulled the values back, so the clip view is moved to match them.
    m_clipView->scrollToPoint(QPointF(m_horizontalScroller->value(), m_verticalScroller->value()));
    m_tiling = false;
}

void ScrollView::_reflectScrolledClipView()
{
    // The scroll bars show where the clip view is, without scrolling it again.
    const QPointF origin = m_clipView->boundsOrigin();
    // With signals blocked, setValue() still updates the scroll bar but does not lead to
    // scrollContentsBy(), which would push the rounded position back into the clip view. A
    // negative origin is shown as 0.
    const QSignalBlocker blockHorizontal(m_horizontalScroller);
    const QSignalBlocker blockVertical(m_verticalScroller);
    m_horizontalScroller->setValue(std::max(0, IntegerGeometry::roundedInt(origin.x())));
    m_verticalScroller->setValue(std::max(0, IntegerGeometry::roundedInt(origin.y())));
}

void ScrollView::scrollContentsBy(int, int)
{
    if (m_tiling)
        return;
    // The deltas are ignored in favour of the absolute values, so rounding errors cannot add up.
    m_clipView->scrollToPoint(QPointF(m_horizontalScroller->value(), m_verticalScroller->value()));
}

bool ScrollView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        tile();
        // Returning false lets the event go on to the viewport's own handlers. The base class
        // would instead send it to the scroll area's handlers.
        return false;
    case QEvent::Paint:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::ContextMenu:
        // The clip view handles these itself.
        return false;
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

void ScrollView::keyPressEvent(QKeyEvent* event)
{
    // The base class would scroll on the arrow keys; an ignored event goes on to the parent
    // widget.
    event->ignore();
}

} // namespace tarvel
