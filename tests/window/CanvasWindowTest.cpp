/*
 * Shows real CanvasWindow objects and checks their flags, geometry, toolbar and content, and who
 * answers Escape and Ctrl+W. A recording delegate counts the requests that reach it and answers
 * with a flag set by the test, so a test can tell both whether the window asked and what it did
 * with the answer. Tests that send keys first show the window and wait for it to become active,
 * because focus depends on that. Widgets handed to a window pass into its ownership, except a
 * toolbar view that a borderless window turns down.
 */
#include "window/CanvasWindow.h"

#include "controls/BlackTextField.h"

#include "TestSupport.h"

#include <QScreen>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// The answers default to true, meaning the delegate has dealt with the request and the window does
// nothing further. A test sets one to false to hand the request back to the window.
class RecordingWindowDelegate final : public CanvasWindowDelegate {
public:
    bool handlesClose = true;
    bool handlesCancel = true;
    int closes = 0;
    int cancels = 0;

    bool windowPerformClose(CanvasWindow*, QObject*) override
    {
        ++closes;
        return handlesClose;
    }
    bool windowCancelOperation(CanvasWindow*, QObject*) override
    {
        ++cancels;
        return handlesCancel;
    }
};

// Activation comes from the window system by way of the event loop, so it is polled for while
// events are processed. Callers assert on the result, since keys and focus mean little in an
// inactive window.
bool showAndActivate(CanvasWindow& window)
{
    window.makeKeyAndOrderFront();
    return test::processEventsUntil([&] { return window.isActiveWindow(); });
}

TEST(CanvasWindowTest, StylesOfTheTwoModes)
{
    CanvasWindow overlay(CanvasWindow::Style::Borderless, QRect(10, 20, 640, 400));
    EXPECT_TRUE(overlay.isBorderless());
    EXPECT_TRUE(overlay.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(overlay.windowFlags() & Qt::NoDropShadowWindowHint);
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(overlay.geometry(), QRect(10, 20, 640, 400));
    // A frameless window must still be able to take the keys, or Escape and Ctrl+W would not reach
    // it.
    EXPECT_TRUE(overlay.canBecomeKeyWindow());
    EXPECT_TRUE(overlay.canBecomeMainWindow());

    CanvasWindow windowed(CanvasWindow::Style::Titled);
    EXPECT_FALSE(windowed.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(windowed.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(windowed.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(windowed.windowFlags() & Qt::WindowMaximizeButtonHint);
    // The titled window is filled through its palette, where the borderless one has a translucent
    // background instead.
    EXPECT_EQ(windowed.palette().color(QPalette::Window), CanvasWindow::backgroundColor());
}

TEST(CanvasWindowTest, FramesAreNotConstrained)
{
    CanvasWindow window(CanvasWindow::Style::Borderless);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Fifty points past the screen on all four sides; the rectangle has to come back unchanged.
    const QRect beyond = screen.adjusted(-50, -50, 50, 50);
    EXPECT_EQ(window.constrainFrameRect(beyond, QGuiApplication::primaryScreen()), beyond);
    window.setFrame(screen);
    EXPECT_EQ(window.frame(), screen);
    // Without a title bar the content takes up the whole frame, so both rectangles are equal.
    EXPECT_EQ(window.contentRect(), screen);
}

TEST(CanvasWindowTest, FloatsAboveOtherWindowsWhenAsked)
{
    CanvasWindow window(CanvasWindow::Style::Borderless);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(showAndActivate(window));
    // Qt hides a shown widget when its window flags change, so the window has to show itself
    // again. The frameless flag must also survive, which it would not if the flags were replaced
    // by the new one alone.
    window.setFloatsAboveOtherWindows(true);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    window.setFloatsAboveOtherWindows(false);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(CanvasWindowTest, BorderlessWindowBecomesKeyAndHandsEscapeToItsDelegate)
{
    CanvasWindow window(CanvasWindow::Style::Borderless, QRect(0, 0, 300, 200));
    RecordingWindowDelegate delegate;
    window.setDelegate(&delegate);
    auto* field = new BlackTextField;
    window.setContentView(field);
    ASSERT_TRUE(showAndActivate(window));
    // The field takes the focus so that the keys start at a child and have to travel up to the
    // window.
    field->setFocus();
    ASSERT_TRUE(test::processEventsUntil([&] { return field->hasFocus(); }));

    // From the focused view up to the window.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(delegate.cancels, 1);
    // The delegate answered true, so the window stays open after Escape, and after Ctrl+W below.
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(delegate.closes, 1);
    EXPECT_TRUE(window.isVisible());
}

TEST(CanvasWindowTest, UnhandledRequestsAreTheWindowsOwn)
{
    CanvasWindow window(CanvasWindow::Style::Titled, QRect(0, 0, 300, 200));
    RecordingWindowDelegate delegate;
    delegate.handlesClose = false;
    delegate.handlesCancel = false;
    window.setDelegate(&delegate);
    ASSERT_TRUE(showAndActivate(window));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(delegate.cancels, 1);
    // An unhandled Escape leaves the window open, while the unhandled close request below does
    // close it.
    EXPECT_TRUE(window.isVisible());
    window.performClose(nullptr);
    EXPECT_EQ(delegate.closes, 1);
    EXPECT_FALSE(window.isVisible());
}

TEST(CanvasWindowTest, WithoutADelegateCtrlWCloses)
{
    CanvasWindow window(CanvasWindow::Style::Borderless, QRect(0, 0, 300, 200));
    {
        // The delegate dies at the end of this block while the window lives on. The window has to
        // notice and report null, or the next close request would go through a dangling pointer.
        RecordingWindowDelegate gone;
        window.setDelegate(&gone);
    }
    EXPECT_EQ(window.delegate(), nullptr);
    ASSERT_TRUE(showAndActivate(window));
    QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
}

TEST(CanvasWindowTest, ProgramClosesDoNotAskTheDelegate)
{
    CanvasWindow window(CanvasWindow::Style::Titled, QRect(0, 0, 300, 200));
    RecordingWindowDelegate delegate;
    window.setDelegate(&delegate);
    ASSERT_TRUE(showAndActivate(window));
    // As quitting closes windows: it must not be refused.
    EXPECT_TRUE(window.close());
    // The delegate would have answered true and kept the window open, so the count of zero shows
    // that close() goes past it, unlike performClose().
    EXPECT_EQ(delegate.closes, 0);
}

TEST(CanvasWindowTest, ToolbarOfTheTitledWindow)
{
    CanvasWindow windowed(CanvasWindow::Style::Titled, QRect(0, 0, 800, 600));
    auto* bar = new QWidget;
    // The height of 40 set here is what the toolbar's maximum height is checked against below.
    bar->resize(500, 40);
    windowed.setToolbarView(bar);
    ASSERT_NE(windowed.toolbar(), nullptr);
    EXPECT_EQ(windowed.toolbarView(), bar);
    EXPECT_FALSE(windowed.toolbar()->isMovable());
    EXPECT_FALSE(windowed.toolbar()->isFloatable());
    EXPECT_EQ(windowed.toolbar()->maximumHeight(), 40);
    EXPECT_EQ(windowed.toolBarArea(windowed.toolbar()), Qt::TopToolBarArea);

    CanvasWindow overlay(CanvasWindow::Style::Borderless);
    auto* ignored = new QWidget;
    // A borderless window makes no toolbar and does not take the view over, so it still belongs to
    // the test and is deleted here.
    overlay.setToolbarView(ignored);
    EXPECT_EQ(overlay.toolbar(), nullptr);
    delete ignored;
}

TEST(CanvasWindowTest, ContentViewIsReplaced)
{
    CanvasWindow window(CanvasWindow::Style::Borderless);
    // A QPointer turns null when its object is destroyed, which lets the test watch the old view's
    // end without touching freed memory.
    QPointer<QWidget> first = new QWidget;
    window.setContentView(first);
    EXPECT_EQ(window.contentView(), first);
    auto* second = new QWidget;
    window.setContentView(second);
    EXPECT_EQ(window.contentView(), second);
    // The replaced view is deleted later rather than at once, so its deferred deletion is
    // delivered by hand before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

} // namespace
} // namespace tarvel

namespace tarvel {
namespace {

TEST(CanvasWindowTest, TheWindowKeepsTheKeysUntilAViewTakesThem)
{
    CanvasWindow window(CanvasWindow::Style::Borderless, QRect(0, 0, 300, 200));
    auto* root = new QWidget;
    auto* control = new BlackTextField(root);
    control->setFocusPolicy(Qt::TabFocus);
    window.setContentView(root);
    ASSERT_TRUE(showAndActivate(window));
    // The field can be reached by Tab, but nothing has asked for the focus yet, so activation must
    // leave it with the window itself.
    EXPECT_EQ(QApplication::focusWidget(), &window);
}

} // namespace
} // namespace tarvel
