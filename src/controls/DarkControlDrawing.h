#pragma once

#include "style/DarkStyle.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace tarvel {

// Drawing pieces shared by the dark controls.

// 0xD8D8D8, opaque: the text of the dark controls.
QColor LightTextColor();

// Fills the area with a two-colour linear gradient spanning its bounding
// rectangle. At 0° the first colour lies on the left edge and the second on
// the right; positive angles turn counter-clockwise in the view's own space,
// so 90° runs from the top edge down in a flipped view (y down, as every
// widget is) and from the bottom edge up in one that is not.
void FillWithGradient(QPainter& painter, const QPainterPath& area, const QColor& first, const QColor& second,
    double angleDegrees, bool flipped = true);
void FillWithGradient(QPainter& painter, const QRectF& area, const QColor& first, const QColor& second,
    double angleDegrees, bool flipped = true);

// The shadow that drawing the image would cast: the image's alpha in the
// colour, blurred as the window system blurs shadows (a Gaussian whose
// standard deviation is half the blur radius, in points). The result is
// larger than the image by the blur's reach on every side; origin tells
// where its top-left corner lies, in points, relative to the image's.
struct CastShadow {
    QImage image;
    QPointF origin;
};
CastShadow ShadowForImage(const QImage& image, const QColor& color, double blurRadius);

// The alpha, in [0, 1], that the blurred shadow of an opaque half-plane has
// at a distance (positive: outside the half-plane) from its edge.
double HalfPlaneShadowCoverage(double distance, double blurRadius);

} // namespace tarvel
