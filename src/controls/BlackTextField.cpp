/*
 * Restyles a QLineEdit through its font, palette and a graphics effect, and leaves editing and
 * text drawing to the base class. The one thing painted here is the box behind the text, whose
 * look depends on the keyboard focus, so both focus handlers ask for a repaint.
 */
#include "controls/BlackTextField.h"

#include "style/UserFont.h"
#include "controls/DarkControlDrawing.h"
#include "controls/DarkTextShadowEffect.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace tarvel {

namespace {

constexpr double controlFontSize = 13;

} // namespace

BlackTextField::BlackTextField(QWidget* parent)
    : BlackTextField(QString(), parent)
{
}

BlackTextField::BlackTextField(const QString& text, QWidget* parent)
    : QLineEdit(text, parent)
{
    setFrame(false);
    QFont font = UserFontOfSize(controlFontSize);
    // Subpixel smoothing needs a known opaque ground, and this field is drawn on a transparent
    // one.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoSubpixelAntialias));
    setFont(font);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // The widget takes ownership of the effect.
    setGraphicsEffect(new DarkTextShadowEffect(this));
    _applyPalette();
}

BlackTextField::~BlackTextField() = default;

QColor BlackTextField::textColor()
{
    return LightTextColor();
}

QColor BlackTextField::selectionColor()
{
    return WhiteColor(0.5);
}

void BlackTextField::_applyPalette()
{
    QPalette colors = palette();
    // Both groups get the same colours, so the field looks the same when its window is not the
    // active one.
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        colors.setColor(group, QPalette::Base, Qt::transparent);
        colors.setColor(group, QPalette::Window, Qt::black);
        colors.setColor(group, QPalette::Text, textColor());
        colors.setColor(group, QPalette::Highlight, selectionColor());
        colors.setColor(group, QPalette::HighlightedText, textColor());
        colors.setColor(group, QPalette::PlaceholderText, WhiteColor(0.5));
    }
    // The disabled group changes just its ground and its text, which is dimmed to half opacity or
    // grey as WhiteColor defines it.
    colors.setColor(QPalette::Disabled, QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Disabled, QPalette::Text, WhiteColor(0.5));
    setPalette(colors);
}

void BlackTextField::setDrawsBackground(bool draws)
{
    if (draws == m_drawsBackground)
        return;
    m_drawsBackground = draws;
    update();
}

QSize BlackTextField::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(120, int(std::ceil(metrics.height())) + 6);
}

void BlackTextField::_drawBackground(QPainter& painter)
{
    const QRectF bounds(rect());
    FillWithGradient(painter, bounds, WhiteColor(1, 0.25), WhiteColor(1, 0), -90);
    const QColor outline = isEditing() ? WhiteColor(0.3) : WhiteColor(0.5, 0.25);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    // A pen 1 wide is centred on its path, so the half-point inset keeps the whole outline inside
    // the field.
    painter.drawRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
}

void BlackTextField::paintEvent(QPaintEvent* event)
{
    // The box also appears during editing when the background is off. The inner block ends this
    // painter before the base class opens its own on the same widget, since only one may be active
    // at a time; the box goes first to lie under the text.
    if (m_drawsBackground || isEditing()) {
        QPainter painter(this);
        _drawBackground(painter);
    }
    QLineEdit::paintEvent(event);
}

void BlackTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    update();
}

void BlackTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    update();
}

} // namespace tarvel
