// Draws the picture of the first-run tips item: the seven tools with their
// keys, and the keys of the canvas window. Run by make-tips-picture.

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Everything is laid out in this 720 × 450 space. The painter multiplies it by scale, so the
// bitmap drawn on is 1440 × 900.
constexpr int pictureWidth = 720;
constexpr int pictureHeight = 450;
constexpr int scale = 2; // drawn at twice the size, then reduced smoothly

const QColor background(0x1b, 0x1d, 0x22);
const QColor panel(0x24, 0x27, 0x2e);
const QColor panelBorder(0x33, 0x37, 0x40);
const QColor tile(0x30, 0x34, 0x3c);
const QColor title(0xf2, 0xf3, 0xf5);
const QColor text(0xdd, 0xdf, 0xe3);
const QColor dimText(0x97, 0x9c, 0xa6);
const QColor accent(0xff, 0x7a, 0x59); // measurements
const QColor light(0xe8, 0xea, 0xee); // navigation

// Pixel sizes are whole numbers in Qt, so 10.5 gives 11 and 12.5 gives 13. Hinting is off because
// the painter enlarges the text and the picture is reduced again afterwards. Measuring and drawing
// both go through here, which keeps computed widths equal to drawn ones.
QFont font(double pixelSize, int weight = QFont::Normal)
{
    QFont result(QStringLiteral("DejaVu Sans"));
    result.setPixelSize(qRound(pixelSize));
    result.setWeight(QFont::Weight(weight));
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

// A key cap with its label; answers its width.
double drawKey(QPainter& painter, double x, double centerY, const QString& label, double height = 20)
{
    // Labels of three or more characters, such as Ctrl, get the smaller size. drawTools and
    // drawFooter repeat this rule and the width formula below to reserve room, so a change here
    // must be made there too.
    const QFont keyFont = font(label.size() > 2 ? 10.5 : 12, QFont::Bold);
    // Short labels still get a cap slightly wider than it is tall: an advance of 6 would give 20,
    // so the minimum of 22 applies, while an advance of 20 gives 34.
    const double width = std::max(height + 2, QFontMetricsF(keyFont).horizontalAdvance(label) + 14);
    const QRectF cap(x, centerY - height / 2, width, height);

    // The dark shape goes first and 1.5 lower, so that the cap painted over it leaves just a thin
    // lower edge showing. Pen, brush and font stay changed on return, so callers set their own
    // before drawing more text.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x0e, 0x0f, 0x12));
    painter.drawRoundedRect(cap.translated(0, 1.5), 4.5, 4.5);
    QLinearGradient face(cap.topLeft(), cap.bottomLeft());
    face.setColorAt(0, QColor(0x4a, 0x4f, 0x59));
    face.setColorAt(1, QColor(0x3a, 0x3e, 0x47));
    painter.setBrush(face);
    painter.setPen(QPen(QColor(0x56, 0x5c, 0x67), 1));
    painter.drawRoundedRect(cap, 4.5, 4.5);

    painter.setFont(keyFont);
    painter.setPen(QColor(0xf4, 0xf5, 0xf7));
    painter.drawText(cap, Qt::AlignCenter, label);
    return width;
}

// Draws the keys left to right with gaps of 4 and answers the right edge of the last one. Keys 22
// and 30 wide from x = 100 start at 100 and 126, and the answer is 156. The list must not be
// empty, or the answer lies 4 to the left of x.
double drawKeys(QPainter& painter, double x, double centerY, const QStringList& labels)
{
    double right = x;
    for (const QString& label : labels)
        right += drawKey(painter, right, centerY, label) + 4;
    return right - 4;
}

// The heading's baseline is 24 below the top of the frame. Both callers start their rows at 40,
// which keeps the rows clear of it.
void drawPanel(QPainter& painter, const QRectF& frame, const QString& heading)
{
    painter.setPen(QPen(panelBorder, 1));
    painter.setBrush(panel);
    painter.drawRoundedRect(frame, 10, 10);
    painter.setFont(font(11, QFont::Bold));
    painter.setPen(dimText);
    // The painter hands out its font read-only, so the letter spacing is set on a copy that is
    // then put back.
    QFont spaced = painter.font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    painter.setFont(spaced);
    painter.drawText(QPointF(frame.left() + 16, frame.top() + 24), heading);
}

// Tool icons, drawn in a 20 × 20 box whose top-left corner is the origin.
void drawMoveIcon(QPainter& painter)
{
    QPainterPath arrow;
    arrow.moveTo(5, 1.5);
    arrow.lineTo(5, 17);
    arrow.lineTo(8.8, 13.4);
    arrow.lineTo(11.6, 19);
    arrow.lineTo(14, 17.9);
    arrow.lineTo(11.3, 12.4);
    arrow.lineTo(16.4, 12.4);
    arrow.closeSubpath();
    painter.setPen(QPen(QColor(0x15, 0x16, 0x19), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(light);
    painter.drawPath(arrow);
}

void drawHandIcon(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(light);
    // The fingers are 11 tall and end between y = 13.2 and 16.5, well below the palm's top at 9.5.
    // With one colour and no outline, the overlapping shapes merge into a single hand. The row of
    // fingers spans x = 4.2 to 17.4, exactly the palm's width.
    const double fingers[][2] = { { 4.2, 5.5 }, { 7.6, 2.5 }, { 11.0, 2.2 }, { 14.4, 4.6 } };
    for (const auto& finger : fingers)
        painter.drawRoundedRect(QRectF(finger[0], finger[1], 3.0, 11), 1.5, 1.5);
    painter.drawRoundedRect(QRectF(4.2, 9.5, 13.2, 9.5), 4, 4);
    QPainterPath thumb;
    thumb.moveTo(4.6, 12.6);
    thumb.lineTo(1.6, 9.8);
    thumb.quadTo(0.6, 9.0, 1.4, 8.2);
    thumb.quadTo(2.2, 7.4, 3.3, 8.1);
    thumb.lineTo(6.5, 10.8);
    thumb.closeSubpath();
    painter.drawPath(thumb);
}

void drawMarqueeIcon(QPainter& painter)
{
    QPen dashes(light, 1.6, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths count in pen widths: at a width of 1.6 the dashes are 3.52 long and the gaps
    // 2.56. Flat caps keep the dashes from growing into the gaps.
    dashes.setDashPattern({ 2.2, 1.6 });
    painter.setPen(dashes);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(2.5, 4.5, 15, 11));
}

void drawRectangleIcon(QPainter& painter)
{
    QColor fill = accent;
    fill.setAlphaF(0.32);
    painter.setPen(QPen(accent, 1.6));
    painter.setBrush(fill);
    painter.drawRect(QRectF(2.5, 4.5, 15, 11));
}

void drawLineIcon(QPainter& painter)
{
    painter.setPen(QPen(accent, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(3.5, 16.5), QPointF(16.5, 3.5));
    painter.setBrush(accent);
    // Without a pen the end dots keep their radius of 2.2; an outline would enlarge them by half
    // its width.
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(3.5, 16.5), 2.2, 2.2);
    painter.drawEllipse(QPointF(16.5, 3.5), 2.2, 2.2);
}

void drawGrappleIcon(QPainter& painter)
{
    painter.setPen(QPen(light, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(3, 2), QPointF(17, 2));
    painter.drawLine(QPointF(3, 18), QPointF(17, 18));
    painter.setPen(QPen(accent, 1.6, Qt::SolidLine, Qt::RoundCap));
    // The shaft ends inside both arrowheads, which cover y = 3.4 to 7.4 and 12.6 to 16.6, so its
    // round caps disappear under them.
    painter.drawLine(QPointF(10, 5.5), QPointF(10, 14.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawPolygon(QPolygonF({ QPointF(10, 3.4), QPointF(6.8, 7.4), QPointF(13.2, 7.4) }));
    painter.drawPolygon(QPolygonF({ QPointF(10, 16.6), QPointF(6.8, 12.6), QPointF(13.2, 12.6) }));
}

void drawZoomIcon(QPainter& painter)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(light, 1.8));
    painter.drawEllipse(QPointF(8.5, 8.5), 5.8, 5.8);
    painter.setPen(QPen(light, 3.0, Qt::SolidLine, Qt::RoundCap));
    // The handle starts about 6.4 from the lens centre, within the ring's stroke of 4.9 to 6.7, so
    // the two join without a gap.
    painter.drawLine(QPointF(13, 13), QPointF(17.5, 17.5));
    painter.setPen(QPen(light, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(6, 8.5), QPointF(11, 8.5));
    painter.drawLine(QPointF(8.5, 6), QPointF(8.5, 11));
}

// The icon function draws at the origin in a 20 × 20 box and may leave any pen or brush behind;
// drawTools moves the origin and restores the painter around the call.
struct ToolRow {
    QString name;
    QString hint;
    QStringList keys;
    std::function<void(QPainter&)> icon;
};

struct KeyRow {
    QStringList keys;
    QString meaning;
};

void drawTools(QPainter& painter, const QRectF& frame)
{
    drawPanel(painter, frame, QStringLiteral("TOOLS"));
    const std::vector<ToolRow> rows = {
        { "Move", "Select, move and resize", { "V" }, drawMoveIcon },
        { "Hand", "Drag the capture around", { "H", "Space" }, drawHandIcon },
        { "Marquee", "Select pixels to copy", { "M" }, drawMarqueeIcon },
        { "Rectangle", QString::fromUtf8("Measure width \u00d7 height"), { "R" }, drawRectangleIcon },
        { "Line", "Measure any distance", { "L" }, drawLineIcon },
        { "Grapple", "Finds the edges for you", { "G" }, drawGrappleIcon },
        { "Zoom", "Click to zoom, Alt zooms out", { "Z" }, drawZoomIcon },
    };
    const double top = frame.top() + 40;
    // The rows share the height left under the heading and above a margin of 10. For the frame of
    // 328 that is 278 / 7, about 39.7 a row, enough for a tile of 30. An added row shrinks them
    // all.
    const double rowHeight = (frame.bottom() - 10 - top) / double(rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const ToolRow& row = rows[index];
        const double centerY = top + rowHeight * (double(index) + 0.5);
        const QRectF tileFrame(frame.left() + 16, centerY - 15, 30, 30);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tile);
        painter.drawRoundedRect(tileFrame, 7, 7);
        // The offset of 5 centres the 20-unit icon in the 30-unit tile. Restoring undoes both the
        // offset and the icon's pen and brush; otherwise the offsets would add up from row to row.
        painter.save();
        painter.translate(tileFrame.left() + 5, tileFrame.top() + 5);
        row.icon(painter);
        painter.restore();

        painter.setPen(text);
        painter.setFont(font(14, QFont::Bold));
        painter.drawText(QPointF(tileFrame.right() + 12, centerY - 2), row.name);
        painter.setPen(dimText);
        painter.setFont(font(11));
        painter.drawText(QPointF(tileFrame.right() + 12, centerY + 13), row.hint);

        // The keys are aligned to the right but drawn from the left, so their total width is
        // needed first. Each key counts with a gap of 4, and the gap after the last is taken off
        // again below.
        double keysWidth = 0;
        for (const QString& key : row.keys)
            keysWidth += std::max(22.0, QFontMetricsF(font(key.size() > 2 ? 10.5 : 12, QFont::Bold)).horizontalAdvance(key) + 14) + 4;
        drawKeys(painter, frame.right() - 14 - (keysWidth - 4), centerY, row.keys);
    }
}

void drawKeyList(QPainter& painter, const QRectF& frame)
{
    drawPanel(painter, frame, QStringLiteral("KEYS"));
    const QString minus = QString::fromUtf8("\u2212");
    const std::vector<KeyRow> rows = {
        { { "Ctrl", "C" }, "Copy measurement or pixels" },
        { { QString::fromUtf8("\u2190"), QString::fromUtf8("\u2191"), QString::fromUtf8("\u2193"), QString::fromUtf8("\u2192") }, "Nudge 1 pixel, with Shift 10" },
        { { "Ctrl", QString::fromUtf8("\u2192") }, "Pick an edge, then nudge it" },
        { { "Ctrl", "D" }, "Duplicate the selection" },
        { { "Backspace" }, "Delete the selection" },
        { { "1", "2", "3" }, QString::fromUtf8("Scale 1\u00d7, \u00bd or \u2153") },
        { { "Ctrl", "+", minus }, "Zoom in and out" },
        { { "Ctrl", "{", "}" }, "Previous or next capture" },
        { { "Ctrl", "S" }, "Export as PNG" },
        { { "Esc" }, "Close the capture" },
    };
    const double top = frame.top() + 40;
    const double rowHeight = (frame.bottom() - 10 - top) / double(rows.size());
    // Keys start at 16 and their meanings at 136, so a row of caps has to fit in 120. Four caps of
    // the minimum width with their gaps already take 100.
    const double meaningX = frame.left() + 136;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const KeyRow& row = rows[index];
        const double centerY = top + rowHeight * (double(index) + 0.5);
        drawKeys(painter, frame.left() + 16, centerY, row.keys);
        painter.setPen(text);
        painter.setFont(font(12.5));
        painter.drawText(QRectF(meaningX, centerY - 10, frame.right() - 12 - meaningX, 20), Qt::AlignLeft | Qt::AlignVCenter, row.meaning);
    }
}

void drawHeader(QPainter& painter)
{
    // A small ruler-and-grapple mark beside the heading.
    painter.setPen(QPen(accent, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(28, 22), QPointF(28, 50));
    painter.drawLine(QPointF(22, 22), QPointF(34, 22));
    painter.drawLine(QPointF(22, 50), QPointF(34, 50));

    painter.setPen(title);
    painter.setFont(font(24, QFont::Bold));
    painter.drawText(QPointF(46, 45), QStringLiteral("Tips"));
    // Measured rather than fixed, so that the sentence follows the heading even when another font
    // is substituted.
    const double headingWidth = QFontMetricsF(font(24, QFont::Bold)).horizontalAdvance(QStringLiteral("Tips"));
    painter.setPen(dimText);
    painter.setFont(font(13));
    painter.drawText(QPointF(46 + headingWidth + 14, 44), QStringLiteral("Press a tool's key, then drag across the capture to measure."));
}

void drawFooter(QPainter& painter)
{
    const double centerY = 426;
    painter.setFont(font(12));
    const QString before = QStringLiteral("Drag out of a ruler to place a guide");
    const QString between = QStringLiteral("  \u00b7  ");
    const QString after = QStringLiteral("shows or hides guides");
    const QFontMetricsF metrics(painter.font());
    // The width of the two keys as drawKeys will draw them: Ctrl by the cap formula, a gap of 4,
    // and 22 for the semicolon, whose narrow glyph falls to the minimum width.
    const double keysWidth = std::max(22.0, QFontMetricsF(font(10.5, QFont::Bold)).horizontalAdvance("Ctrl") + 14) + 4 + 22;
    // The whole line is measured before anything is drawn, to centre it: a total of 500 would
    // start at x = 110. The 8 is the space between the last key and the closing words and must
    // match the one added after drawKeys.
    const double total = metrics.horizontalAdvance(before) + metrics.horizontalAdvance(between) + keysWidth + 8 + metrics.horizontalAdvance(after);
    double x = (pictureWidth - total) / 2;
    painter.setPen(dimText);
    painter.drawText(QPointF(x, centerY + 4.5), before);
    x += metrics.horizontalAdvance(before);
    painter.drawText(QPointF(x, centerY + 4.5), between);
    x += metrics.horizontalAdvance(between);
    x = drawKeys(painter, x, centerY, { "Ctrl", ";" }) + 8;
    // Drawing the keys left the cap's pen and bold font on the painter, so both are set again.
    painter.setPen(dimText);
    painter.setFont(font(12));
    painter.drawText(QPointF(x, centerY + 4.5), after);
}

QImage drawPicture()
{
    // A new QImage holds undefined pixels; the gradient below covers the whole picture before
    // anything else is drawn.
    QImage image(pictureWidth * scale, pictureHeight * scale, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);

    QLinearGradient gradient(0, 0, 0, pictureHeight);
    gradient.setColorAt(0, background.lighter(112));
    gradient.setColorAt(1, background.darker(115));
    painter.fillRect(QRectF(0, 0, pictureWidth, pictureHeight), gradient);

    drawHeader(painter);
    // The half coordinates put the border of width 1 on whole units: centred on 20.5, it covers 20
    // to 21, which is two full bitmap pixels. The panels are 12 apart, and both end at 400.5,
    // above the footer centred on 426.
    drawTools(painter, QRectF(20.5, 72.5, 318, 328));
    drawKeyList(painter, QRectF(350.5, 72.5, 349, 328));
    drawFooter(painter);
    // Painting has to end before the image is read for scaling. Both sides are halved, so ignoring
    // the aspect ratio distorts nothing.
    painter.end();
    return image.scaled(pictureWidth, pictureHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts need the application object. It also removes Qt's own options from argc and argv, so
    // the count is checked after it: with "-platform offscreen tips.png" just the path remains.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvel-tips-picture OUTPUT.png\n");
        return 2;
    }
    const QImage picture = drawPicture().convertToFormat(QImage::Format_RGB888);
    // For PNG a low quality value means stronger compression, not lost detail. Exit status 1 tells
    // of a failed write, 2 of wrong usage.
    if (!picture.save(QString::fromLocal8Bit(argv[1]), "PNG", 9)) {
        std::fprintf(stderr, "tarvel-tips-picture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
