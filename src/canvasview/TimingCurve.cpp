/*
 * Builds easing curves for animations; the named eases differ only in the control points they pass
 * to one shared Bézier builder, while the linear one uses Qt's built-in type.
 */
#include "canvasview/TimingCurve.h"

#include <QPointF>

namespace tarvel {

QEasingCurve CubicBezierTimingCurve(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The segment starts implicitly at (0, 0), so only its end is given.
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

QEasingCurve LinearTimingCurve()
{
    return QEasingCurve(QEasingCurve::Linear);
}

QEasingCurve EaseInTimingCurve()
{
    return CubicBezierTimingCurve(0.42, 0, 1, 1);
}

QEasingCurve EaseOutTimingCurve()
{
    return CubicBezierTimingCurve(0, 0, 0.58, 1);
}

QEasingCurve EaseInEaseOutTimingCurve()
{
    return CubicBezierTimingCurve(0.42, 0, 0.58, 1);
}

QEasingCurve DefaultTimingCurve()
{
    return CubicBezierTimingCurve(0.25, 0.1, 0.25, 1);
}

} // namespace tarvel
