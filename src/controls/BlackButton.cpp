/*
 * Leaves pressing, toggling and grouping to QAbstractButton and does the measuring and drawing
 * itself. The type steers both halves: setType turns it into the base class's checkable and
 * exclusive flags, and _currentImage combines it with the checked and pressed state to choose the
 * picture. imageRect and paintEvent both ask _currentImage, so the place and the picture agree.
 * Changing the type or the image asks for a new layout as well as a repaint, because sizeHint
 * depends on both.
 */
#include "controls/BlackButton.h"

#include "style/DarkStyle.h"
#include "style/DevicePixels.h"
#include "style/UserFont.h"
#include "controls/ControlImages.h"
#include "controls/DarkControlDrawing.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QFocusEvent>
#include <QPainter>

#include <cmath>

namespace tarvel {

namespace {

constexpr double titleIndent = 20;
constexpr double radioInset = 2;
constexpr double controlFontSize = 13;

// For the remaining types an image given to setImage is stored, but neither drawn nor measured.
bool showsCentredImage(BlackButton::Type type)
{
    return type == BlackButton::Type::MomentaryLight || type == BlackButton::Type::MomentaryPushIn;
}

bool isCheckableType(BlackButton::Type type)
{
    switch (type) {
    case BlackButton::Type::PushOnPushOff:
    case BlackButton::Type::Toggle:
    case BlackButton::Type::Switch:
    case BlackButton::Type::Radio:
    case BlackButton::Type::OnOff:
        return true;
    default:
        return false;
    }
}

} // namespace

BlackButton::BlackButton(Type type, QWidget* parent)
    : BlackButton(type, QString(), parent)
{
}

BlackButton::BlackButton(Type type, const QString& title, QWidget* parent)
    : QAbstractButton(parent)
    , m_type(type)
{
    setFont(UserFontOfSize(controlFontSize));
    // Like the window system's controls, reachable with Tab but not taking
    // the focus from the canvas on a click.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setText(title);
    // m_type already holds the type; this call is for the checkable and exclusive flags, which
    // QAbstractButton starts without.
    setType(type);
}

BlackButton::~BlackButton() = default;

BlackButton::Type BlackButton::typeFromStoredValue(qint64 value)
{
    // Compared at full width, before the cast narrows the number: 4294967300 would otherwise wrap
    // to 4 and become a radio button. The stored numbers run from 0 to 7 without a gap, so a new
    // type has to move the upper bound too.
    if (value < 0 || value > 7)
        return Type::MomentaryPushIn;
    return Type(value);
}

void BlackButton::setType(Type type)
{
    m_type = type;
    setCheckable(isCheckableType(type));
    // Written for every type, so that a button changed from Radio to another kind no longer
    // switches off its siblings.
    setAutoExclusive(type == Type::Radio);
    updateGeometry();
    update();
}

void BlackButton::setImage(const VectorImage& image)
{
    m_image = image;
    updateGeometry();
    update();
}

// A null result means there is no picture to draw, which both callers test for. Checked is asked
// before down, so pressing a radio that is already on does not change its picture.
VectorImage BlackButton::_currentImage() const
{
    if (showsCentredImage(m_type))
        return m_image;
    if (m_type != Type::Radio)
        return VectorImage();
    if (isChecked())
        return ControlImages::imageNamed("RadioSelected");
    if (isDown())
        return ControlImages::imageNamed("RadioHighlighted");
    return ControlImages::imageNamed("RadioNormal");
}

QRectF BlackButton::imageRect() const
{
    const VectorImage image = _currentImage();
    if (image.isNull())
        return QRectF();
    const QSizeF size = image.size();
    const QRectF frame(rect());
    if (m_type == Type::Radio)
        return QRectF(QPointF(frame.x() + radioInset, frame.y() + radioInset), size);
    const double x = frame.x() + std::round((frame.width() - size.width()) / 2);
    // One point of the height is left out before halving: a 16-point image in a 25-point frame
    // gets (25 - 1 - 16) / 2 = 4 points above and 5 below. An image larger than the frame gets a
    // negative offset and hangs over the edges.
    const double y = frame.y() + std::round((frame.height() - 1 - size.height()) / 2);
    return QRectF(QPointF(x, y), size);
}

QRectF BlackButton::titleRect() const
{
    const QRectF frame(rect());
    return QRectF(frame.x() + titleIndent, frame.y(), std::max(0.0, frame.width() - titleIndent), frame.height());
}

QSize BlackButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double width = 0;
    double height = std::ceil(metrics.height()) + 4;
    if (m_type == Type::Radio) {
        const QSizeF radio = ControlImages::imageNamed("RadioNormal").size();
        width = radioInset + radio.width();
        height = std::max(height, radio.height() + 2 * radioInset);
    } else if (showsCentredImage(m_type) && !m_image.isNull()) {
        width = m_image.size().width();
        // The extra point is the one imageRect leaves out, so a 16-point image in a 17-point
        // button starts at 0. The font's height counts only when there is a title.
        height = std::max(m_image.size().height() + 1, text().isEmpty() ? 0.0 : height);
    }
    // The title's width replaces the image's instead of adding to it, since the title starts at a
    // fixed indent. An advance of 41.3 points gives 20 + 42 + 2 = 64.
    if (!text().isEmpty())
        width = titleIndent + std::ceil(metrics.horizontalAdvance(text())) + 2;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize BlackButton::minimumSizeHint() const
{
    return sizeHint();
}

void BlackButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isEnabled())
        painter.setOpacity(0.5);

    const VectorImage image = _currentImage();
    if (!image.isNull()) {
        const QRectF target = imageRect();
        const double ratio = DevicePixelRatio(painter);
        // The picture is made for the painter's own ratio; a corner between two device pixels
        // would have it resampled and blurred.
        painter.drawImage(QPointF(AlignedToDevicePixels(target.x(), ratio), AlignedToDevicePixels(target.y(), ratio)),
            image.imageForRatio(ratio));
        if (m_showsFocusRing && m_type == Type::Radio) {
            // The keyboard focus: a thin light ring around the radio.
            painter.setPen(QPen(ColorWithRGB(0x7FB2FF, 0.9), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(target.adjusted(-1, -1, 1, 1));
        }
    }

    // Unlike the radio's ring, this one goes round the whole button and needs no image. The
    // half-point inset keeps the stroke inside the widget, beyond which it would be clipped.
    if (m_showsFocusRing && m_type != Type::Radio) {
        painter.setPen(QPen(ColorWithRGB(0x7FB2FF, 0.9), HairlineWidth(painter)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }

    if (text().isEmpty())
        return;
    const QRectF area = titleRect();
    painter.setFont(font());
    painter.setPen(LightTextColor());
    const QString title = text();
    DrawWithDarkTextStyle(painter, area, [&](QPainter& layer) {
        layer.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    });
}

void BlackButton::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Focus from a click, from the window becoming active again or from a plain setFocus() carries
    // another reason and shows no ring.
    m_showsFocusRing = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
    update();
}

void BlackButton::focusOutEvent(QFocusEvent* event)
{
    m_showsFocusRing = false;
    QAbstractButton::focusOutEvent(event);
    update();
}

} // namespace tarvel
