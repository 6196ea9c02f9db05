/*
 * Reads a help text from the resources, lays it out in a frameless pop-up and places that beside
 * an anchor widget. The size is settled in the constructor from the wrapped text, and the later
 * placement relies on it. Resizing cuts the window to a rounded shape, and painting fills and
 * outlines a shape of the same radius. Closing deletes the object, so it must live on the heap and
 * not be used afterwards.
 */
#include "window/GrappleHelpPopover.h"

#include "style/DarkStyle.h"
#include "window/ControllerResources.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>

#include <algorithm>

namespace tarvel {

namespace {

constexpr double cornerRadius = 8;
constexpr int anchorGap = 4;

} // namespace

QString GrappleHelpPopover::helpText()
{
    // path() registers the resources first, so the file can be found whatever ran before.
    QFile file(ControllerResources::path(QStringLiteral("GrappleHelp.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

GrappleHelpPopover::GrappleHelpPopover(const QString& text, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("GrappleHelp"));
    m_textField = new QLabel(text, this);
    m_textField->setWordWrap(true);
    m_textField->setTextFormat(Qt::PlainText);
    m_textField->setTextInteractionFlags(Qt::NoTextInteraction);
    m_textField->setAttribute(Qt::WA_TranslucentBackground);
    QPalette colors = m_textField->palette();
    colors.setColor(QPalette::WindowText, ColorWithRGB(0xE0E0E0));
    m_textField->setPalette(colors);
    m_textField->setFixedWidth(textWidth);
    // The height depends on the wrapping, so the width is fixed first; a text 100 high gives a
    // window of 392 by 132.
    m_textField->setFixedHeight(m_textField->heightForWidth(textWidth));
    m_textField->move(margin, margin);
    resize(textWidth + 2 * margin, m_textField->height() + 2 * margin);
}

GrappleHelpPopover::~GrappleHelpPopover() = default;

void GrappleHelpPopover::showRelativeToWidget(QWidget* anchor)
{
    if (!anchor) {
        show();
        return;
    }
    const QPoint anchorBottom = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    QPoint topLeft(anchorBottom.x() - width() / 2, anchorBottom.y() + anchorGap);
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // Without the inner max, a pop-up wider than the screen would give std::clamp an upper
        // bound below the lower one, which is undefined.
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - width())));
        // No room below: above the anchor instead.
        if (topLeft.y() + height() > area.bottom())
            topLeft.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - anchorGap - height());
    }
    move(topLeft);
    show();
}

void GrappleHelpPopover::resizeEvent(QResizeEvent*)
{
    // Round corners that need no compositor.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void GrappleHelpPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // Half a pixel inwards keeps the 1-pixel outline wholly inside the widget.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(outline, QColor::fromRgbF(0.12f, 0.12f, 0.12f, 0.96f));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.18f), 1));
    painter.drawPath(outline);
}

} // namespace tarvel
