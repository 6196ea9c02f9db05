#pragma once

#include "canvasview/LayerView.h"

#include <QColor>

namespace tarvel {

// The base of the overlay panel's views (the panel and the shadow under
// it): a layer view that fills a rounded rectangle of its bounds with a
// background colour of its own, the base's fill being square.
class RoundedPanelView : public LayerView {
    Q_OBJECT

public:
    using LayerView::LayerView;

    // Clear at creation.
    QColor backgroundColor() const { return m_fillColor; }
    void setBackgroundColor(const QColor& color);

    // 0 at creation; a negative or non-finite radius counts as 0.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);

protected:
    // The radius changed.
    virtual void cornerRadiusDidChange() { }

private:
    QColor m_fillColor = Qt::transparent;
    double m_cornerRadius = 0;
};

} // namespace tarvel
