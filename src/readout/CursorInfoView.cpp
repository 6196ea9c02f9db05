/*
 * Draws text as white lines on a dark rounded pill, rasterised into a cached image that each paint
 * copies to the widget. layoutForText gives the geometry in points, renderPill turns it into
 * device pixels with a blurred shadow under the glyphs, and _renderPill keeps the result. A new
 * text refreshes the cache at once, a changed device pixel ratio only at the next paint. Opacity
 * is applied while painting, so changing it needs no new render.
 */
#include "readout/CursorInfoView.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvel {
namespace {

// A Gaussian blur of the image's alpha with the colour kept black, which is
// all a black text shadow needs. Cocoa's shadow blur radius is twice the
// standard deviation of its Gaussian.
QImage blurredBlackShadow(const QImage& source, qreal radiusInPixels)
{
    const int width = source.width();
    const int height = source.height();
    // The floor keeps sigma above zero, since it is a divisor below. Three sigmas each way hold
    // nearly all of the curve's weight: a radius of 4 pixels gives sigma 2, reach 6 and 13
    // weights.
    const double sigma = std::max(0.1, radiusInPixels / 2);
    const int reach = int(std::ceil(sigma * 3));
    std::vector<double> kernel(size_t(2 * reach + 1));
    double sum = 0;
    for (int offset = -reach; offset <= reach; ++offset)
        sum += kernel[size_t(offset + reach)] = std::exp(-(offset * offset) / (2 * sigma * sigma));
    for (double& weight : kernel)
        weight /= sum;

    std::vector<double> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        // Reading the row as QRgb needs a 32-bit ARGB source, which blankImage in renderPill
        // supplies.
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * size_t(width) + size_t(x)] = qAlpha(row[x]);
    }
    // A Gaussian separates into a horizontal and a vertical pass, so with reach 6 a pixel takes up
    // to 26 samples rather than 169. Samples beyond the edge count as transparent.
    std::vector<double> across(alpha.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double value = 0;
            for (int offset = -reach; offset <= reach; ++offset) {
                const int sampleX = x + offset;
                if (sampleX >= 0 && sampleX < width)
                    value += kernel[size_t(offset + reach)] * alpha[size_t(y) * size_t(width) + size_t(sampleX)];
            }
            across[size_t(y) * size_t(width) + size_t(x)] = value;
        }
    }
    QImage shadow(source.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(source.devicePixelRatio());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            double value = 0;
            for (int offset = -reach; offset <= reach; ++offset) {
                const int sampleY = y + offset;
                if (sampleY >= 0 && sampleY < height)
                    value += kernel[size_t(offset + reach)] * across[size_t(sampleY) * size_t(width) + size_t(x)];
            }
            // Black stays zero in each channel when premultiplied, so the alpha can be stored as
            // it is.
            row[x] = qRgba(0, 0, 0, std::clamp(int(std::lround(value)), 0, 255));
        }
    }
    return shadow;
}

} // namespace

CursorInfoView::CursorInfoView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void CursorInfoView::setText(const QString& text)
{
    // QString compares null and empty as equal, so the null check is what lets text() change from
    // one to the other.
    if (text == m_text && text.isNull() == m_text.isNull())
        return;
    m_text = text;
    _renderPill();
    update();
}

void CursorInfoView::setOpacity(qreal opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

QFont CursorInfoView::textFont()
{
    // Pixels rather than Qt's points: a point here is one device-independent
    // pixel, whatever the screen's dots per inch.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(int(fontSize));
    return font;
}

QStringList CursorInfoView::lines(const QString& text)
{
    // The pair comes first so that a carriage return with its line feed is one break, not two.
    // Empty parts are kept: a blank line takes up height, and an empty text is one empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\u2028\u2029]"));
    return text.split(lineBreak);
}

CursorInfoView::Layout CursorInfoView::layoutForText(const QString& text)
{
    const QFontMetricsF metrics(textFont());
    const QStringList textLines = lines(text);
    qreal width = 0;
    for (const QString& line : textLines)
        width = std::max(width, metrics.horizontalAdvance(line));
    Layout layout;
    // For example, two lines, the wider 70.4 points, in a font 15 points high: the line height is
    // capped at 13, so the text is 26 high, the pill 71 + 16 = 87 by 26 + 4 = 30, and the corner
    // radius 15.
    layout.lineHeight = std::min(maximumLineHeight, metrics.height());
    const qreal height = layout.lineHeight * qreal(textLines.size());
    const qreal pillWidth = std::ceil(width) + 2 * horizontalPadding;
    const qreal pillHeight = std::ceil(height) + 2 * verticalPadding;
    layout.pillRect = QRectF(0, 0, pillWidth, pillHeight);
    layout.cornerRadius = std::min(pillWidth, pillHeight) / 2;
    layout.textRect = QRectF(horizontalPadding, verticalPadding, width, height);
    return layout;
}

QImage CursorInfoView::renderPill(const QString& text, qreal devicePixelRatio)
{
    const Layout layout = layoutForText(text);
    // Rounding up keeps a partly covered last pixel: 87 points at a ratio of 1.25 are 108.75, so
    // 109 pixels.
    const QSize pixels(int(std::ceil(layout.pillRect.width() * devicePixelRatio)),
        int(std::ceil(layout.pillRect.height() * devicePixelRatio)));
    auto blankImage = [&] {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(devicePixelRatio);
        return image;
    };

    const QFont font = textFont();
    const QFontMetricsF metrics(font);
    // A line taller than its 13 points keeps its glyphs centred in the line.
    const qreal baselineOffset = (layout.lineHeight - metrics.height()) / 2 + metrics.ascent();
    auto drawLines = [&](QPainter& painter) {
        painter.setFont(font);
        const QStringList textLines = lines(text);
        for (qsizetype index = 0; index < textLines.size(); ++index) {
            const qreal lineWidth = metrics.horizontalAdvance(textLines[index]);
            // Each line is centred in the widest one: 50 points within 70 start 10 points further
            // right. drawText takes the baseline, not the top of the line.
            const QPointF baseline(layout.textRect.left() + (layout.textRect.width() - lineWidth) / 2,
                layout.textRect.top() + qreal(index) * layout.lineHeight + baselineOffset);
            painter.drawText(baseline, textLines[index]);
        }
    };

    QImage glyphs = blankImage();
    {
        // The block ends this painter before the blur reads the pixels. Only the glyphs' alpha
        // matters there.
        QPainter painter(&glyphs);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::black);
        drawLines(painter);
    }
    const QImage shadow = blurredBlackShadow(glyphs, shadowBlurRadius * devicePixelRatio);

    QImage pill = blankImage();
    QPainter painter(&pill);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath outline;
    outline.addRoundedRect(layout.pillRect, layout.cornerRadius, layout.cornerRadius);
    painter.fillPath(outline, QColor::fromRgbF(0, 0, 0, float(backgroundOpacity)));
    painter.drawImage(QPointF(0, 0), shadow);
    painter.setPen(Qt::white);
    drawLines(painter);
    return pill;
}

void CursorInfoView::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    // The widget may have moved to a screen with another ratio since the text was set.
    if (m_pill.devicePixelRatio() != devicePixelRatioF())
        _renderPill();
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawImage(QPointF(0, 0), m_pill);
}

void CursorInfoView::_renderPill()
{
    if (m_text.isEmpty()) {
        m_pill = QImage();
        return;
    }
    m_pill = renderPill(m_text, devicePixelRatioF());
    ++m_renderCount;
}

} // namespace tarvel
