/*
 * Supplies drawing helpers for the dark controls: gradient fills at an angle and soft shadows. A
 * shadow is made by copying an image's alpha into a larger plane, blurring that plane and tinting
 * the result; the straight-edge case is answered by a formula instead. Both treat the blur radius
 * as twice the Gaussian's sigma, so their softness matches.
 */
#include "controls/DarkControlDrawing.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tarvel {

namespace {

// A Gaussian blur of a plane of alphas, in place, separable in x then y.
void blurPlane(std::vector<float>& plane, int width, int height, double sigma)
{
    // Written as a negation so that a NaN sigma also returns here.
    if (!(sigma > 0) || width <= 0 || height <= 0)
        return;
    // Beyond three sigmas the weights are negligible: a sigma of 2 gives a radius of 6 and 13
    // weights.
    const int radius = int(std::ceil(sigma * 3));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int k = -radius; k <= radius; ++k) {
        kernel[size_t(k + radius)] = float(std::exp(-double(k * k) / (2 * sigma * sigma)));
        sum += kernel[size_t(k + radius)];
    }
    // Weights that add up to 1 keep evenly covered areas at their alpha.
    for (float& weight : kernel)
        weight /= sum;

    // The first pass needs its own buffer: written in place, it would feed blurred values to the
    // pixels after it.
    std::vector<float> pass(plane.size());
    for (int y = 0; y < height; ++y) {
        const float* row = plane.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            float value = 0;
            // Samples outside the plane count as 0 and the weights are not rescaled, so alpha near
            // the border fades. Callers need an empty margin to keep the whole blur.
            const int first = std::max(-radius, -x);
            const int last = std::min(radius, width - 1 - x);
            for (int k = first; k <= last; ++k)
                value += kernel[size_t(k + radius)] * row[x + k];
            pass[size_t(y) * size_t(width) + size_t(x)] = value;
        }
    }
    for (int y = 0; y < height; ++y) {
        const int first = std::max(-radius, -y);
        const int last = std::min(radius, height - 1 - y);
        for (int x = 0; x < width; ++x) {
            float value = 0;
            for (int k = first; k <= last; ++k)
                value += kernel[size_t(k + radius)] * pass[size_t(y + k) * size_t(width) + size_t(x)];
            plane[size_t(y) * size_t(width) + size_t(x)] = value;
        }
    }
}

} // namespace

QColor LightTextColor()
{
    return QColor::fromRgb(0xD8, 0xD8, 0xD8);
}

void FillWithGradient(QPainter& painter, const QPainterPath& area, const QColor& first, const QColor& second,
    double angleDegrees, bool flipped)
{
    const QRectF box = area.boundingRect();
    if (box.isEmpty())
        return;
    const double radians = angleDegrees * std::numbers::pi / 180;
    // Painting coordinates grow downward, so a view that is not flipped
    // turns its angles the other way.
    const QPointF direction(std::cos(radians), flipped ? std::sin(radians) : -std::sin(radians));
    // Half the box's extent along the direction, so the end colours fall on its outermost edges or
    // corners: a box of 100 by 20 gives 50 at 0 degrees, 10 at 90 and about 42.4 at 45.
    const double halfLength = (std::abs(direction.x()) * box.width() + std::abs(direction.y()) * box.height()) / 2;
    QLinearGradient gradient(box.center() - direction * halfLength, box.center() + direction * halfLength);
    gradient.setColorAt(0, first);
    gradient.setColorAt(1, second);
    painter.fillPath(area, gradient);
}

void FillWithGradient(QPainter& painter, const QRectF& area, const QColor& first, const QColor& second,
    double angleDegrees, bool flipped)
{
    QPainterPath path;
    path.addRect(area);
    FillWithGradient(painter, path, first, second, angleDegrees, flipped);
}

CastShadow ShadowForImage(const QImage& image, const QColor& color, double blurRadius)
{
    if (image.isNull())
        return {};
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1;
    // Converts points to pixels: a blur of 4 at ratio 2 gives a sigma of 4 pixels and a margin of
    // 12, equal to the blur's reach.
    const double sigma = std::max(0.0, blurRadius) / 2 * ratio;
    const int margin = int(std::ceil(sigma * 3));
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width() + 2 * margin;
    const int height = source.height() + 2 * margin;

    std::vector<float> plane(size_t(width) * size_t(height), 0.0f);
    for (int y = 0; y < source.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        float* target = plane.data() + size_t(y + margin) * size_t(width) + size_t(margin);
        for (int x = 0; x < source.width(); ++x)
            target[x] = float(qAlpha(row[x])) / 255.0f;
    }
    blurPlane(plane, width, height, sigma);

    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    const double alpha = color.alphaF();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double coverage = std::clamp(double(plane[size_t(y) * size_t(width) + size_t(x)]), 0.0, 1.0) * alpha;
            const int a = int(std::lround(coverage * 255));
            // The image format stores premultiplied colours, so the tint is scaled by its alpha
            // before it is written.
            row[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));
        }
    }
    shadow.setDevicePixelRatio(ratio);
    // The origin is relative to the image's top-left corner, in points: a margin of 12 pixels at
    // ratio 2 gives -6, -6.
    return { shadow, QPointF(-margin / ratio, -margin / ratio) };
}

// The distance is negative inside the shadow's shape. The edge itself gets 0.5, and with a blur of
// 4 a point 2 outside gets about 0.16 and one 2 inside about 0.84.
double HalfPlaneShadowCoverage(double distance, double blurRadius)
{
    const double sigma = blurRadius / 2;
    // Without blur the edge is a hard step, and a point exactly on it counts as outside.
    if (!(sigma > 0))
        return distance < 0 ? 1 : 0;
    return 0.5 * std::erfc(distance / (sigma * std::numbers::sqrt2));
}

} // namespace tarvel
