#include "readout/CursorInfo.h"

#include "readout/CursorInfoView.h"
#include "readout/PointerFollower.h"
#include "platform/MouseLocation.h"
#include "system/ScreenGeometry.h"

#include <QCoreApplication>
#include <QPainterPath>
#include <QRegion>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tarvel {

CursorInfo* CursorInfo::sharedInstance()
{
    static CursorInfo* const instance = new CursorInfo(QCoreApplication::instance());
    return instance;
}

CursorInfo::CursorInfo(QObject* parent)
    : QObject(parent)
{
}

CursorInfo::~CursorInfo()
{
    if (m_tap)
        m_tap->setEnabled(false);
    delete m_window.data();
}

void CursorInfo::setTextForKey(const QString& text, const QString& key)
{
    if (!m_textMap)
        m_textMap.emplace();
    if (!text.isEmpty())
        m_textMap->insert(key, text);
    else
        m_textMap->remove(key);
    // The map keeps its keys in ascending order.
    _setText(m_textMap->isEmpty() ? QString() : m_textMap->first());
}

QString CursorInfo::textForKey(const QString& key) const
{
    if (!m_textMap)
        return {};
    return m_textMap->value(key);
}

void CursorInfo::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    _updateWindow();
}

CursorInfo::State CursorInfo::state() const
{
    if (m_orderedIn)
        return State::Shown;
    if (m_window && m_window->isVisible())
        return State::Fading;
    return State::Hidden;
}

CursorInfoView* CursorInfo::view() const
{
    return m_view.data();
}

bool CursorInfo::isFollowingPointer() const
{
    return m_tap && m_tap->isEnabled();
}

QPointF CursorInfo::windowOriginForMouseLocation(QPointF mouseLocation)
{
    return mouseLocation + originOffset;
}

QPointF CursorInfo::windowTopLeftForPointer(QPointF globalPointer, qreal referenceHeight)
{
    const QPointF mouseLocation = ScreenGeometry::convertPointFromGlobal(globalPointer, referenceHeight);
    const QRectF frame(windowOriginForMouseLocation(mouseLocation), contentSize);
    return ScreenGeometry::convertRectToGlobal(frame, referenceHeight).topLeft();
}

void CursorInfo::_setText(const QString& text)
{
    if (!text.isNull() && text == m_text)
        return;
    m_text = text;
    _updateWindow();
}

void CursorInfo::_updateWindow()
{
    if (m_text.isEmpty() || !m_enabled) {
        _orderOut();
        return;
    }
    _orderIn();
}

void CursorInfo::_orderIn()
{
    if (!m_window)
        _makeWindow();
    m_view->setText(m_text);
    _fitWindowToText();
    if (m_orderedIn)
        return;

    // A fade still running is cut short: the readout jumps back to full
    // opacity and the fade's completion never comes.
    m_fade->stop();
    m_view->setOpacity(1);
    _moveWindowToPointer(MouseLocation::current().globalLocation());
    m_window->show();
    m_window->raise();
    m_window->update();

    m_orderedIn = true;
    if (!m_tap)
        _makeTap();
    m_tap->setEnabled(true);
}

void CursorInfo::_orderOut()
{
    if (!m_orderedIn)
        return;
    m_fade->stop();
    m_fade->setStartValue(m_view->opacity());
    m_fade->setEndValue(0.0);
    m_fade->start();
    m_orderedIn = false;
}

void CursorInfo::_fadeOutDidFinish()
{
    if (!m_window || m_view->opacity() != 0)
        return;
    m_window->hide();
    if (!m_orderedIn && m_tap)
        m_tap->setEnabled(false);
}

void CursorInfo::_makeWindow()
{
    // A tool tip window is not managed by the window manager: it takes no
    // focus, has no frame or task-bar entry, and stays where it is put.
    m_window = new QWidget(nullptr,
        Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
            | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    m_window->setObjectName(QStringLiteral("CursorInfoWindow"));
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    m_window->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    m_window->setFixedSize(contentSize.toSize());

    m_view = new CursorInfoView(m_window);
    m_view->setGeometry(m_window->rect());
    m_view->setText(m_text);

    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(fadeOutMilliseconds);
    m_fade->setEasingCurve(QEasingCurve::Linear);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_view->setOpacity(value.toReal());
    });
    connect(m_fade, &QVariantAnimation::finished, this, &CursorInfo::_fadeOutDidFinish);
}

void CursorInfo::_makeTap()
{
    m_tap = new PointerFollower(this);
    connect(m_tap, &PointerFollower::pointerMoved, this, &CursorInfo::_moveWindowToPointer);
}

void CursorInfo::_moveWindowToPointer(QPointF virtualDesktopPointer)
{
    if (!m_window)
        return;
    const QPointF globalPointer = ScreenGeometry::convertPointFromVirtualDesktop(virtualDesktopPointer);
    const QPointF topLeft = windowTopLeftForPointer(globalPointer, ScreenGeometry::referenceHeight());
    m_window->move(ScreenGeometry::convertPointToVirtualDesktop(topLeft).toPoint());
}

void CursorInfo::_fitWindowToText()
{
    // The window keeps its documented size; only a pill that would not fit
    // (a long or many-line text) widens it to the right or lengthens it
    // downward, so that its top-left corner stays where it belongs.
    const CursorInfoView::Layout layout = CursorInfoView::layoutForText(m_text);
    const QSize size(int(std::max(contentSize.width(), layout.pillRect.width())),
        int(std::max(contentSize.height(), layout.pillRect.height())));
    m_window->setFixedSize(size);
    m_view->setGeometry(m_window->rect());

    // Without a compositing manager the transparent part of the window would
    // show; the mask keeps the window to the pill, one point wider all round
    // so that the pill's soft edge stays inside it.
    QPainterPath outline;
    const QRectF maskRect = layout.pillRect.adjusted(-1, -1, 1, 1).intersected(QRectF(QPointF(0, 0), QSizeF(size)));
    outline.addRoundedRect(maskRect, layout.cornerRadius + 1, layout.cornerRadius + 1);
    const QRegion mask(outline.toFillPolygon().toPolygon());
    if (mask != m_window->mask())
        m_window->setMask(mask);
}

} // namespace tarvel
