#pragma once

#include <QColor>
#include <QRectF>

#include <functional>

class QPainter;

namespace tarvel {

// An sRGB colour from a 24-bit 0xRRGGBB value and an alpha.
QColor ColorWithRGB(quint32 rgb, double alpha = 1.0);

// A grey of the given white level and alpha, each from 0 to 1.
QColor WhiteColor(double white, double alpha = 1.0);

// White 0.1, opaque: the ground of the canvas window and its controls.
QColor DarkBackgroundColor();

// Runs the drawing step so that what it draws gets a hard black shadow one
// point below it (no blur), as text on the dark controls does. The step
// draws into a layer over the area (in the painter's coordinates), with the
// painter's transform and without subpixel font smoothing; the shadow and
// then the layer are drawn at the painter's opacity.
void DrawWithDarkTextStyle(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& step);

} // namespace tarvel
