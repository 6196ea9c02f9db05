/*
 * Wraps a main window so that closing and cancelling pass through a delegate before the window
 * acts. Keys, the close button and direct calls meet in the same delegate questions, and a flag
 * set around the window's own close() keeps it from being asked twice. The style given at
 * construction decides the window flags and background, and later whether a toolbar is accepted
 * and how a frame is turned into a content size.
 */
#include "window/CanvasWindow.h"

#include "style/DarkStyle.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QPalette>
#include <QToolBar>

#include <algorithm>

namespace tarvel {

namespace {

constexpr int toolbarMaximumHeight = 40;
constexpr int toolbarSideMargin = 8;

// The keypad flag is masked out before an exact comparison, so Ctrl+W counts but Ctrl+Shift+W does
// not.
bool isCloseKey(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return event->key() == Qt::Key_W && modifiers == Qt::ControlModifier;
}

bool isCancelKey(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier;
}

} // namespace

CanvasWindow::CanvasWindow(Style style, const QRect& contentRect, QWidget* parent)
    : QMainWindow(parent)
    , m_style(style)
{
    // Comes before the geometry and before any showing, because setting window flags hides a
    // window that is already visible.
    _applyStyle();
    if (!contentRect.isEmpty())
        setGeometry(contentRect);
    // The window is its own first responder until a view takes the focus,
    // so that showing it does not hand the keys to the first control.
    setFocus(Qt::OtherFocusReason);
}

CanvasWindow::~CanvasWindow() = default;

QColor CanvasWindow::backgroundColor()
{
    return DarkBackgroundColor();
}

void CanvasWindow::_applyStyle()
{
    Qt::WindowFlags flags = Qt::Window;
    if (m_style == Style::Borderless) {
        flags |= Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
        // Translucency goes together with the frameless flag, and the background is not filled, so
        // that unpainted parts stay transparent.
        setAttribute(Qt::WA_TranslucentBackground);
        setAutoFillBackground(false);
    } else {
        flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
        QPalette colors = palette();
        colors.setColor(QPalette::Window, backgroundColor());
        colors.setColor(QPalette::WindowText, ColorWithRGB(0xD8D8D8));
        setPalette(colors);
        setAutoFillBackground(true);
    }
    if (m_floatsAboveOtherWindows)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    // Keys must reach the window, however its views take the focus.
    setFocusPolicy(Qt::StrongFocus);
    // QMainWindow would otherwise offer its own menu for showing and hiding toolbars.
    setContextMenuPolicy(Qt::NoContextMenu);
}

QRect CanvasWindow::constrainFrameRect(const QRect& frameRect, const QScreen*) const
{
    return frameRect;
}

// Takes ownership of the view. The old one is detached first and deleted from the event loop, so
// code still running in it can finish. Passing the current view again keeps it.
void CanvasWindow::setContentView(QWidget* view)
{
    QWidget* old = takeCentralWidget();
    setCentralWidget(view);
    if (old && old != view)
        old->deleteLater();
}

QRect CanvasWindow::frame() const
{
    return frameGeometry();
}

void CanvasWindow::setFrame(const QRect& frame)
{
    if (m_style == Style::Borderless) {
        setGeometry(frame);
        return;
    }
    // The title bar and borders, as the window manager draws them now.
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    // Qt's resize() takes the content size while move() places the outer frame, so the decoration
    // is subtracted from the size alone. With an outer size of 808×638 and an inner one of 800×600
    // it is 8×38, and a frame of 1000×700 gives a content of 992×662.
    const QSize decoration(outer.width() - inner.width(), outer.height() - inner.height());
    resize(frame.size() - decoration);
    move(frame.topLeft());
}

QRect CanvasWindow::contentRect() const
{
    return geometry();
}

void CanvasWindow::setFloatsAboveOtherWindows(bool floats)
{
    if (floats == m_floatsAboveOtherWindows)
        return;
    m_floatsAboveOtherWindows = floats;
    // Has to be read before the flag changes, since the window is hidden afterwards and would not
    // be shown again.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, floats);
    // Changing the flags hides a window; it comes back where it was.
    if (wasVisible)
        show();
}

void CanvasWindow::setToolbarView(QWidget* view)
{
    // In the borderless style the view is not taken over and stays with the caller.
    if (m_style != Style::Titled)
        return;
    // The old toolbar goes even when the new view is null, so passing null removes it. Its view is
    // deleted with it and must not be used afterwards.
    if (m_toolbar) {
        removeToolBar(m_toolbar);
        m_toolbar->deleteLater();
        m_toolbar = nullptr;
    }
    if (!view)
        return;
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName("Toolbar");
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    toolbar->toggleViewAction()->setEnabled(false);
    toolbar->setAllowedAreas(Qt::TopToolBarArea);
    toolbar->setMaximumHeight(toolbarMaximumHeight);
    // The side margins a platform toolbar keeps around its items.
    toolbar->setContentsMargins(toolbarSideMargin, 0, toolbarSideMargin, 0);
    // The layout's own margins and spacing are cleared so that the side margins set above are the
    // ones that count.
    toolbar->layout()->setContentsMargins(0, 0, 0, 0);
    toolbar->layout()->setSpacing(0);
    toolbar->setStyleSheet("QToolBar { border: none; padding: 0px; margin: 0px; spacing: 0px; }");
    QPalette colors = toolbar->palette();
    colors.setColor(QPalette::Window, backgroundColor());
    colors.setColor(QPalette::Button, backgroundColor());
    toolbar->setPalette(colors);
    toolbar->setAutoFillBackground(true);
    view->setMaximumHeight(toolbarMaximumHeight);
    // Stretches the view across the bar while keeping its own vertical policy.
    view->setSizePolicy(QSizePolicy::Expanding, view->sizePolicy().verticalPolicy());
    toolbar->addWidget(view);
    addToolBar(Qt::TopToolBarArea, toolbar);
    m_toolbar = toolbar;
}

QWidget* CanvasWindow::toolbarView() const
{
    if (!m_toolbar)
        return nullptr;
    // A toolbar holds an added widget through an action, so the view is found again by asking each
    // action for its widget.
    const auto actions = m_toolbar->actions();
    for (QAction* action : actions) {
        if (QWidget* widget = m_toolbar->widgetForAction(action))
            return widget;
    }
    return nullptr;
}

void CanvasWindow::makeKeyAndOrderFront()
{
    show();
    raise();
    activateWindow();
}

void CanvasWindow::orderOut()
{
    hide();
}

// A delegate that answers true has dealt with the request and the window stays as it is. With no
// delegate, or with false, the window closes.
void CanvasWindow::performClose(QObject* sender)
{
    if (CanvasWindowDelegate* handler = delegate(); handler && handler->windowPerformClose(this, sender))
        return;
    _platformClose();
}

void CanvasWindow::cancelOperation(QObject* sender)
{
    if (CanvasWindowDelegate* handler = delegate())
        handler->windowCancelOperation(this, sender);
    // The window itself has nothing to cancel.
}

void CanvasWindow::_platformClose()
{
    // close() delivers closeEvent() before it returns, so the flag covers exactly that event and
    // the delegate is not asked again.
    m_closingItself = true;
    close();
    m_closingItself = false;
}

// Both keys end here whether or not the delegate handles them; other keys go to the base class.
void CanvasWindow::keyPressEvent(QKeyEvent* event)
{
    if (isCancelKey(event)) {
        event->accept();
        cancelOperation(this);
        return;
    }
    if (isCloseKey(event)) {
        event->accept();
        performClose(this);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void CanvasWindow::closeEvent(QCloseEvent* event)
{
    // Only the close button counts as the user's request; closes that the
    // program makes (its own, or quitting) go ahead.
    if (!m_closingItself && event->spontaneous()) {
        // Spontaneous events come from the window system. If the delegate handles the request,
        // ignoring the event keeps the window open.
        if (CanvasWindowDelegate* handler = delegate(); handler && handler->windowPerformClose(this, this)) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

} // namespace tarvel
