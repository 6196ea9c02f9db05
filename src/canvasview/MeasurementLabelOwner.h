#pragma once

#include "canvasview/MeasurementLabelStyle.h"
#include "canvasview/WeakLink.h"

#include <QRectF>

namespace tarvel {

// What a measurement label needs of the object view whose measurement it
// shows. Canvas object views implement it beside being a LayerView; the
// label holds its owner weakly.
class MeasurementLabelOwner : public WeakLinkTarget {
public:
    virtual MeasurementLabelStyle measurementLabelStyle() const = 0;
    // The rect of the view's canvas object in screenshot pixels; the zero
    // rectangle when the view has no object.
    virtual QRectF measuredRect() const = 0;

protected:
    ~MeasurementLabelOwner() = default;
};

} // namespace tarvel
