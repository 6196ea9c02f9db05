#include "capturetool/SelectionWindow.h"

#include "capturetool/Loupe.h"
#include "capturetool/SelectionSession.h"
#include "capturetool/X11ScreenGrabber.h"
#include "platform/X11Connection.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace tarvel {

namespace {

const QColor DimColor(0, 0, 0, 80);
const QColor LabelColor(20, 20, 20, 220);
constexpr qreal LabelPoints = 12;
// Space between the selection and its size label, in points.
constexpr qreal LabelGap = 6;

int devicePixels(qreal points, qreal scale)
{
    return std::max(1, int(std::lround(points * scale)));
}

// The one-pixel ring just outside the rectangle, then a second one outside
// that: the outline leaves every selected pixel as it is.
QRegion outlineRings(const QRect& rect)
{
    return QRegion(rect.adjusted(-2, -2, 2, 2)).subtracted(QRegion(rect));
}

QString sizeText(const QRect& selection)
{
    return QString::number(selection.width()) + QChar(0x00D7) + QString::number(selection.height());
}

QFont labelFont(qreal scale)
{
    QFont font;
    font.setPixelSize(devicePixels(LabelPoints, scale));
    return font;
}

} // namespace

SelectionWindow::SelectionWindow(SelectionSession* session, int area, QScreen* screen, QImage picture)
    : QWindow(screen)
    , session_(session)
    , area_(area)
    , backingStore_(this)
    , picture_(std::move(picture))
{
    setSurfaceType(QSurface::RasterSurface);
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    setTitle(QStringLiteral("tarvel-screencapture"));
    setScreen(screen);
    setGeometry(screen->geometry());
    setCursor(Qt::CrossCursor);
}

bool SelectionWindow::showPixmapAsBackground(quint32 pixmap)
{
    xcb_connection_t* connection = qtX11Connection();
    if (!connection || pixmap == 0)
        return false;
    create();
    backgroundShowsPicture_ = X11ScreenGrabber::setWindowBackground(connection, quint32(winId()), pixmap);
    return backgroundShowsPicture_;
}

void SelectionWindow::setPicture(QImage picture)
{
    picture_ = std::move(picture);
}

qreal SelectionWindow::scale() const
{
    return devicePixelRatio();
}

void SelectionWindow::setSelection(std::optional<QRect> selection, bool dimmed)
{
    if (selection == selection_ && dimmed == dimmed_)
        return;
    QRegion changed;
    if (dimmed != dimmed_) {
        changed = QRegion(picture_.rect());
    } else {
        const QRegion before = selection_ ? QRegion(*selection_) : QRegion();
        const QRegion after = selection ? QRegion(*selection) : QRegion();
        changed = before.xored(after);
        for (const std::optional<QRect>& rect : { selection_, selection }) {
            if (rect && !rect->isEmpty())
                changed += outlineRings(*rect) + sizeLabelRect(*rect);
        }
    }
    selection_ = selection;
    dimmed_ = dimmed;
    updateDevicePixels(changed);
}

void SelectionWindow::setPointer(std::optional<QPoint> pixel, const QString& text, Qt::Corner loupeCorner)
{
    if (pixel == pointer_ && text == pointerText_ && loupeCorner == loupeCorner_)
        return;
    const QRect before = loupeRect();
    pointer_ = pixel;
    pointerText_ = text;
    loupeCorner_ = loupeCorner;
    updateDevicePixels(QRegion(before) + loupeRect());
}

QRect SelectionWindow::loupeRect() const
{
    return pointer_ ? Loupe::rect(*pointer_, picture_.size(), scale(), loupeCorner_) : QRect();
}

QRect SelectionWindow::sizeLabelRect(const QRect& selection) const
{
    const qreal s = scale();
    const QFontMetrics metrics(labelFont(s));
    const QSize size(metrics.horizontalAdvance(sizeText(selection)) + devicePixels(10, s), metrics.height() + devicePixels(4, s));
    const int gap = devicePixels(LabelGap, s);
    // Below the selection's bottom-right corner; above its top edge when the
    // screen ends below it; inside its bottom edge when neither has room.
    int top = selection.bottom() + 1 + gap;
    if (top + size.height() > picture_.height())
        top = selection.top() - gap - size.height();
    if (top < 0)
        top = std::max(0, selection.bottom() + 1 - gap - size.height());
    const int left = std::clamp(selection.right() + 1 - size.width(), 0, std::max(0, picture_.width() - size.width()));
    return QRect(QPoint(left, top), size);
}

void SelectionWindow::updateDevicePixels(const QRegion& region)
{
    if (region.isEmpty())
        return;
    const qreal s = scale();
    QRegion points;
    for (const QRect& rect : region) {
        // Rounded outward, and a point more, so that fractional scales
        // leave no pixel of the change unpainted.
        const QRectF scaled(rect.x() / s, rect.y() / s, rect.width() / s, rect.height() / s);
        points += scaled.toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    dirty_ += points;
    requestUpdate();
}

bool SelectionWindow::event(QEvent* event)
{
    if (event->type() != QEvent::UpdateRequest)
        return QWindow::event(event);
    if (painted_ && !dirty_.isEmpty() && isExposed() && !picture_.isNull())
        render(dirty_);
    dirty_ = QRegion();
    return true;
}

void SelectionWindow::render(const QRegion& region)
{
    if (backingStore_.size() != size())
        backingStore_.resize(size());
    backingStore_.beginPaint(region);
    {
        QPainter painter(backingStore_.paintDevice());
        painter.setClipRegion(region);
        paint(painter, region);
    }
    backingStore_.endPaint();
    backingStore_.flush(region);
}

void SelectionWindow::paint(QPainter& painter, const QRegion& region)
{
    const qreal s = scale();
    // From here on one unit is one device pixel, so the frozen picture goes
    // to the screen pixel for pixel, at any scale factor.
    painter.setTransform(QTransform::fromScale(1 / s, 1 / s));
    for (const QRect& rect : region) {
        const QRect device = QRectF(rect.x() * s, rect.y() * s, rect.width() * s, rect.height() * s).toAlignedRect();
        const QRect shown = device & picture_.rect();
        if (shown != device)
            painter.fillRect(device, Qt::black);
        if (!shown.isEmpty())
            painter.drawImage(shown.topLeft(), picture_, shown);
    }
    if (dimmed_) {
        const QRegion outside = QRegion(picture_.rect()).subtracted(selection_ ? QRegion(*selection_) : QRegion());
        for (const QRect& rect : outside)
            painter.fillRect(rect, DimColor);
    }
    if (selection_ && !selection_->isEmpty())
        paintSelection(painter, *selection_);
    if (pointer_)
        Loupe::paint(painter, picture_, *pointer_, pointerText_, s, loupeCorner_);
}

void SelectionWindow::paintSelection(QPainter& painter, const QRect& selection)
{
    const QRect inner = selection.adjusted(-1, -1, 1, 1);
    const QRect outer = selection.adjusted(-2, -2, 2, 2);
    for (const QRect& rect : QRegion(outer).subtracted(QRegion(inner)))
        painter.fillRect(rect, QColor(0, 0, 0, 140));
    for (const QRect& rect : QRegion(inner).subtracted(QRegion(selection)))
        painter.fillRect(rect, Qt::white);

    const QRect label = sizeLabelRect(selection);
    painter.fillRect(label, LabelColor);
    painter.setFont(labelFont(scale()));
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignCenter, sizeText(selection));
}

void SelectionWindow::exposeEvent(QExposeEvent*)
{
    if (!isExposed()) {
        if (exposed_) {
            exposed_ = false;
            session_->windowHidden(area_);
        }
        return;
    }
    exposed_ = true;
    const QRect whole(QPoint(0, 0), size());
    if (!painted_) {
        painted_ = true;
        dirty_ = QRegion();
        // The server has already painted the frozen screen as background;
        // only what is drawn over it will be painted here.
        if (!backgroundShowsPicture_ && !picture_.isNull())
            render(whole);
        session_->windowPainted(area_);
        return;
    }
    // Uncovered again. The backing store holds only what was painted since,
    // so everything is painted once more.
    if (!picture_.isNull())
        render(whole);
}

void SelectionWindow::mousePressEvent(QMouseEvent* event)
{
    session_->pointerPressed(area_, event->position(), event->button());
}

void SelectionWindow::mouseMoveEvent(QMouseEvent* event)
{
    session_->pointerMoved(area_, event->position());
}

void SelectionWindow::mouseReleaseEvent(QMouseEvent* event)
{
    session_->pointerReleased(area_, event->position(), event->button());
}

void SelectionWindow::keyPressEvent(QKeyEvent* event)
{
    session_->keyPressed(event->key());
}

} // namespace tarvel
