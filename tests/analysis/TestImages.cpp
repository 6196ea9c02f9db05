/*
 * Produces input pictures for tests in memory: random noise, a smooth gradient, an imitation
 * desktop and a TIFF with several pages. The three image functions return RGBX8888 images. The
 * noise and the desktop each draw from one seeded generator, so adding, removing or reordering a
 * random draw changes what is drawn after it. The desktop is painted back to front, windows over
 * the photo patch and the dock last, while the TIFF is written front to back, with each directory
 * link patched once its target is known.
 */
#include "TestImages.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <random>

namespace tarvel::test {
namespace {

// Shifting puts the lowest byte first whatever the host's byte order: value 8 in 2 bytes gives 08
// 00. At most 4 bytes may be asked for, since shifting a 32-bit value by 32 is undefined.
void appendLittleEndian(QByteArray& data, quint32 value, int bytes)
{
    for (int index = 0; index < bytes; ++index)
        data.append(char((value >> (8 * index)) & 0xff));
}

// Overwrites four bytes that must already exist, so the size of data and all later offsets stay as
// they are.
void putLittleEndian32(QByteArray& data, qsizetype offset, quint32 value)
{
    for (int index = 0; index < 4; ++index)
        data[offset + index] = char((value >> (8 * index)) & 0xff);
}

// Treats origin.y() as the baseline and builds each glyph from one to three random curves reaching
// at most 9 pixels above it. Only the pen is set here; brush and antialiasing are whatever the
// caller left. A zero or negative length draws nothing, and the last glyph may overrun the length
// by up to 7 pixels.
void drawTextLine(QPainter& painter, std::mt19937& random, QPointF origin, qreal length, const QColor& colour)
{
    std::uniform_real_distribution<qreal> glyphWidth(3.0, 7.0);
    std::uniform_int_distribution<int> strokes(1, 3);
    std::uniform_real_distribution<qreal> unit(0.0, 1.0);
    painter.setPen(QPen(colour, 1.1));
    qreal x = origin.x();
    while (x < origin.x() + length) {
        const qreal width = glyphWidth(random);
        if (unit(random) < 0.15) {
            x += width; // a space between words
            continue;
        }
        QPainterPath glyph;
        for (int stroke = strokes(random); stroke > 0; --stroke) {
            glyph.moveTo(x + unit(random) * width, origin.y() - unit(random) * 9.0);
            glyph.quadTo(x + unit(random) * width, origin.y() - unit(random) * 9.0, x + unit(random) * width,
                origin.y() - unit(random) * 2.0);
        }
        painter.drawPath(glyph);
        x += width + 1.0;
    }
}

void drawWindow(QPainter& painter, std::mt19937& random, const QRect& frame)
{
    std::uniform_int_distribution<int> shade(225, 250);
    const int background = shade(random);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(frame, QColor(background, background, background + 3 > 255 ? 255 : background + 3));
    QLinearGradient titleGradient(frame.topLeft(), frame.topLeft() + QPoint(0, 28));
    titleGradient.setColorAt(0, QColor(236, 236, 236));
    titleGradient.setColorAt(1, QColor(212, 212, 212));
    painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), 28), titleGradient);
    painter.setPen(QColor(170, 170, 170));
    // A one-pixel outline covers one column and row more than the rectangle's size, so shrinking
    // by 1 keeps the border inside the frame.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.drawLine(frame.left(), frame.top() + 28, frame.right(), frame.top() + 28);

    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor buttons[] = { QColor(255, 95, 86), QColor(255, 189, 46), QColor(39, 201, 63) };
    for (int index = 0; index < 3; ++index) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(buttons[index]);
        painter.drawEllipse(QPointF(frame.left() + 14 + 20 * index, frame.top() + 14), 6, 6);
    }
    drawTextLine(painter, random, QPointF(frame.center().x() - 60, frame.top() + 19), 120, QColor(60, 60, 60));

    // A sidebar, a toolbar of rounded buttons and lines of text.
    const int sidebar = std::min(200, frame.width() / 4);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Starts under the title separator at row 28 and stops one row above the bottom border,
    // leaving both visible.
    painter.fillRect(QRect(frame.left() + 1, frame.top() + 29, sidebar, frame.height() - 30), QColor(232, 236, 241));
    painter.setPen(QColor(200, 204, 210));
    painter.drawLine(frame.left() + sidebar, frame.top() + 29, frame.left() + sidebar, frame.bottom() - 1);
    for (int y = frame.top() + 50; y < frame.bottom() - 10; y += 22)
        drawTextLine(painter, random, QPointF(frame.left() + 16, y), sidebar - 40, QColor(40, 40, 50));

    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int x = frame.left() + sidebar + 12; x + 60 < frame.right(); x += 70) {
        painter.setPen(QPen(QColor(180, 180, 190), 1));
        painter.setBrush(QColor(246, 246, 248));
        // The half-pixel offset centres the one-pixel pen on whole pixels, which keeps straight
        // edges sharp under antialiasing.
        painter.drawRoundedRect(QRectF(x + 0.5, frame.top() + 36.5, 60, 22), 5, 5);
    }
    std::uniform_real_distribution<qreal> lineLength(0.4, 1.0);
    // Leaves 20 pixels on either side of the text: a 960-wide frame gives 960 - 200 - 40 = 720, so
    // lines run from 288 to 720 pixels.
    const qreal textWidth = frame.width() - sidebar - 40;
    for (int y = frame.top() + 90; y < frame.bottom() - 10; y += 18) {
        if (random() % 7 == 0)
            continue; // paragraph break
        drawTextLine(painter, random, QPointF(frame.left() + sidebar + 20, y), textWidth * lineLength(random),
            QColor(20, 20, 20));
    }
}

} // namespace

QImage noiseImage(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGBX8888);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // One 32-bit draw supplies all three channels and its top byte is dropped; the fourth
            // byte stays 0xff, as RGBX8888 expects.
            const quint32 value = random();
            row[4 * x] = uchar(value);
            row[4 * x + 1] = uchar(value >> 8);
            row[4 * x + 2] = uchar(value >> 16);
            row[4 * x + 3] = 0xff;
        }
    }
    return image;
}

QImage gradientImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBX8888);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Scales by the last index so the far edge reaches exactly 255; with width 5, x = 1
            // gives 255 / 4 = 63. The max avoids dividing by zero when a side is one pixel.
            row[4 * x] = uchar(x * 255 / std::max(1, width - 1));
            row[4 * x + 1] = uchar(y * 255 / std::max(1, height - 1));
            row[4 * x + 2] = uchar((x + y) * 255 / std::max(1, width + height - 2));
            row[4 * x + 3] = 0xff;
        }
    }
    return image;
}

QImage userInterfaceImage(int width, int height, quint32 seed)
{
    std::mt19937 random(seed);
    // RGB32 stores each pixel as a QRgb, which the row cast in the photo step relies on; the
    // conversion happens only on return.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);

    // A desktop of a vertical gradient, a menu bar and a dock.
    QLinearGradient desktop(0, 0, 0, height);
    desktop.setColorAt(0, QColor(40, 70, 120));
    desktop.setColorAt(1, QColor(120, 60, 110));
    painter.fillRect(image.rect(), desktop);
    painter.fillRect(QRect(0, 0, width, 24), QColor(246, 246, 246));
    drawTextLine(painter, random, QPointF(12, 17), std::min(400, width / 3), QColor(0, 0, 0));

    // A photo-like patch: smooth colour with fine noise.
    const QRect photo(width * 3 / 5, height * 3 / 5, width / 4, height / 4);
    QRadialGradient glow(photo.center(), photo.width() / 2.0);
    glow.setColorAt(0, QColor(250, 210, 120));
    glow.setColorAt(1, QColor(30, 90, 60));
    painter.fillRect(photo, glow);
    std::uniform_int_distribution<int> jitter(-6, 6);
    // Painting is finished before the rows are edited directly. The later begin() starts from
    // default painter state, so hints, pen and brush have to be set again.
    painter.end();
    for (int y = photo.top(); y <= photo.bottom() && y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = photo.left(); x <= photo.right() && x < width; ++x) {
            const QRgb pixel = row[x];
            // Each channel gets its own jitter, and clamping stops wraparound: 252 + 6 becomes
            // 255, not 2.
            row[x] = qRgb(std::clamp(qRed(pixel) + jitter(random), 0, 255), std::clamp(qGreen(pixel) + jitter(random), 0, 255),
                std::clamp(qBlue(pixel) + jitter(random), 0, 255));
        }
    }

    painter.begin(&image);
    // The max calls keep each upper bound no lower than its lower bound, as the distribution
    // requires, even for tiny images. Starting at 30 keeps windows below the menu bar.
    std::uniform_int_distribution<int> left(0, std::max(1, width / 2));
    std::uniform_int_distribution<int> top(30, std::max(31, height / 2));
    for (int window = 0; window < 4; ++window) {
        const QRect frame(left(random), top(random), std::max(120, width / 2), std::max(90, height / 2));
        // Cuts the window off above the bottom 60 rows, which are kept for the dock.
        drawWindow(painter, random, frame.intersected(QRect(0, 0, width, height - 60)));
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(255, 255, 255, 120), 1));
    painter.setBrush(QColor(255, 255, 255, 60));
    painter.drawRoundedRect(QRectF(width / 4.0 + 0.5, height - 58.5, width / 2.0, 54), 12, 12);
    for (int icon = 0; icon < 12; ++icon) {
        painter.setBrush(QColor::fromHsv((icon * 30) % 360, 160, 230));
        painter.drawRoundedRect(QRectF(width / 4.0 + 12 + icon * 50, height - 52, 40, 40), 9, 9);
    }
    painter.end();
    return image.convertToFormat(QImage::Format_RGBX8888);
}

// Writes each page as sample sizes, pixels, then directory. brokenPage counts from zero; a value
// matching no page, such as -1, leaves every page intact. With no pages the result is just the
// 8-byte header with a zero link.
QByteArray multiPageTiff(const QList<QImage>& pages, int brokenPage)
{
    int pageIndex = 0;
    // The explicit length keeps the trailing zero byte, which is part of the signature.
    QByteArray data("II*\0", 4);
    appendLittleEndian(data, 0, 4); // offset of the first directory, set below
    qsizetype nextPointer = 4;
    for (const QImage& page : pages) {
        const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
        const quint32 width = quint32(rgb.width());
        const quint32 height = quint32(rgb.height());

        const quint32 bitsOffset = quint32(data.size());
        for (int channel = 0; channel < 3; ++channel)
            appendLittleEndian(data, 8, 2);
        const quint32 pixelOffset = quint32(data.size());
        // Copies row by row because QImage pads rows to four bytes: a one-pixel row occupies 4
        // bytes, but only 3 belong in the file.
        for (int y = 0; y < rgb.height(); ++y)
            data.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(width) * 3);
        const quint32 pixelBytes = quint32(data.size()) - pixelOffset;
        // TIFF directories must start at an even offset. The pad byte comes after pixelBytes is
        // taken, so it isn't counted as pixel data.
        if (data.size() % 2)
            data.append('\0');

        // Must run after padding and before the directory is appended, while data.size() is still
        // the directory's start. For a first page of 2x1 pixels, the samples sit at 8, pixels at
        // 14 and the directory at 20.
        putLittleEndian32(data, nextPointer, quint32(data.size()));
        // TIFF wants entries in ascending tag order. Three shorts don't fit the four-byte value
        // field, so 258 holds an offset instead. The broken page differs only in its pixel offset,
        // which points far beyond a small file; its directory and link stay valid, so later pages
        // can still be reached.
        const struct {
            quint16 tag;
            quint16 type; // 3 short, 4 long
            quint32 count;
            quint32 value;
        } entries[] = {
            { 256, 4, 1, width },
            { 257, 4, 1, height },
            { 258, 3, 3, bitsOffset },
            { 259, 3, 1, 1 },
            { 262, 3, 1, 2 },
            { 273, 4, 1, pageIndex == brokenPage ? 0x7fffff00u : pixelOffset },
            { 277, 3, 1, 3 },
            { 278, 4, 1, height },
            { 279, 4, 1, pixelBytes },
            { 284, 3, 1, 1 },
        };
        appendLittleEndian(data, sizeof(entries) / sizeof(entries[0]), 2);
        for (const auto& entry : entries) {
            appendLittleEndian(data, entry.tag, 2);
            appendLittleEndian(data, entry.type, 2);
            appendLittleEndian(data, entry.count, 4);
            appendLittleEndian(data, entry.value, 4);
        }
        // Remembers where this directory's link lies so the next page can patch it; on the last
        // page it stays zero, which ends the chain.
        nextPointer = data.size();
        appendLittleEndian(data, 0, 4);
        ++pageIndex;
    }
    return data;
}

} // namespace tarvel::test
