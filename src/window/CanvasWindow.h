#pragma once

#include "canvasview/WeakLink.h"
#include "window/CanvasWindowDelegate.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QToolBar>

class QScreen;

namespace tarvel {

// The canvas window, in one of two styles:
//
// - Borderless (overlay mode): a frameless top-level window without a
//   window-manager shadow and with a translucent background (the dimmed
//   shroud shows the screen through it where a compositor runs; without one
//   the transparent parts may look opaque). It takes the keyboard focus like
//   any window and may cover the whole screen, panels included.
// - Titled (windowed mode): an ordinary dark, resizable window with close,
//   minimise and maximise buttons, whose toolbar holds one view.
//
// In both, Escape and Ctrl+W (the close button too, in the titled style) go
// to the delegate first; when it does not handle them, Escape does nothing
// further and Ctrl+W closes (hides) the window.
class CanvasWindow final : public QMainWindow {
    Q_OBJECT

public:
    enum class Style {
        Borderless,
        Titled,
    };

    // The content rectangle is in Qt's virtual-desktop coordinates; an empty
    // one leaves the window where the window system puts it.
    explicit CanvasWindow(Style style, const QRect& contentRect = QRect(0, 0, 640, 400), QWidget* parent = nullptr);
    ~CanvasWindow() override;

    Style style() const { return m_style; }
    bool isBorderless() const { return m_style == Style::Borderless; }

    CanvasWindowDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(CanvasWindowDelegate* delegate) { m_delegate = delegate; }

    void performClose(QObject* sender = nullptr);
    void cancelOperation(QObject* sender = nullptr);

    bool canBecomeKeyWindow() const { return true; }
    bool canBecomeMainWindow() const { return true; }
    // The rectangle unchanged: the window may cover the whole screen.
    QRect constrainFrameRect(const QRect& frameRect, const QScreen* screen) const;

    // The window's root view (its central widget); the window owns it.
    QWidget* contentView() const { return centralWidget(); }
    void setContentView(QWidget* view);

    // The frame in Qt's virtual-desktop coordinates: the whole window,
    // title bar included.
    QRect frame() const;
    void setFrame(const QRect& frame);
    // The rectangle of the content view in virtual-desktop coordinates.
    QRect contentRect() const;

    // Above ordinary windows (overlay mode), or among them.
    bool floatsAboveOtherWindows() const { return m_floatsAboveOtherWindows; }
    void setFloatsAboveOtherWindows(bool floats);

    // Titled style: the toolbar showing the view, at most 40 points high,
    // 8 points in from the window's sides, fixed (no handle, no menu, not
    // movable). The window owns the view.
    // Null in the borderless style, or with no view.
    QToolBar* toolbar() const { return m_toolbar; }
    void setToolbarView(QWidget* view);
    QWidget* toolbarView() const;

    // Shows the window in front and gives it the keyboard focus.
    void makeKeyAndOrderFront();
    void orderOut();

    static QColor backgroundColor();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void _applyStyle();
    void _platformClose();

    Style m_style;
    WeakLink<CanvasWindowDelegate> m_delegate;
    QPointer<QToolBar> m_toolbar;
    bool m_floatsAboveOtherWindows = false;
    bool m_closingItself = false;
};

} // namespace tarvel
