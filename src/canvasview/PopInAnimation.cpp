/*
 * Builds a scale and an opacity animation of equal length and adds both to a layer under separate
 * keys.
 */
#include "canvasview/PopInAnimation.h"

#include "canvasview/Layer.h"
#include "canvasview/TimingCurve.h"

#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tarvel {

void AddPopInAnimation(Layer& layer, double duration)
{
    // Infinite, NaN and negative durations become 0. The cap of 3600 seconds below keeps the
    // milliseconds within an int.
    const double seconds = std::isfinite(duration) ? std::max(duration, 0.0) : 0.0;
    const int milliseconds = int(std::lround(std::min(seconds, 3600.0) * 1000));

    auto* scale = new QVariantAnimation;
    scale->setDuration(milliseconds);
    scale->setEasingCurve(LinearTimingCurve());
    scale->setKeyValueAt(0.0, 0.5);
    // This peak has to match largestPopInScale in MeasurementLabel.cpp, which sizes the label's
    // drawing outsets.
    scale->setKeyValueAt(0.5, 1.1);
    scale->setKeyValueAt(0.9, 0.95);
    scale->setKeyValueAt(1.0, 1.0);

    auto* opacity = new QVariantAnimation;
    opacity->setDuration(milliseconds);
    opacity->setEasingCurve(EaseOutTimingCurve());
    opacity->setStartValue(0.0);
    opacity->setEndValue(1.0);

    layer.addAnimation(scale, PopInAnimationKey, Layer::Property::TransformScale);
    layer.addAnimation(opacity, PopInOpacityAnimationKey, Layer::Property::Opacity);
}

} // namespace tarvel
