#include "app/TutorialWindowController.h"

#include "app/ApplicationResources.h"
#include "platform/Log.h"
#include "platform/NativeWindowGeometry.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSvgRenderer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace tarvel {

namespace {

const QString arrowResource = QStringLiteral(":/app/TutorialArrow.svg");
// A tray host embeds the icon a moment after it is shown; its place is
// asked for this often, this many times, before the arrow gives up.
constexpr int placeRetryMilliseconds = 100;
constexpr int placeAttempts = 50;
// A tray host may lay its panel out again once the icon is in (trayer moves
// it a few points along), so the arrow follows the icon for this many
// retries' time after it shows.
constexpr int followChecks = 30;

// The picture of the arrow in a window that never takes the focus or a
// click.
class TutorialArrowView final : public QWidget {
public:
    explicit TutorialArrowView(bool pointsDown)
        : QWidget(nullptr,
              Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
                  | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
        , m_pointsDown(pointsDown)
        , m_renderer(arrowResource)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("Tarvel Tutorial Arrow"));
        setFixedSize(TutorialWindowController::arrowSize());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_pointsDown) {
            painter.translate(0, height());
            painter.scale(1, -1);
        }
        m_renderer.render(&painter, QRectF(rect()));
    }

private:
    bool m_pointsDown = false;
    QSvgRenderer m_renderer;
};

} // namespace

TutorialWindowController::TutorialWindowController(QObject* parent)
    : QObject(parent)
{
    registerApplicationResources();
}

TutorialWindowController::~TutorialWindowController()
{
    orderOut();
}

QSize TutorialWindowController::arrowSize()
{
    registerApplicationResources();
    const QSvgRenderer renderer(arrowResource);
    return renderer.isValid() ? renderer.defaultSize() : QSize(64, 96);
}

TutorialWindowController::Frames TutorialWindowController::calculateStartAndEndFrame(
    const QRect& statusItemRect, const QSize& arrowSize, const QRect& screenRect)
{
    Frames frames;
    int x = statusItemRect.x() + qRound(statusItemRect.width() / 2.0) - qRound(arrowSize.width() / 2.0);
    // An icon at the screen's edge is pointed at by an arrow kept whole.
    if (!screenRect.isEmpty())
        x = std::clamp(x, screenRect.left(), std::max(screenRect.left(), screenRect.right() + 1 - arrowSize.width()));
    // Below the icon, its height less 8 points beneath its lower edge, as
    // an arrow under a menu-bar item rests; above it when that leaves the
    // screen (a tray at the bottom).
    const int belowY = statusItemRect.y() + 2 * statusItemRect.height() - 8;
    const bool fitsBelow = screenRect.isEmpty() || belowY + arrowSize.height() <= screenRect.bottom() + 1;
    frames.pointsDown = !fitsBelow;
    const int y = fitsBelow ? belowY : statusItemRect.y() - statusItemRect.height() + 8 - arrowSize.height();
    frames.endFrame = QRect(QPoint(x, y), arrowSize);
    frames.startFrame = frames.endFrame.translated(0, frames.pointsDown ? -riseDistance : riseDistance);
    return frames;
}

void TutorialWindowController::orderInWithStatusItem(QSystemTrayIcon* statusItem)
{
    m_statusItem = statusItem;
    m_attempts = 0;
    if (!m_placeTimer) {
        m_placeTimer = new QTimer(this);
        m_placeTimer->setInterval(placeRetryMilliseconds);
        connect(m_placeTimer, &QTimer::timeout, this, &TutorialWindowController::_tryToShow);
    }
    _tryToShow();
}

QRect TutorialWindowController::_screenRectOfStatusItem() const
{
    if (!m_statusItem)
        return {};
    const QRect rect = m_statusItem->geometry();
    if (rect.isEmpty())
        return {};
    // Qt places the icon's window where it made it, not where the tray
    // host has embedded it; the window system knows better.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->inherits("QSystemTrayIconSys") || !widget->windowHandle())
            continue;
        const QRect embedded = NativeWindowGeometry::globalRect(widget->windowHandle());
        if (!embedded.isEmpty())
            return embedded;
    }
    return rect;
}

void TutorialWindowController::_followStatusItem()
{
    if (++m_attempts >= followChecks)
        m_placeTimer->stop();
    const QRect statusItemRect = _screenRectOfStatusItem();
    if (statusItemRect.isEmpty() || statusItemRect == m_statusItemRect)
        return;
    _calculateStartAndEndFrame(statusItemRect);
    if (m_rise && m_rise->state() == QAbstractAnimation::Running)
        m_rise->setEndValue(m_frames.endFrame.topLeft());
    else
        m_window->move(m_frames.endFrame.topLeft());
}

void TutorialWindowController::_calculateStartAndEndFrame(const QRect& statusItemRect)
{
    m_statusItemRect = statusItemRect;
    QScreen* screen = QGuiApplication::screenAt(statusItemRect.center());
    const QRect screenRect = screen ? screen->geometry() : QRect();
    m_frames = calculateStartAndEndFrame(statusItemRect, arrowSize(), screenRect);
}

void TutorialWindowController::_tryToShow()
{
    if (!m_statusItem) {
        m_placeTimer->stop();
        return;
    }
    if (m_window) {
        _followStatusItem();
        return;
    }
    const QRect statusItemRect = _screenRectOfStatusItem();
    if (statusItemRect.isEmpty()) {
        if (++m_attempts >= placeAttempts) {
            m_placeTimer->stop();
            logMessage(QStringLiteral("TutorialWindowController"), QStringLiteral("the tray gives no place for the icon; no arrow"));
        } else if (!m_placeTimer->isActive()) {
            m_placeTimer->start();
        }
        return;
    }
    _calculateStartAndEndFrame(statusItemRect);
    m_attempts = 0;
    m_placeTimer->start();

    auto* window = new TutorialArrowView(m_frames.pointsDown);
    window->setWindowOpacity(0.0);
    window->move(m_frames.startFrame.topLeft());
    window->show();
    m_window = window;

    // CSS's ease-out curve.
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    auto* group = new QParallelAnimationGroup(window);
    auto* rise = new QPropertyAnimation(window, "pos", group);
    m_rise = rise;
    rise->setStartValue(m_frames.startFrame.topLeft());
    rise->setEndValue(m_frames.endFrame.topLeft());
    auto* fade = new QPropertyAnimation(window, "windowOpacity", group);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    for (QPropertyAnimation* animation : { rise, fade }) {
        animation->setDuration(fadeInMilliseconds);
        animation->setEasingCurve(easeOut);
        group->addAnimation(animation);
    }
    connect(group, &QAbstractAnimation::finished, this, &TutorialWindowController::didFinishShowing);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void TutorialWindowController::orderOut()
{
    if (m_placeTimer)
        m_placeTimer->stop();
    m_statusItem = nullptr;
    if (m_window) {
        m_window->hide();
        delete m_window.data();
    }
}

} // namespace tarvel
