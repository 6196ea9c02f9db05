#include "app/TaskbarPresence.h"

#include "platform/TaskbarState.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace tarvel {

namespace {

const char* const skipsTaskbarProperty = "tarvelSkipsTaskbar";

} // namespace

TaskbarPresence::TaskbarPresence(QObject* parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

TaskbarPresence::~TaskbarPresence()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TaskbarPresence::isApplicationWindow(const QWidget* widget)
{
    if (!widget || !widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

bool TaskbarPresence::windowSkipsTaskbar(const QWidget* widget)
{
    return widget && widget->property(skipsTaskbarProperty).toBool();
}

void TaskbarPresence::_apply(QWidget* widget) const
{
    if (!isApplicationWindow(widget))
        return;
    widget->setProperty(skipsTaskbarProperty, !m_showsWindows);
    if (QWindow* window = widget->windowHandle())
        TaskbarState::setWindowSkipsTaskbar(window, !m_showsWindows);
}

void TaskbarPresence::setShowsWindowsInTaskbar(bool shows)
{
    if (shows == m_showsWindows)
        return;
    m_showsWindows = shows;

    const bool wasActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    QPointer<QWidget> keyWindow = QApplication::activeWindow();
    QList<QPointer<QWidget>> visibleWindows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isApplicationWindow(widget) && widget->isVisible())
            visibleWindows.append(widget);
        _apply(widget);
    }
    if (shows)
        return;
    // Leaving the task bar must not cost the user the window in front of
    // them: once the window manager has taken the change, the windows come
    // forward again in their order and the key window takes the focus back.
    QMetaObject::invokeMethod(
        this,
        [wasActive, keyWindow, visibleWindows] {
            for (const QPointer<QWidget>& window : visibleWindows) {
                if (window && window->isVisible())
                    window->raise();
            }
            if (keyWindow && keyWindow->isVisible()) {
                keyWindow->raise();
                if (wasActive)
                    keyWindow->activateWindow();
            }
        },
        Qt::QueuedConnection);
}

bool TaskbarPresence::eventFilter(QObject* watched, QEvent* event)
{
    // The state goes on before the window is mapped, and once more after,
    // when the window manager owns it.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (isApplicationWindow(widget) && (!m_showsWindows || windowSkipsTaskbar(widget))) {
            _apply(widget);
            QPointer<QWidget> shown = widget;
            QMetaObject::invokeMethod(
                this,
                [this, shown] {
                    if (shown)
                        _apply(shown);
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tarvel
