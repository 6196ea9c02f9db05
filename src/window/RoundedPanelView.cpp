#include "window/RoundedPanelView.h"

#include <algorithm>
#include <cmath>

namespace tarvel {

void RoundedPanelView::setBackgroundColor(const QColor& color)
{
    if (color == m_fillColor)
        return;
    m_fillColor = color;
    update();
}

void RoundedPanelView::setCornerRadius(double radius)
{
    if (!std::isfinite(radius))
        radius = 0;
    radius = std::max(0.0, radius);
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    cornerRadiusDidChange();
}

} // namespace tarvel
