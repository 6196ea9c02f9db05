#pragma once

#include <QEasingCurve>

namespace tarvel {

// The standard animation timing curves as cubic Bézier curves from (0, 0)
// to (1, 1) through the two given control points.
QEasingCurve CubicBezierTimingCurve(double x1, double y1, double x2, double y2);

QEasingCurve LinearTimingCurve();
QEasingCurve EaseInTimingCurve(); // (0.42, 0) (1, 1)
QEasingCurve EaseOutTimingCurve(); // (0, 0) (0.58, 1)
QEasingCurve EaseInEaseOutTimingCurve(); // (0.42, 0) (0.58, 1)
QEasingCurve DefaultTimingCurve(); // (0.25, 0.1) (0.25, 1)

} // namespace tarvel
