#pragma once

#include <QColor>
#include <QPointF>

namespace tarvel {

// The shadow a view casts: its colour (with the shadow's opacity as alpha),
// its offset in the view's painting space (y down) and its blur radius, all
// in points. The blur is a Gaussian whose standard deviation is half the
// blur radius.
struct ViewShadow final {
    QColor color = Qt::black;
    QPointF offset;
    double blurRadius = 0;

    friend bool operator==(const ViewShadow&, const ViewShadow&) = default;
};

} // namespace tarvel
