#include "canvasview/MeasurementLabel.h"

#include "style/DarkStyle.h"
#include "canvasview/PopInAnimation.h"
#include "style/UserFont.h"
#include "platform/IntegerGeometry.h"
#include "settings/MeasurementText.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tarvel {

namespace {

constexpr double labelFontSize = 13;
constexpr double horizontalPadding = 12;
constexpr double verticalPadding = 4;
const QPointF textOrigin(6, 2);
// The pop-in overshoots to this scale; the label may paint that far out.
constexpr double largestPopInScale = 1.1;

} // namespace

MeasurementLabel::MeasurementLabel(const QRectF& frame, QWidget* parent)
    : LayerView(frame, parent)
{
    connect(&m_sublayer, &Layer::needsDisplay, this, &LayerView::setNeedsDisplay);
    connect(&m_sublayer, &Layer::animationsDidEnd, this, [this] { setDrawingOutsets(EdgeInsets::zero()); });
    m_sublayer.setFrame(bounds());
    m_sublayer.setNeedsDisplay();
}

MeasurementLabel::~MeasurementLabel()
{
    m_sublayer.disconnect(this);
}

void MeasurementLabel::setOwningObjectView(MeasurementLabelOwner* view)
{
    m_owningObjectView = WeakLink<MeasurementLabelOwner>(view);
    m_forwardingGesture = false;
}

void MeasurementLabel::updateText()
{
    updateGeometry();
    setNeedsLayout();
    m_sublayer.setNeedsDisplay();
}

void MeasurementLabel::doPopInAnimationWithDuration(double seconds)
{
    // The pill grows about the centre of the layer, which must fill the
    // label's current frame first.
    layoutIfNeeded();
    AddPopInAnimation(m_sublayer, seconds);
    _updateDrawingOutsets();
}

const QFont& MeasurementLabel::_font() const
{
    if (!m_font)
        m_font = UserFontOfSize(labelFontSize);
    return *m_font;
}

const MeasurementLabel::TextAttributes& MeasurementLabel::_attributes() const
{
    if (!m_attributes) {
        const QFont& font = _font();
        m_attributes = TextAttributes {
            font,
            Qt::white,
            Qt::AlignHCenter,
            0,
            double(font.pixelSize()) + 1,
        };
    }
    return *m_attributes;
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
    const QFontMetricsF metrics(attributes.font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const double lineHeight = std::min(metrics.lineSpacing(), attributes.maximumLineHeight);
    const double height = lines.size() * lineHeight + (lines.size() - 1) * attributes.lineSpacing;
    m_measuredText = text;
    m_measuredTextSize = QSizeF(width, height);
    return m_measuredTextSize;
}

QSizeF MeasurementLabel::_pillSize(const QString& text) const
{
    const QSizeF textSize = _textSize(text);
    return QSizeF(std::ceil(textSize.width()) + horizontalPadding, std::ceil(textSize.height()) + verticalPadding);
}

QSizeF MeasurementLabel::intrinsicContentSize() const
{
    return _pillSize(text());
}

QSize MeasurementLabel::sizeHint() const
{
    return IntegerGeometry::ceilSize(intrinsicContentSize());
}

void MeasurementLabel::layoutSubviews()
{
    // The label's layer simply fills it; there is nothing of the base to run.
    m_sublayer.setFrame(bounds());
    if (m_sublayer.hasAnimations())
        _updateDrawingOutsets();
}

void MeasurementLabel::_updateDrawingOutsets()
{
    if (!m_sublayer.hasAnimations()) {
        setDrawingOutsets(EdgeInsets::zero());
        return;
    }
    // The pill grows about the layer's centre, so each side needs half of
    // the overshoot of the larger of the layer and the pill.
    const QSizeF pill = _pillSize(text());
    const double width = std::max(bounds().width(), pill.width());
    const double height = std::max(bounds().height(), pill.height());
    const double horizontal = std::ceil(width * (largestPopInScale - 1) / 2) + 1;
    const double vertical = std::ceil(height * (largestPopInScale - 1) / 2) + 1;
    setDrawingOutsets({ vertical, horizontal, vertical, horizontal });
}

void MeasurementLabel::drawRect(QPainter& painter, const QRectF&)
{
    _drawLayer(painter, m_sublayer);
}

void MeasurementLabel::_drawLayer(QPainter& painter, const Layer& layer)
{
    if (&layer != &m_sublayer)
        return;
    const QString currentText = text();
    const QSizeF pill = _pillSize(currentText);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(layer.presentationOpacity());
    painter.setTransform(layer.presentationTransform(), true);

    const QRectF pillRect(QPointF(0, 0), pill);
    const double radius = std::min(pill.width(), pill.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(pillRect, radius, radius);
    painter.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.75f));

    if (!currentText.isEmpty())
        _drawText(painter, currentText, textOrigin);
    painter.restore();
}

void MeasurementLabel::_drawText(QPainter& painter, const QString& text, const QPointF& origin)
{
    const TextAttributes& attributes = _attributes();
    const QSizeF size = _textSize(text);
    const QFontMetricsF metrics(attributes.font);
    const double lineHeight = std::min(metrics.lineSpacing(), attributes.maximumLineHeight);
    // A line shorter than the font's own keeps its descent and loses the
    // difference above the glyphs.
    const double baseline = lineHeight - metrics.descent();
    const QRectF area = QRectF(origin, size).adjusted(-2, -2, 2, 2);

    DrawWithDarkTextStyle(painter, area, [&](QPainter& layer) {
        layer.setFont(attributes.font);
        layer.setPen(attributes.foreground);
        const QStringList lines = text.split(QLatin1Char('\n'));
        double top = origin.y();
        for (const QString& line : lines) {
            const double indent = (size.width() - metrics.horizontalAdvance(line)) / 2;
            layer.drawText(QPointF(origin.x() + indent, top + baseline), line);
            top += lineHeight + attributes.lineSpacing;
        }
    });
}

bool MeasurementLabel::_forwardToOwningView(QMouseEvent* event)
{
    auto* owner = dynamic_cast<QWidget*>(owningObjectView());
    if (!owner)
        return false;
    QMouseEvent forwarded(event->type(), owner->mapFromGlobal(event->globalPosition()), event->scenePosition(),
        event->globalPosition(), event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    forwarded.setTimestamp(event->timestamp());
    // The owner's superviews see the event when the owner passes it on, so
    // the label keeps it either way and never hands it to its own superview.
    QCoreApplication::sendEvent(owner, &forwarded);
    event->accept();
    return true;
}

void MeasurementLabel::mousePressEvent(QMouseEvent* event)
{
    m_forwardingGesture = _forwardToOwningView(event);
    if (!m_forwardingGesture)
        LayerView::mousePressEvent(event);
}

void MeasurementLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_forwardingGesture = _forwardToOwningView(event);
    if (!m_forwardingGesture)
        LayerView::mouseDoubleClickEvent(event);
}

void MeasurementLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (m_forwardingGesture && _forwardToOwningView(event))
        return;
    LayerView::mouseMoveEvent(event);
}

void MeasurementLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool forwarding = m_forwardingGesture;
    if (event->buttons() == Qt::NoButton)
        m_forwardingGesture = false;
    if (forwarding && _forwardToOwningView(event))
        return;
    LayerView::mouseReleaseEvent(event);
}

} // namespace tarvel
