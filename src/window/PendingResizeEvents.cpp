/*
 * Walks down the widget tree and delivers each outstanding resize event at once, without waiting
 * for the widgets to show.
 */
#include "window/PendingResizeEvents.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QWidget>

namespace tarvel {

void PendingResizeEvents::send(QWidget* widget)
{
    if (!widget)
        return;
    if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
        // Cleared first, so the same resize is not delivered again on showing.
        widget->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent event(widget->size(), QSize());
        QCoreApplication::sendEvent(widget, &event);
    }
    const auto children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (!child->isWindow())
            send(child);
    }
}

} // namespace tarvel
