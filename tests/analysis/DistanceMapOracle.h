#pragma once

// A plain, single-threaded transcription of the distance-plane algorithm,
// with every buffer the algorithm names. The production builder must give
// the same bytes; the benchmarks measure it against this.

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvel::test {

struct OraclePlanes {
    std::vector<quint8> horizontal;
    std::vector<quint8> vertical;
};

inline OraclePlanes oracleDistancePlanes(const QImage& image)
{
    const std::size_t w = std::size_t(image.width());
    const std::size_t h = std::size_t(image.height());
    OraclePlanes planes { std::vector<quint8>(w * h), std::vector<quint8>(w * h) };
    if (w == 0 || h == 0)
        return planes;

    // 1. An RGBX bitmap filled with opaque black, the image drawn over it.
    QImage bitmap(int(w), int(h), QImage::Format_RGBX8888);
    bitmap.fill(Qt::black);
    {
        QPainter painter(&bitmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, image);
    }

    // 2. L*a*b* values, four floats per pixel, h + 1 rows; the last is zero.
    std::vector<float> lab((h + 1) * w * 4, 0.0f);
    for (std::size_t y = 0; y < h; ++y) {
        const uchar* row = bitmap.constScanLine(int(y));
        for (std::size_t x = 0; x < w; ++x) {
            float linear[3];
            for (int channel = 0; channel < 3; ++channel) {
                const float v = float(row[4 * x + std::size_t(channel)]) / 255.0f;
                const float decoded = v <= 0.04045f ? v / 12.92f : powf((v + 0.055f) / 1.055f, 2.4f);
                linear[channel] = decoded * 100.0f;
            }
            const float r = linear[0], g = linear[1], b = linear[2];
            float t[3] = {
                0.4124f * r + 0.3576f * g + 0.1805f * b,
                0.2126f * r + 0.7152f * g + 0.0722f * b,
                0.0193f * r + 0.1192f * g + 0.9505f * b,
            };
            t[0] /= 95.047f;
            t[1] /= 100.0f;
            t[2] /= 108.883f;
            float f[3];
            for (int i = 0; i < 3; ++i)
                f[i] = t[i] > 0.008856f ? cbrtf(t[i]) : (903.3f * t[i] + 16.0f) / 116.0f;
            float* out = &lab[(y * w + x) * 4];
            out[0] = 116.0f * f[1] - 16.0f;
            if (out[0] < 0.0f)
                out[0] = 0.0f;
            out[1] = 500.0f * (f[0] - f[1]);
            out[2] = 200.0f * (f[1] - f[2]);
            out[3] = 0.0f;
        }
    }

    // 3. Differences to the next flat index and to the one a row below.
    auto distance = [&](std::size_t k, std::size_t m) {
        const float* p = &lab[k * 4];
        const float* q = &lab[m * 4];
        const float d0 = p[0] - q[0], d1 = p[1] - q[1], d2 = p[2] - q[2], d3 = p[3] - q[3];
        return sqrtf((d0 * d0 + d1 * d1) + (d2 * d2 + d3 * d3));
    };
    std::vector<float> dH(w * h), dV(w * h), rowMaxima(h, 0.0f);
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t k = y * w + x;
            dH[k] = distance(k, k + 1);
            dV[k] = distance(k, k + w);
            rowMaxima[y] = std::max(rowMaxima[y], std::max(dH[k], dV[k]));
        }
    }

    // 4. and 5. The largest difference becomes 254.
    const float maximum = *std::max_element(rowMaxima.begin(), rowMaxima.end());
    if (maximum == 0.0f)
        return planes;
    for (std::size_t k = 0; k < w * h; ++k) {
        planes.horizontal[k] = quint8(ceilf(dH[k] / maximum * 254.0f));
        planes.vertical[k] = quint8(ceilf(dV[k] / maximum * 254.0f));
    }
    return planes;
}

} // namespace tarvel::test
