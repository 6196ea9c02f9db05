/*
 * Paints a two-line notice centred over an area and follows the area's size by filtering its
 * resize events. The title is fixed; the second line is whatever setReason was last given, which
 * reasonForScreenshotPath can work out from the file alone.
 */
#include "window/CaptureUnavailableView.h"

#include "analysis/Screenshot.h"

#include <QEvent>
#include <QFileInfo>
#include <QPainter>

namespace tarvel {

CaptureUnavailableView::CaptureUnavailableView(QWidget* area)
    : QWidget(area)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    if (area) {
        area->installEventFilter(this);
        setGeometry(area->rect());
    }
}

QString CaptureUnavailableView::title()
{
    return tr("This capture cannot be shown.");
}

QString CaptureUnavailableView::reasonForScreenshotPath(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return tr("Its image file is missing.");
    // The size comes from the file's header. The last reason is what remains for a file that
    // exists and is not too large by that size.
    const QSize size = Screenshot::headerImageSizeOfFileAtPath(path);
    if (Screenshot::isTooLargeToShow(size))
        return tr("Its image is %1 x %2 pixels, more than a capture can have.").arg(size.width()).arg(size.height());
    return tr("Its image file cannot be read.");
}

void CaptureUnavailableView::setReason(const QString& reason)
{
    m_reason = reason;
    update();
}

bool CaptureUnavailableView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The filter only watches: returning false lets the area handle its resize and other events
    // itself.
    return false;
}

void CaptureUnavailableView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont titleFont = font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF reasonMetrics(font());
    const double gap = 6;
    const double height = titleMetrics.height() + gap + reasonMetrics.height();
    // Both lines are centred as one block: heights of 20 and 14 with the gap make 40, so in an
    // area 200 high the title starts at 80 and the reason at 106.
    const double top = (this->height() - height) / 2;

    painter.setPen(QColor(235, 235, 235));
    painter.setFont(titleFont);
    painter.drawText(QRectF(0, top, width(), titleMetrics.height()), Qt::AlignHCenter | Qt::AlignTop, title());
    painter.setPen(QColor(170, 170, 170));
    painter.setFont(font());
    painter.drawText(QRectF(0, top + titleMetrics.height() + gap, width(), reasonMetrics.height()),
        Qt::AlignHCenter | Qt::AlignTop, m_reason);
}

} // namespace tarvel
