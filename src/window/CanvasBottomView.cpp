/*
 * Arranges the lower part of the canvas window: rulers along the top and left, the scroll view
 * inside them, the library strip below, and the shadow and resizer knob on top. The constructor
 * adopts the views it is given, and each layout pass derives their frames from canvasAreaRect(),
 * which is what the library strip leaves free. Any of the views may be null and is then skipped.
 * The class itself paints only the corner between the rulers, over its background.
 */
#include "window/CanvasBottomView.h"

#include "style/DarkStyle.h"
#include "canvasview/RulerView.h"
#include "window/BottomShadowView.h"
#include "window/LibraryCollectionView.h"
#include "window/ScrollView.h"
#include "window/WindowResizerKnob.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarvel {

namespace {

constexpr int shadowHeight = 6;

// Rounds position and size separately to whole points, halves away from zero, so 250.5 becomes
// 251.
QRect wholePoints(const QRectF& rect)
{
    return QRect(int(std::round(rect.x())), int(std::round(rect.y())), int(std::round(rect.width())),
        int(std::round(rect.height())));
}

} // namespace

CanvasBottomView::CanvasBottomView(ScrollView* canvasScrollView, RulerView* horizontalRuler, RulerView* verticalRuler,
    LibraryCollectionView* libraryCollectionView, BottomShadowView* bottomShadow, WindowResizerKnob* resizerKnob,
    QWidget* parent)
    : LayerView(parent)
    , m_canvasScrollView(canvasScrollView)
    , m_horizontalRuler(horizontalRuler)
    , m_verticalRuler(verticalRuler)
    , m_libraryCollectionView(libraryCollectionView)
    , m_bottomShadow(bottomShadow)
    , m_resizerKnob(resizerKnob)
{
    setFocusPolicy(Qt::NoFocus);
    setBackgroundColor(DarkBackgroundColor());
    // Back to front: the shadow lies on the strip, the knob on everything.
    for (QWidget* view : std::initializer_list<QWidget*> { canvasScrollView, horizontalRuler, verticalRuler,
             libraryCollectionView, bottomShadow, resizerKnob }) {
        // Qt puts a newly parented widget above its siblings, so the list's order becomes the
        // stacking order.
        if (view)
            view->setParent(this);
    }
}

CanvasBottomView::~CanvasBottomView() = default;

double CanvasBottomView::_libraryHeight() const
{
    if (!m_libraryCollectionView)
        return 0;
    // The strip takes at most half the height: with a preferred height of 300 it gets 250 in a
    // view 500 high, and the full 300 in one 800 high.
    return std::min<double>(m_libraryCollectionView->preferredHeight(), std::max(0.0, height() * 0.5));
}

QRectF CanvasBottomView::canvasAreaRect() const
{
    return QRectF(0, 0, width(), std::max(0.0, height() - _libraryHeight()));
}

void CanvasBottomView::layoutSubviews()
{
    LayerView::layoutSubviews();
    const QRectF area = canvasAreaRect();
    const double ruler = rulerThickness;
    // Both rulers start one thickness in from the corner, which leaves the square that drawRect()
    // fills. The max() calls keep sizes from going negative in a tiny view.
    if (m_horizontalRuler)
        m_horizontalRuler->setGeometry(wholePoints(QRectF(area.x() + ruler, area.y(), std::max(0.0, area.width() - ruler), ruler)));
    if (m_verticalRuler)
        m_verticalRuler->setGeometry(wholePoints(QRectF(area.x(), area.y() + ruler, ruler, std::max(0.0, area.height() - ruler))));
    if (m_canvasScrollView)
        m_canvasScrollView->setGeometry(wholePoints(QRectF(area.x() + ruler, area.y() + ruler,
            std::max(0.0, area.width() - ruler), std::max(0.0, area.height() - ruler))));
    if (m_libraryCollectionView)
        m_libraryCollectionView->setGeometry(wholePoints(QRectF(0, area.bottom(), width(), height() - area.bottom())));
    // Overlaps the top 6 points of the library strip instead of taking space from it.
    if (m_bottomShadow)
        m_bottomShadow->setGeometry(wholePoints(QRectF(0, area.bottom(), width(), shadowHeight)));
    if (m_resizerKnob) {
        const QSize size = m_resizerKnob->sizeHint();
        m_resizerKnob->setGeometry(width() - size.width(), height() - size.height(), size.width(), size.height());
        // Raised on every layout, so the knob returns to the top even if a sibling was raised
        // since.
        m_resizerKnob->raise();
    }
}

void CanvasBottomView::drawRect(QPainter& painter, const QRectF& dirtyRect)
{
    LayerView::drawRect(painter, dirtyRect);
    // The square where the two rulers meet.
    const QRectF corner(0, 0, rulerThickness, rulerThickness);
    if (!corner.intersects(dirtyRect))
        return;
    painter.fillRect(corner, QColor::fromRgbF(0.16f, 0.16f, 0.16f));
    // Half-opaque black along the square's bottom and right edges, inside it, darkens the 0.16
    // grey to about 0.08.
    painter.fillRect(QRectF(0, rulerThickness - 1, rulerThickness, 1), QColor::fromRgbF(0, 0, 0, 0.5f));
    painter.fillRect(QRectF(rulerThickness - 1, 0, 1, rulerThickness), QColor::fromRgbF(0, 0, 0, 0.5f));
}

} // namespace tarvel
