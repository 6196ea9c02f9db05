/*
 * Paints one screen's frozen picture with the shading, the selection and the loupe over it, and
 * passes input on to the session. The setters work out which device pixels change and
 * updateDevicePixels() gathers them in m_dirty; the next update request renders that region into
 * the backing store and flushes it. The first expose either paints everything or leaves the
 * picture to the X server's background. Two units meet here: the picture, selection and pointer
 * are in device pixels, while the window size, m_dirty and the regions given to render() are in
 * points.
 */
#include "capturetool/SelectionWindow.h"

#include "capturetool/Loupe.h"
#include "capturetool/SelectionSession.h"
#include "platform/X11ScreenGrabber.h"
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

// At alpha 80 of 255, white (255) darkens to 175.
const QColor DimColor(0, 0, 0, 80);
const QColor LabelColor(20, 20, 20, 220);
constexpr qreal LabelPoints = 12;
// Space between the selection and its size label, in points.
constexpr qreal LabelGap = 6;

// At least one pixel, so that gaps do not vanish and the font size stays valid at small scales; 12
// points at scale 1.5 give 18.
int devicePixels(qreal points, qreal scale)
{
    return std::max(1, int(std::lround(points * scale)));
}

// The one-pixel ring just outside the rectangle, then a second one outside
// that: the outline leaves every selected pixel as it is.
QRegion outlineRings(const QRect& rect)
{
    // Must cover what paintSelection() draws around the selection, or a moved outline leaves
    // traces behind.
    return QRegion(rect.adjusted(-2, -2, 2, 2)).subtracted(QRegion(rect));
}

QString sizeText(const QRect& selection)
{
    return QString::number(selection.width()) + QChar(0x00D7) + QString::number(selection.height());
}

// Sized in pixels because paint() makes one unit a device pixel; the label is measured and drawn
// with this same font.
QFont labelFont(qreal scale)
{
    QFont font;
    font.setPixelSize(devicePixels(LabelPoints, scale));
    return font;
}

} // namespace

SelectionWindow::SelectionWindow(SelectionSession* session, int area, QScreen* screen, QImage picture)
    : QWindow(screen)
    , m_session(session)
    , m_area(area)
    , m_backingStore(this)
    , m_picture(std::move(picture))
{
    setSurfaceType(QSurface::RasterSurface);
    // Bypassing the window manager keeps it from placing, decorating or focusing the window, so
    // keys depend on the session's keyboard grab.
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
    // The native window must exist before it can be given a background, and this runs before it is
    // mapped. On false, the first expose paints the picture instead.
    create();
    m_backgroundShowsPicture = X11ScreenGrabber::setWindowBackground(connection, quint32(winId()), pixmap);
    return m_backgroundShowsPicture;
}

void SelectionWindow::setPicture(QImage picture)
{
    m_picture = std::move(picture);
}

qreal SelectionWindow::scale() const
{
    return devicePixelRatio();
}

void SelectionWindow::setSelection(std::optional<QRect> selection, bool dimmed)
{
    if (selection == m_selection && dimmed == m_dimmed)
        return;
    QRegion changed;
    // Switching the shading touches every pixel of the picture.
    if (dimmed != m_dimmed) {
        changed = QRegion(m_picture.rect());
    } else {
        const QRegion before = m_selection ? QRegion(*m_selection) : QRegion();
        const QRegion after = selection ? QRegion(*selection) : QRegion();
        // Only pixels that enter or leave the selection change their shade: growing from 100x100
        // to 120x100 repaints a 20x100 strip. The outline and label of both the old and the new
        // selection are added, as they move with it.
        changed = before.xored(after);
        for (const std::optional<QRect>& rect : { m_selection, selection }) {
            if (rect && !rect->isEmpty())
                changed += outlineRings(*rect) + sizeLabelRect(*rect);
        }
    }
    m_selection = selection;
    m_dimmed = dimmed;
    updateDevicePixels(changed);
}

void SelectionWindow::setPointer(std::optional<QPoint> pixel, const QString& text, Qt::Corner loupeCorner)
{
    if (pixel == m_pointer && text == m_pointerText && loupeCorner == m_loupeCorner)
        return;
    // loupeRect() reads the members, so it is taken before and after they change: the old place
    // has to be restored and the new one drawn.
    const QRect before = loupeRect();
    m_pointer = pixel;
    m_pointerText = text;
    m_loupeCorner = loupeCorner;
    updateDevicePixels(QRegion(before) + loupeRect());
}

QRect SelectionWindow::loupeRect() const
{
    return m_pointer ? Loupe::rect(*m_pointer, m_picture.size(), scale(), m_loupeCorner) : QRect();
}

// Used both to find what to repaint and to paint, so the two agree on where the label is.
QRect SelectionWindow::sizeLabelRect(const QRect& selection) const
{
    const qreal s = scale();
    const QFontMetrics metrics(labelFont(s));
    const QSize size(metrics.horizontalAdvance(sizeText(selection)) + devicePixels(10, s), metrics.height() + devicePixels(4, s));
    const int gap = devicePixels(LabelGap, s);
    // Below the selection's bottom-right corner; above its top edge when the
    // screen ends below it; inside its bottom edge when neither has room.
    int top = selection.bottom() + 1 + gap;
    // With a gap of 6, a label 20 high and a picture 1080 high, a selection from row 500 to 1070
    // would put the label at 1077 to 1097, so it moves up to 500 - 6 - 20 = 474. A selection of
    // the full height gives -26 there and ends up inside, at 1054.
    if (top + size.height() > m_picture.height())
        top = selection.top() - gap - size.height();
    if (top < 0)
        top = std::max(0, selection.bottom() + 1 - gap - size.height());
    // Right-aligned with the selection and kept on the picture. The inner max holds the upper
    // bound at 0 or more when the label is wider than the picture, as std::clamp needs ordered
    // bounds.
    const int left = std::clamp(selection.right() + 1 - size.width(), 0, std::max(0, m_picture.width() - size.width()));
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
        // At scale 1.5, device column 10 spans points 6.67 to 7.33, which rounds outward to 6 to 8
        // and grows to 5 to 9.
        points += scaled.toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    m_dirty += points;
    // Qt merges requests made before the next update, so several pointer moves can end in one
    // paint of their joined region.
    requestUpdate();
}

bool SelectionWindow::event(QEvent* event)
{
    if (event->type() != QEvent::UpdateRequest)
        return QWindow::event(event);
    // Until the first expose has been handled nothing is rendered from here.
    if (m_painted && !m_dirty.isEmpty() && isExposed() && !m_picture.isNull())
        render(m_dirty);
    m_dirty = QRegion();
    return true;
}

void SelectionWindow::render(const QRegion& region)
{
    if (m_backingStore.size() != size())
        m_backingStore.resize(size());
    m_backingStore.beginPaint(region);
    {
        // The inner block ends the painter before endPaint(), which must not run while one is
        // still active on the device.
        QPainter painter(m_backingStore.paintDevice());
        // Set while the painter still counts in points, before paint() changes the transform. The
        // clip also keeps the translucent shading off pixels whose picture was not redrawn, which
        // would otherwise darken again with each update.
        painter.setClipRegion(region);
        paint(painter, region);
    }
    m_backingStore.endPaint();
    m_backingStore.flush(region);
}

// Each layer covers the one before: picture, shading, selection with its label, then the loupe on
// top.
void SelectionWindow::paint(QPainter& painter, const QRegion& region)
{
    const qreal s = scale();
    // From here on one unit is one device pixel, so the frozen picture goes
    // to the screen pixel for pixel, at any scale factor.
    painter.setTransform(QTransform::fromScale(1 / s, 1 / s));
    for (const QRect& rect : region) {
        const QRect device = QRectF(rect.x() * s, rect.y() * s, rect.width() * s, rect.height() * s).toAlignedRect();
        const QRect shown = device & m_picture.rect();
        // Rounding outward can reach past the picture's edge; what lies there is filled black.
        if (shown != device)
            painter.fillRect(device, Qt::black);
        if (!shown.isEmpty())
            painter.drawImage(shown.topLeft(), m_picture, shown);
    }
    if (m_dimmed) {
        const QRegion outside = QRegion(m_picture.rect()).subtracted(m_selection ? QRegion(*m_selection) : QRegion());
        for (const QRect& rect : outside)
            painter.fillRect(rect, DimColor);
    }
    if (m_selection && !m_selection->isEmpty())
        paintSelection(painter, *m_selection);
    if (m_pointer)
        Loupe::paint(painter, m_picture, *m_pointer, m_pointerText, s, m_loupeCorner);
}

// For columns 10 to 19 the white ring lies at 9 and 20 and the dark one at 8 and 21, so the
// outline shows against light and dark pictures alike.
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
        // Reports the loss once per exposure; events that come before the window was first exposed
        // are ignored.
        if (m_exposed) {
            m_exposed = false;
            m_session->windowHidden(m_area);
        }
        return;
    }
    m_exposed = true;
    const QRect whole(QPoint(0, 0), size());
    if (!m_painted) {
        m_painted = true;
        // Changes gathered so far are dropped, as this first expose stands for the whole window.
        m_dirty = QRegion();
        // The server has already painted the frozen screen as background;
        // only what is drawn over it will be painted here.
        if (!m_backgroundShowsPicture && !m_picture.isNull())
            render(whole);
        m_session->windowPainted(m_area);
        return;
    }
    // Uncovered again. The backing store holds only what was painted since,
    // so everything is painted once more.
    if (!m_picture.isNull())
        render(whole);
}

void SelectionWindow::mousePressEvent(QMouseEvent* event)
{
    m_session->pointerPressed(m_area, event->position(), event->button());
}

// Under the pointer grab the position may lie outside this window, even at negative coordinates;
// the session finds the screen it belongs to.
void SelectionWindow::mouseMoveEvent(QMouseEvent* event)
{
    m_session->pointerMoved(m_area, event->position());
}

void SelectionWindow::mouseReleaseEvent(QMouseEvent* event)
{
    m_session->pointerReleased(m_area, event->position(), event->button());
}

void SelectionWindow::keyPressEvent(QKeyEvent* event)
{
    m_session->keyPressed(event->key());
}

} // namespace tarvel
