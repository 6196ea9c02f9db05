#include "canvasview/MeasurementLabel.h"

#include "canvasview/MeasurementLabelLayer.h"
#include "canvasview/PopInAnimation.h"
#include "style/UserFont.h"
#include "settings/MeasurementText.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace tarvel {

namespace {

constexpr double labelFontSize = 13;
constexpr double horizontalPadding = 12;
constexpr double verticalPadding = 4;
const QPointF textOrigin(6, 2);
// The pop-in overshoots to this scale; the label may paint that far out.
constexpr double largestPopInScale = 1.1;
// A canvas may show tens of thousands of labels at once, so what every
// label draws alike is made once: each piece of text is shaped once, and
// each pill once per size and position within a device pixel (in steps of
// this fraction of a pixel, which no eye tells apart).
constexpr double pillPhaseSteps = 16;
constexpr qsizetype maximumCachedPieces = 4096;
constexpr size_t maximumCachedPills = 4096;

QFont unsmoothedFont(QFont font)
{
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoSubpixelAntialias));
    return font;
}

// The text of a label split where shaping cannot join glyphs (at the thin
// spaces of a size text), so that a few shaped pieces serve every label;
// each piece in turn, the whole line when it has no thin space, without
// making a list of them.
template<typename Visit>
void forEachPieceOf(const QString& line, const Visit& visit)
{
    static const QString thinSpace(QChar(0x2009));
    qsizetype start = 0;
    for (qsizetype index = line.indexOf(thinSpace.front()); index >= 0; index = line.indexOf(thinSpace.front(), start)) {
        if (index > start)
            visit(line.mid(start, index - start));
        visit(thinSpace);
        start = index + 1;
    }
    if (start == 0) {
        if (!line.isEmpty())
            visit(line);
    } else if (start < line.size()) {
        visit(line.mid(start));
    }
}

struct ShapedPiece {
    QList<QGlyphRun> runs;
    // The runs' positions are from the top of a line this high above the
    // baseline.
    double ascent = 0;
    double advance = 0;
};

// Pieces are kept by their text alone: every label shapes with one font.
const ShapedPiece& shapedPiece(const QString& piece, const QFont& font)
{
    static QHash<QString, ShapedPiece> pieces;
    if (const auto found = pieces.constFind(piece); found != pieces.cend())
        return *found;
    if (pieces.size() >= maximumCachedPieces)
        pieces.clear();
    QTextLayout layout(piece, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    ShapedPiece shaped;
    if (line.isValid()) {
        shaped.runs = layout.glyphRuns();
        shaped.ascent = line.ascent();
        shaped.advance = line.horizontalAdvance();
    }
    return *pieces.insert(piece, shaped);
}

double shapedAdvance(const QString& line, const QFont& font)
{
    double advance = 0;
    forEachPieceOf(line, [&](const QString& piece) { advance += shapedPiece(piece, font).advance; });
    return advance;
}

void drawShapedLine(QPainter& painter, const QString& line, const QFont& font, QPointF baselineOrigin)
{
    double x = baselineOrigin.x();
    forEachPieceOf(line, [&](const QString& piece) {
        const ShapedPiece& shaped = shapedPiece(piece, font);
        for (const QGlyphRun& run : shaped.runs)
            painter.drawGlyphRun(QPointF(x, baselineOrigin.y() - shaped.ascent), run);
        x += shaped.advance;
    });
}

QPainterPath pillPath(const QSizeF& pill)
{
    const double radius = std::min(pill.width(), pill.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), pill), radius, radius);
    return path;
}

const QColor& pillColor()
{
    static const QColor color = QColor::fromRgbF(0, 0, 0, 0.75f);
    return color;
}

// The pill drawn at a device pixel's fraction (phase) into an image of
// device pixels.
const QImage& pillSprite(const QSizeF& pill, double ratio, QPointF phase)
{
    using Key = std::tuple<double, double, double, double, double>;
    static std::map<Key, QImage> sprites;
    const Key key { pill.width(), pill.height(), ratio, phase.x(), phase.y() };
    if (const auto found = sprites.find(key); found != sprites.end())
        return found->second;
    if (sprites.size() >= maximumCachedPills)
        sprites.clear();
    const QSize size(int(std::ceil(pill.width() * ratio + phase.x())) + 1, int(std::ceil(pill.height() * ratio + phase.y())) + 1);
    QImage sprite(size, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
        QPainter painter(&sprite);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(phase);
        painter.scale(ratio, ratio);
        painter.fillPath(pillPath(pill), pillColor());
    }
    return sprites.emplace(key, std::move(sprite)).first->second;
}

// Fills the pill at the painter's origin; from a sprite when the painter
// only moves and scales evenly (no pop-in under way).
void fillPill(QPainter& painter, const QSizeF& pill)
{
    const QTransform device = painter.deviceTransform();
    const double ratio = device.m11();
    if (device.type() > QTransform::TxScale || ratio <= 0 || device.m22() != ratio || ratio > 8) {
        painter.fillPath(pillPath(pill), pillColor());
        return;
    }
    const QPointF origin = device.map(QPointF(0, 0));
    const auto split = [](double coordinate) {
        double whole = std::floor(coordinate);
        double phase = std::round((coordinate - whole) * pillPhaseSteps) / pillPhaseSteps;
        if (phase >= 1) {
            whole += 1;
            phase = 0;
        }
        return std::pair { whole, phase };
    };
    const auto [x, phaseX] = split(origin.x());
    const auto [y, phaseY] = split(origin.y());
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e9 || std::abs(y) > 1e9) {
        painter.fillPath(pillPath(pill), pillColor());
        return;
    }
    const QImage& sprite = pillSprite(pill, ratio, QPointF(phaseX, phaseY));
    // The sprite's pixels go one to one onto device pixels. Only the
    // transform changes, so it alone is put back: saving the whole state
    // costs more than drawing the sprite.
    const QTransform world = painter.worldTransform();
    painter.setWorldTransform(QTransform::fromTranslate(x, y) * device.inverted() * world);
    painter.drawImage(QPointF(0, 0), sprite);
    painter.setWorldTransform(world);
}

} // namespace

MeasurementLabel::MeasurementLabel(const QRectF& frame, QObject* parent)
    : QObject(parent)
    , m_frame(frame)
{
    m_sublayer.setObserver(this);
    m_sublayer.setFrame(bounds());
}

MeasurementLabel::~MeasurementLabel()
{
    m_sublayer.setObserver(nullptr);
    if (m_layer)
        m_layer->_labelWillGo(this);
}

void MeasurementLabel::setOwningObjectView(MeasurementLabelOwner* view)
{
    m_owningObjectView = WeakLink<MeasurementLabelOwner>(view);
    m_hasCurrentText = false;
    _setNeedsDisplay();
}

void MeasurementLabel::updateText()
{
    m_hasCurrentText = false;
    m_needsLayout = true;
    m_sublayer.setNeedsDisplay();
}

void MeasurementLabel::doPopInAnimationWithDuration(double seconds)
{
    // The pill grows about the centre of the layer, which must fill the
    // label's current frame first.
    layoutIfNeeded();
    AddPopInAnimation(m_sublayer, seconds);
    // Must come after the animations are added, since it sets the outsets to zero when the
    // sublayer has none.
    _updateDrawingOutsets();
}

void MeasurementLabel::setFrame(const QRectF& frame)
{
    if (frame == m_frame)
        return;
    const bool resized = frame.size() != m_frame.size();
    m_frame = frame;
    if (resized) {
        m_needsLayout = true;
        // The layer fills the label; its animations grow about its centre,
        // so it follows at once rather than at the next layout.
        m_sublayer.setFrame(bounds());
        if (m_sublayer.hasAnimations())
            _updateDrawingOutsets();
    }
    _setNeedsDisplay();
}

void MeasurementLabel::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    _setNeedsDisplay();
}

void MeasurementLabel::layoutIfNeeded()
{
    if (!m_needsLayout)
        return;
    m_needsLayout = false;
    m_sublayer.setFrame(bounds());
    if (m_sublayer.hasAnimations())
        _updateDrawingOutsets();
}

const MeasurementLabel::TextAttributes& MeasurementLabel::_attributes()
{
    static const TextAttributes attributes = [] {
        // Font smoothing off, for measuring and drawing alike.
        const QFont font = unsmoothedFont(UserFontOfSize(labelFontSize));
        const QFontMetricsF metrics(font);
        const double maximumLineHeight = double(font.pixelSize()) + 1;
        const double lineHeight = std::min(metrics.lineSpacing(), maximumLineHeight);
        // A line shorter than the font's own keeps its descent and loses the
        // difference above the glyphs.
        const double baseline = lineHeight - metrics.descent();
        return TextAttributes { font, Qt::white, Qt::AlignHCenter, 0, maximumLineHeight, lineHeight, baseline };
    }();
    return attributes;
}

QString MeasurementLabel::text() const
{
    const MeasurementLabelOwner* owner = owningObjectView();
    const QRectF rect = owner ? owner->measuredRect() : QRectF();
    const MeasurementLabelStyle style = owner ? owner->measurementLabelStyle() : MeasurementLabelStyle::None;
    switch (style) {
    case MeasurementLabelStyle::Width:
        return MeasurementString(rect.width());
    case MeasurementLabelStyle::Height:
        return MeasurementString(rect.height());
    case MeasurementLabelStyle::Size:
        return MeasurementSizeString(rect.width(), rect.height());
    case MeasurementLabelStyle::None:
        break;
    }
    return QString();
}

QSizeF MeasurementLabel::_textSize(const QString& text) const
{
    if (text.isEmpty())
        return QSizeF(0, 0);
    if (text == m_measuredText)
        return m_measuredTextSize;
    const TextAttributes& attributes = _attributes();
    const QStringList lines = text.split(QLatin1Char('\n'));
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, shapedAdvance(line, attributes.font));
    const double height = lines.size() * attributes.lineHeight + (lines.size() - 1) * attributes.lineSpacing;
    m_measuredText = text;
    m_measuredTextSize = QSizeF(width, height);
    return m_measuredTextSize;
}

QSizeF MeasurementLabel::_pillSize(const QString& text) const
{
    const QSizeF textSize = _textSize(text);
    // Rounding up before padding gives whole numbers: text of 30.2 by 14 makes a pill of 43 by 18.
    return QSizeF(std::ceil(textSize.width()) + horizontalPadding, std::ceil(textSize.height()) + verticalPadding);
}

QSizeF MeasurementLabel::intrinsicContentSize() const
{
    return _pillSize(text());
}

const QString& MeasurementLabel::_currentText() const
{
    if (!m_hasCurrentText) {
        m_currentText = text();
        m_hasCurrentText = true;
    }
    return m_currentText;
}

QSizeF MeasurementLabel::layoutContentSize() const
{
    return _pillSize(_currentText());
}

void MeasurementLabel::_updateDrawingOutsets()
{
    EdgeInsets outsets = EdgeInsets::zero();
    if (m_sublayer.hasAnimations()) {
        // The pill grows about the layer's centre, so each side needs half of
        // the overshoot of the larger of the layer and the pill.
        const QSizeF pill = _pillSize(text());
        const double width = std::max(bounds().width(), pill.width());
        const double height = std::max(bounds().height(), pill.height());
        const double horizontal = std::ceil(width * (largestPopInScale - 1) / 2) + 1;
        const double vertical = std::ceil(height * (largestPopInScale - 1) / 2) + 1;
        outsets = { vertical, horizontal, vertical, horizontal };
    }
    if (outsets == m_drawingOutsets)
        return;
    m_drawingOutsets = outsets;
    _setNeedsDisplay();
}

void MeasurementLabel::_setLayer(MeasurementLabelLayer* layer)
{
    m_layer = layer;
    m_paintedArea = QRectF();
}

void MeasurementLabel::_setNeedsDisplay()
{
    if (!m_layer)
        return;
    const QRectF area = m_hidden ? QRectF() : paintedArea();
    m_layer->_labelNeedsDisplay(m_paintedArea, area);
    m_paintedArea = area;
}

void MeasurementLabel::paint(QPainter& painter) const
{
    painter.save();
    painter.translate(m_frame.topLeft());
    _drawLayer(painter, m_sublayer);
    painter.restore();
}

bool MeasurementLabel::_paintUnanimated(QPainter& painter, const QTransform& base) const
{
    if (m_sublayer.hasAnimations())
        return false;
    // As paint() moves the painter to the frame; the layer's transform and
    // opacity are then the identity and one.
    QTransform transform = base;
    transform.translate(m_frame.x(), m_frame.y());
    painter.setWorldTransform(transform);
    const QString& currentText = _currentText();
    fillPill(painter, _pillSize(currentText));
    if (!currentText.isEmpty())
        _drawText(painter, currentText, textOrigin);
    return true;
}

void MeasurementLabel::_drawLayer(QPainter& painter, const Layer& layer) const
{
    if (&layer != &m_sublayer)
        return;
    const QString& currentText = _currentText();
    const QSizeF pill = _pillSize(currentText);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(painter.opacity() * layer.presentationOpacity());
    painter.setTransform(layer.presentationTransform(), true);

    fillPill(painter, pill);

    if (!currentText.isEmpty())
        _drawText(painter, currentText, textOrigin);
    painter.restore();
}

void MeasurementLabel::_drawText(QPainter& painter, const QString& text, const QPointF& origin) const
{
    const TextAttributes& attributes = _attributes();
    const QSizeF size = _textSize(text);
    const QStringList lines = text.split(QLatin1Char('\n'));

    // A hard shadow: the glyphs in opaque black one point lower (whatever
    // the pop-in's scale), under the glyphs in white.
    const QTransform transform = painter.transform();
    const auto drawLines = [&](const QColor& color) {
        painter.setPen(color);
        double top = origin.y();
        for (const QString& line : lines) {
            const double indent = lines.size() == 1 ? 0 : (size.width() - shapedAdvance(line, attributes.font)) / 2;
            drawShapedLine(painter, line, attributes.font, QPointF(origin.x() + indent, top + attributes.baseline));
            top += attributes.lineHeight + attributes.lineSpacing;
        }
    };
    painter.setTransform(transform * QTransform::fromTranslate(0, 1));
    drawLines(Qt::black);
    painter.setTransform(transform);
    drawLines(attributes.foreground);
}

} // namespace tarvel
