#pragma once

#include <QString>

namespace tarvel {

class Layer;

// The keys under which AddPopInAnimation adds its two animations.
inline const QString PopInAnimationKey = QStringLiteral("popIn");
inline const QString PopInOpacityAnimationKey = QStringLiteral("opacity");

// Adds, and starts together, the two animations with which a new label
// comes into view: its scale goes 0.5, 1.1, 0.95, 1.0 at key times 0, 0.5,
// 0.9, 1.0, linearly between them, and its opacity from 0 to 1 on the
// ease-out curve, both over the duration in seconds. The layer's own values
// stay as they are, so it ends at full size and full opacity.
void AddPopInAnimation(Layer& layer, double duration);

} // namespace tarvel
