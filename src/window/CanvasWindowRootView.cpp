/*
 * Keeps a set of registered child views at the full size of their parent: registering a view,
 * resizing the widget and a layout pass all end in the same fill step.
 */
#include "window/CanvasWindowRootView.h"

namespace tarvel {

CanvasWindowRootView::CanvasWindowRootView(QWidget* parent)
    : LayerView(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

CanvasWindowRootView::~CanvasWindowRootView() = default;

void CanvasWindowRootView::addFillingSubview(QWidget* view)
{
    if (!view)
        return;
    if (view->parentWidget() != this)
        view->setParent(this);
    m_fillingSubviews.emplace_back(view);
    _fill();
}

void CanvasWindowRootView::resizeEvent(QResizeEvent* event)
{
    LayerView::resizeEvent(event);
    _fill();
}

void CanvasWindowRootView::layoutSubviews()
{
    LayerView::layoutSubviews();
    _fill();
}

void CanvasWindowRootView::_fill()
{
    for (const QPointer<QWidget>& view : m_fillingSubviews) {
        // The list holds guarded pointers, so a view deleted elsewhere reads as null and is
        // skipped; its entry stays in the list.
        if (!view)
            continue;
        if (auto* layerView = qobject_cast<LayerView*>(view.data()))
            layerView->setFrame(QRectF(QPointF(), QSizeF(size())));
        else
            view->setGeometry(rect());
    }
}

} // namespace tarvel
