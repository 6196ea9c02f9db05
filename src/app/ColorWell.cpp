/*
 * Keeps one colour and lets the user replace it through a dialog. A click reaches the dialog
 * through the base class's clicked signal, and an accepted colour is stored first and announced
 * afterwards, so a listener that asks the well already sees the new value. Colours set by the
 * program go through the same setter but raise no signal. Painting works from the stored colour
 * and the button's own state.
 */
#include "app/ColorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace tarvel {

ColorWell::ColorWell(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(title);
    setAccessibleName(title);
    setToolTip(title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &ColorWell::_openColorDialog);
}

ColorWell::~ColorWell() = default;

void ColorWell::setColor(const QColor& color)
{
    m_color = color;
    // The description spells the alpha first: half-transparent red reads "#80ff0000".
    setAccessibleDescription(color.isValid() ? color.name(QColor::HexArgb) : tr("No colour"));
    update();
}

QSize ColorWell::sizeHint() const
{
    return QSize(44, 24);
}

QSize ColorWell::minimumSizeHint() const
{
    return QSize(24, 18);
}

void ColorWell::_openColorDialog()
{
    // The pointer turns null by itself once the closed dialog is deleted, so this test means
    // "still open".
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    // One dialog per well, closed when done, so that a colour chosen always
    // goes to the well that asked for it.
    auto* dialog = new QColorDialog(m_color.isValid() ? m_color : QColor(Qt::white), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QColorDialog::ShowAlphaChannel);
    dialog->setWindowTitle(text());
    // Cancelling emits no colorSelected and leaves the colour alone. The dialog belongs to the
    // window, so naming the well as context ends the connection if the well goes first.
    connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& chosen) {
        setColor(chosen);
        emit colorChosen(chosen);
    });
    m_dialog = dialog;
    dialog->open();
}

void ColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect frame = rect().adjusted(1, 1, -1, -1);
    // At the hinted 44 x 24 the frame is 42 x 22 and the swatch 36 x 16.
    const QRect swatch = frame.adjusted(3, 3, -3, -3);

    // The well's bezel, pressed while the mouse holds it.
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(palette().color(isDown() ? QPalette::Dark : QPalette::Button));
    painter.drawRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);

    if (m_color.isValid()) {
        // A checkerboard under the colour shows how transparent it is.
        const int cell = 4;
        for (int y = swatch.top(); y <= swatch.bottom(); y += cell) {
            for (int x = swatch.left(); x <= swatch.right(); x += cell) {
                // Cells count from the swatch's corner, so the pattern moves with it: column 0,
                // row 0 is light, column 1, row 0 dark. Cells that overrun the edge are cut to the
                // swatch.
                const bool light = ((x - swatch.left()) / cell + (y - swatch.top()) / cell) % 2 == 0;
                painter.fillRect(QRect(x, y, cell, cell).intersected(swatch), light ? QColor(0xEE, 0xEE, 0xEE) : QColor(0x99, 0x99, 0x99));
            }
        }
        painter.fillRect(swatch, m_color);
    } else {
        painter.fillRect(swatch, Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::red, 1.5));
        painter.drawLine(swatch.bottomLeft(), swatch.topRight());
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(0, 0, 0, 90));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the rectangle's width and height; shrinking
    // by one keeps it inside the swatch.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = frame;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

} // namespace tarvel
