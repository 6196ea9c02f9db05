/*
 * Shows a shortcut in a pill-shaped field and takes a new one from the keyboard. Gaining focus
 * suspends the global hot keys, so that their combinations can reach the field, and losing it
 * resumes them. In between, event() offers each key press to performKeyEquivalent, which records
 * it, clears the shortcut, ends the recording or leaves the key to QWidget. Changes made by the
 * user go through _setShortcutAndSendAction and emit activated; setShortcut called directly emits
 * nothing. m_suspendedManager remembers which manager this field has suspended, so that each
 * suspend is matched by one resume.
 */
#include "system/ShortcutView.h"

#include "platform/KeyCodeTable.h"
#include "style/DarkStyle.h"
#include "system/ShortcutManager.h"

#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace tarvel {

namespace {

constexpr quint64 RecordedModifierMask = 0x1E0000;

QPainterPath pillPath(const QRectF& frame)
{
    // Half the shorter side makes the ends full semicircles: a frame of 160 by 22 gets a radius of
    // 11.
    const double radius = std::min(frame.width(), frame.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(frame, radius, radius);
    return path;
}

// A cross knocked out of a disc, in a 14-point square.
QPainterPath clearIconShape()
{
    const double size = ShortcutView::clearIconSize;
    QPainterPath disc;
    disc.addEllipse(QRectF(0, 0, size, size));
    QPainterPath cross;
    cross.moveTo(4.5, 4.5);
    cross.lineTo(9.5, 9.5);
    cross.moveTo(9.5, 4.5);
    cross.lineTo(4.5, 9.5);
    // The two lines of the cross enclose no area, so they are first turned into an outline 1.75
    // points wide that can be subtracted from the disc.
    QPainterPathStroker stroker;
    stroker.setWidth(1.75);
    stroker.setCapStyle(Qt::RoundCap);
    return disc.subtracted(stroker.createStroke(cross));
}

// Keys that only change the modifiers; a combination needs another key.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

} // namespace

ShortcutView::ShortcutView(QWidget* parent)
    : QWidget(parent)
{
    // A click focuses the field unless it lands on the clear icon, which
    // mousePressEvent decides; Tab reaches it as any control.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_MacShowFocusRect);
    setAccessibleName(tr("Shortcut"));
}

ShortcutView::~ShortcutView()
{
    _resumeGlobalShortcuts();
}

void ShortcutView::setShortcut(const std::optional<Shortcut>& shortcut)
{
    // An empty shortcut is stored as none, so the text, the clear icon and the hit test need only
    // ask whether there is a value.
    m_shortcut = shortcut && !shortcut->isEmpty() ? shortcut : std::nullopt;
    setAccessibleDescription(m_shortcut ? m_shortcut->displayString() : QString());
    update();
}

QString ShortcutView::text() const
{
    if (m_shortcut)
        return m_shortcut->displayString();
    return isRecording() ? tr("Type shortcut") : tr("Click to record shortcut");
}

void ShortcutView::setShortcutManager(ShortcutManager* manager)
{
    // A suspension in force moves along: the old manager is resumed before the pointer changes,
    // then the new one is suspended. With a null manager the shared one is used, if it has been
    // made.
    const bool wasSuspended = m_suspendedManager != nullptr;
    _resumeGlobalShortcuts();
    m_shortcutManager = manager;
    if (wasSuspended || isRecording())
        _suspendGlobalShortcuts();
}

QRectF ShortcutView::pillFrame() const
{
    return QRectF(rect()).adjusted(focusRingMargin, focusRingMargin, -focusRingMargin, -focusRingMargin);
}

QRectF ShortcutView::rectOfClearIconForFrame(const QRectF& frame)
{
    // The icon ends 4 points before the frame's right edge. In a frame of 160 by 22 it starts 142
    // points from the left and 4 from the top.
    return QRectF(frame.x() + frame.width() - 18, frame.y() + std::round((frame.height() - clearIconSize) / 2),
        clearIconSize, clearIconSize);
}

bool ShortcutView::isPointInClearIcon(const QPointF& point) const
{
    return m_shortcut && rectOfClearIconForFrame(pillFrame()).contains(point);
}

// Qt's ControlModifier becomes Command and MetaModifier becomes Control, the pairing Qt itself
// uses on macOS. Ctrl+Shift therefore yields CommandKeyMask and ShiftKeyMask together.
quint64 ShortcutView::modifierFlagsForModifiers(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= Shortcut::ShiftKeyMask;
    if (modifiers & Qt::MetaModifier)
        flags |= Shortcut::ControlKeyMask;
    if (modifiers & Qt::AltModifier)
        flags |= Shortcut::OptionKeyMask;
    if (modifiers & Qt::ControlModifier)
        flags |= Shortcut::CommandKeyMask;
    return flags & RecordedModifierMask;
}

quint16 ShortcutView::keyCodeForEvent(const QKeyEvent& event)
{
    // The X keycode names the physical key whatever the layout prints on it.
    if (event.nativeScanCode() == 0)
        return KeyCodeTable::NoKeyCode;
    return KeyCodeTable::keyCodeForXKeycode(event.nativeScanCode());
}

// True means the key is used up; false lets event() pass it on to QWidget.
bool ShortcutView::performKeyEquivalent(QKeyEvent* event)
{
    if (!isRecording())
        return false;
    const int key = event->key();
    if (isModifierKey(key))
        return false;
    const quint64 flags = modifierFlagsForModifiers(event->modifiers());
    // Shift+Tab stays with QWidget, which moves the focus back. Qt may report it as either key,
    // hence both tests.
    if (flags == Shortcut::ShiftKeyMask && (key == Qt::Key_Tab || key == Qt::Key_Backtab))
        return false;
    // Without a modifier nothing is recorded: Backspace and Delete clear the shortcut, Escape ends
    // the recording and leaves the shortcut as it was, and other keys, plain Tab among them, go on
    // to QWidget.
    if (flags == 0) {
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            _setShortcutAndSendAction(std::nullopt);
            return true;
        }
        if (key == Qt::Key_Escape) {
            clearFocus();
            return true;
        }
        return false;
    }
    const quint16 keyCode = keyCodeForEvent(*event);
    if (keyCode == KeyCodeTable::NoKeyCode)
        return false;
    const Shortcut recorded(keyCode, flags);
    // A held combination repeats; it is one change, not many.
    if (event->isAutoRepeat() && m_shortcut == recorded)
        return true;
    _setShortcutAndSendAction(recorded);
    return true;
}

bool ShortcutView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // While recording, combinations are ours, not the window's menu keys.
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the combination as an ordinary key press, which
        // the KeyPress case then records. Keys with no modifier or with Shift alone are not
        // claimed, so a window shortcut that matches one of them still comes first.
        if (isRecording() && !isModifierKey(keyEvent->key())
            && (modifierFlagsForModifiers(keyEvent->modifiers()) & ~Shortcut::ShiftKeyMask) != 0) {
            event->accept();
            return true;
        }
        break;
    }
    // Handled here and not in keyPressEvent, because QWidget::event moves the focus on Tab before
    // it would call keyPressEvent; a combination such as Meta+Tab would be lost.
    case QEvent::KeyPress:
        if (performKeyEquivalent(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void ShortcutView::focusInEvent(QFocusEvent* event)
{
    _suspendGlobalShortcuts();
    QWidget::focusInEvent(event);
    update();
}

void ShortcutView::focusOutEvent(QFocusEvent* event)
{
    _resumeGlobalShortcuts();
    QWidget::focusOutEvent(event);
    update();
}

void ShortcutView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Pressing the icon does not set the focus, so clearing a shortcut does not start a recording.
    if (isPointInClearIcon(event->position())) {
        m_mouseDownInClearIcon = true;
        update();
        event->accept();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void ShortcutView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_mouseDownInClearIcon) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The release counts wherever the pointer is.
    m_mouseDownInClearIcon = false;
    update();
    event->accept();
    // The shortcut may have been removed through setShortcut since the press; then there is
    // nothing to clear and no action is sent.
    if (!m_shortcut)
        return;
    _setShortcutAndSendAction(std::nullopt);
    if (isRecording())
        clearFocus();
}

void ShortcutView::_setShortcutAndSendAction(const std::optional<Shortcut>& shortcut)
{
    // Stored before the signal, so that a receiver reads the new value from the field.
    setShortcut(shortcut);
    emit activated();
    // The action may have made the process's shortcut manager (the first
    // shortcut set); its new hot keys must not fire while recording goes on.
    if (isRecording())
        _suspendGlobalShortcuts();
}

void ShortcutView::_suspendGlobalShortcuts()
{
    ShortcutManager* manager = m_shortcutManager;
    // hasSharedInstance() is asked first because sharedInstance() would make the manager merely to
    // suspend it.
    if (!manager && ShortcutManager::hasSharedInstance())
        manager = &ShortcutManager::sharedInstance();
    // Repeated calls during one recording stop here, which keeps suspend() from being called twice
    // for a single resume().
    if (!manager || manager == m_suspendedManager)
        return;
    _resumeGlobalShortcuts();
    manager->suspend();
    m_suspendedManager = manager;
}

// Does nothing when no manager is held, so focus loss, a manager change and the destructor can all
// call it. The destructor's call gives the hot keys back when the field goes away while recording.
void ShortcutView::_resumeGlobalShortcuts()
{
    if (!m_suspendedManager)
        return;
    m_suspendedManager->resume();
    m_suspendedManager = nullptr;
}

QImage ShortcutView::clearIconImage(bool pressed, double devicePixelRatio)
{
    static QHash<QPair<bool, int>, QImage> cache;
    // The ratio is keyed in hundredths, so 1.25 is stored as 125 and tiny floating-point
    // differences share an image. Entries stay for the life of the process, and the cache has no
    // lock, so calls belong on one thread.
    const auto cacheKey = qMakePair(pressed, int(std::lround(devicePixelRatio * 100)));
    if (const auto found = cache.constFind(cacheKey); found != cache.constEnd())
        return *found;

    const int pixels = int(std::ceil(clearIconSize * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // Lets the painter work in points. Without it the 14-point icon would cover only the top-left
    // quarter of the 28-pixel image made for ratio 2.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, clearIconSize);
    gradient.setColorAt(0, WhiteColor(pressed ? 0.66 : 0.75));
    gradient.setColorAt(1, WhiteColor(pressed ? 0.5 : 0.66));
    painter.fillPath(clearIconShape(), gradient);
    // Ended before the image is copied into the cache, since copying a QImage that is still being
    // painted on makes a deep copy.
    painter.end();
    cache.insert(cacheKey, image);
    return image;
}

QSize ShortcutView::sizeHint() const
{
    // The margin is added on both sides because pillFrame() takes it off again: the pill itself is
    // 160 by 22.
    return QSize(160 + 2 * focusRingMargin, 22 + 2 * focusRingMargin);
}

QSize ShortcutView::minimumSizeHint() const
{
    return QSize(60 + 2 * focusRingMargin, 18 + 2 * focusRingMargin);
}

void ShortcutView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = pillFrame();
    const QPainterPath pill = pillPath(frame);

    QLinearGradient ground(frame.topLeft(), frame.bottomLeft());
    ground.setColorAt(0, WhiteColor(0.95));
    ground.setColorAt(0.5, WhiteColor(1.0));
    ground.setColorAt(1, WhiteColor(1.0));
    painter.fillPath(pill, ground);

    QFont font = this->font();
    if (m_shortcut) {
        const QRectF iconRect = rectOfClearIconForFrame(frame);
        painter.drawImage(iconRect, clearIconImage(m_mouseDownInClearIcon, devicePixelRatioF()));
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QRectF textRect = QRectF(frame.left(), frame.top(), iconRect.right() - frame.left(), frame.height())
                                    .adjusted(3, 2, -3, -2);
        painter.drawText(textRect, Qt::AlignCenter, text());
    } else {
        font.setPixelSize(11);
        painter.setFont(font);
        painter.setPen(WhiteColor(0.5));
        painter.drawText(frame.adjusted(3, 4, -3, -4), Qt::AlignCenter, text());
    }

    if (isRecording()) {
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.6f);
        // The path lies 1.5 points outside the pill and the pen is 3 wide, so the ring runs from
        // the pill's edge to 3 points beyond it. It has to fit within focusRingMargin, or the
        // widget's edge cuts it off.
        painter.strokePath(pillPath(frame.adjusted(-1.5, -1.5, 1.5, 1.5)), QPen(ring, 3));
    }

    // Moved in by half the pen's width, so the one-point line lies wholly inside the pill. It is
    // fainter while the ring is shown.
    const QRectF border = frame.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.strokePath(pillPath(border), QPen(QColor::fromRgbF(0, 0, 0, isRecording() ? 0.15f : 0.33f), 1));
}

} // namespace tarvel
