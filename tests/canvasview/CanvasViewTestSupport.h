/*
 * Puts a canvas view on screen with a controller that records what the view asks of it, and sends
 * that view mouse and key events by hand. A test builds a CanvasHarness, checks isReady() and adds
 * objects to its canvas; the canvas reports them to FakeController, which gives them views through
 * CanvasObjectViews. Events go straight to the widget and are handled before the sending call
 * returns, so the delegate calls made meanwhile can be checked in calls right afterwards. The
 * modifier override outlasts the helper that sets it and goes into later events, until it is
 * replaced or the harness's destructor clears it.
 */
#pragma once

// A stand-in for the canvas window controller and the screens, windows and
// input that the canvas view tests need.

#include "analysis/Screenshot.h"
#include "canvasview/CanvasObjectView.h"
#include "canvasview/CanvasObjectViews.h"
#include "canvasview/ObjectViewFactory.h"
#include "canvasview/CanvasView.h"
#include "canvasview/CanvasViewDelegate.h"
#include "canvasview/GuideObjectView.h"
#include "canvasview/LineObjectView.h"
#include "canvasview/MarqueeObjectView.h"
#include "canvasview/RectangleObjectView.h"
#include "model/Canvas.h"
#include "model/CanvasDelegate.h"
#include "model/Guide.h"
#include "model/Line.h"
#include "model/Marquee.h"
#include "model/Rectangle.h"
#include "platform/ModifierState.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace tarvel::test {

// Pixels that tell their column and row apart.
inline QColor fixturePixel(int x, int y)
{
    // 37 and 53 are odd, so red does not repeat within 256 columns nor green within 256 rows:
    // column 7 gives 259 % 256 = 3. Blue alternates like a chessboard, so a shift by one pixel
    // changes it too.
    return QColor((x * 37) % 256, (y * 53) % 256, (x + y) % 2 ? 40 : 200);
}

inline std::shared_ptr<const Screenshot> makeFixtureScreenshot(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBX8888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, fixturePixel(x, y));
    }
    return Screenshot::screenshotWithImage(image);
}

// One recorded delegate call. Equality compares the operation and the identity of the view, not
// the view's contents; calls that concern no object view leave the pointer null.
struct ViewCall {
    QString operation;
    const CanvasObjectView* view = nullptr;
    bool operator==(const ViewCall&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in ViewCall's namespace.
// It prints the address without following it, so a view that is already deleted can still appear
// in a failure message.
inline void PrintTo(const ViewCall& call, std::ostream* stream)
{
    *stream << call.operation.toStdString() << "(" << static_cast<const void*>(call.view) << ")";
}

// Plays the canvas view's owner: the canvas's objects get their views in
// the canvas view as the canvas editor's do (CanvasObjectViews), and every
// canvas view delegate call is recorded in order with the answers the test
// sets.
class FakeController final : public CanvasDelegate, public CanvasViewDelegate {
public:
    std::vector<ViewCall> calls;
    std::function<bool(CanvasObjectView*)> shouldTrack = [](CanvasObjectView*) { return true; };
    bool mouseDownAnswer = true;
    // Plays the selected tool when set: its answer replaces mouseDownAnswer.
    std::function<bool(CanvasView*, QMouseEvent*)> mouseDownHandler;
    bool makesDuplicates = true;
    std::optional<QCursor> toolCursor;
    // Positions of the drag events in the view's coordinates, rounded to whole pixels. takeCalls()
    // does not empty this list.
    std::vector<QPoint> drags;
    // Makes the view of an added object; the kinds' views by default.
    std::function<CanvasObjectView*(const std::shared_ptr<CanvasObject>&)> viewFactory = &FakeController::makeView;

    void setCanvasView(CanvasView* view) { objectViews.setCanvasView(view); }

    CanvasObjectView* viewFor(const std::shared_ptr<CanvasObject>& object) const
    {
        return objectViews.viewOfObject(object.get());
    }

    // Hands over the record and leaves calls empty, so the next check sees only what happened
    // since this one.
    std::vector<ViewCall> takeCalls() { return std::exchange(calls, {}); }

    static CanvasObjectView* makeView(const std::shared_ptr<CanvasObject>& object)
    {
        return ObjectViewFactory::viewForCanvasObject(object);
    }

    void canvasDidChangeHiddenGroupNames(Canvas&) override { }
    void canvasDidAddObject(Canvas&, const std::shared_ptr<CanvasObject>& object) override
    {
        objectViews.addViewForObject(object);
    }
    void canvasDidUpdateObject(Canvas&, const std::shared_ptr<CanvasObject>& object) override
    {
        objectViews.updateViewOfObject(object);
    }
    // Records the view that the removal returns, so that a test can match it against a pointer it
    // took from viewFor() earlier.
    void canvasDidRemoveObject(Canvas&, const std::shared_ptr<CanvasObject>& object) override
    {
        calls.push_back({ "removed", objectViews.removeViewOfObject(object) });
    }
    void canvasDidSelectObject(Canvas&, const std::shared_ptr<CanvasObject>&) override { }
    void canvasDidUnselectObject(Canvas&, const std::shared_ptr<CanvasObject>&) override { }

    std::optional<QCursor> cursorForCanvasView(CanvasView*) override { return toolCursor; }
    // The request is recorded even when it is refused. Otherwise the copy goes into the canvas
    // first, because it is canvasDidAddObject that makes its view; viewFor() can find that view
    // only once the canvas has reported the addition.
    CanvasObjectView* canvasViewDuplicateObjectView(CanvasView* view, CanvasObjectView* objectView) override
    {
        calls.push_back({ "duplicate", objectView });
        if (!makesDuplicates || !objectView->canvasObject())
            return nullptr;
        auto copy = objectView->canvasObject()->duplicate();
        if (!copy)
            return nullptr;
        view->canvas()->addCanvasObject(copy);
        return viewFor(copy);
    }
    void canvasViewObjectViewDoubleClick(CanvasView*, CanvasObjectView* objectView) override
    {
        calls.push_back({ "doubleClick", objectView });
    }
    void canvasViewDidFinalizeNewbornWithView(CanvasView*, CanvasObjectView* objectView) override
    {
        calls.push_back({ "didFinalizeNewborn", objectView });
    }
    // The question is recorded before shouldTrack is asked, so it stands in calls even when the
    // answer is no, and ahead of anything the callback itself records.
    bool canvasViewShouldTrackObjectView(CanvasView*, CanvasObjectView* objectView) override
    {
        calls.push_back({ "shouldTrack", objectView });
        return shouldTrack(objectView);
    }
    void canvasViewWillTrackObjectView(CanvasView*, CanvasObjectView* objectView) override
    {
        calls.push_back({ "willTrack", objectView });
    }
    void canvasViewDidTrackObjectView(CanvasView*, CanvasObjectView* objectView) override
    {
        calls.push_back({ "didTrack", objectView });
    }
    void canvasViewMouseMovedWithEvent(CanvasView*, QMouseEvent*) override { calls.push_back({ "mouseMoved" }); }
    void canvasViewMouseExitedWithEvent(CanvasView*, QEvent*) override { calls.push_back({ "mouseExited" }); }
    // Recorded before the handler runs, so calls that the handler causes follow their mouseDown in
    // the list.
    bool canvasViewMouseDownWithEvent(CanvasView* view, QMouseEvent* event) override
    {
        calls.push_back({ "mouseDown" });
        return mouseDownHandler ? mouseDownHandler(view, event) : mouseDownAnswer;
    }
    void canvasViewMouseDraggedWithEvent(CanvasView*, QMouseEvent* event) override
    {
        calls.push_back({ "mouseDragged" });
        drags.push_back(event->position().toPoint());
    }
    void canvasViewMouseUpWithEvent(CanvasView*, QMouseEvent*) override { calls.push_back({ "mouseUp" }); }

private:
    // Looks viewFactory up each time a view is needed, so a test may replace the factory after
    // construction. The lambda holds this, which ties it to the controller's address; the harness
    // therefore keeps the controller on the heap.
    CanvasObjectViews objectViews { [this](const std::shared_ptr<CanvasObject>& object) { return viewFactory(object); } };
};

// A canvas with a fixture screenshot, shown in a canvas view inside a
// scroll area on the primary screen (scale 1 in tarvel-tests-canvasview,
// scale 2 in tarvel-tests-canvasview-scale2), wired to a fake controller.
struct CanvasHarness {
    // Declared first and so destroyed last: the canvas and the canvas view are given plain
    // pointers to it.
    std::unique_ptr<FakeController> controller = std::make_unique<FakeController>();
    std::shared_ptr<Canvas> canvas;
    std::unique_ptr<QScrollArea> scrollArea;
    // Owned by the scroll area once setWidget() has run. Null means that the window never showed.
    CanvasView* view = nullptr;

    explicit CanvasHarness(QSize canvasSize, QSize viewportSize = QSize(400, 300))
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        canvas = Canvas::create(controller.get());
        canvas->setupWithScreenshot(makeFixtureScreenshot(canvasSize.width(), canvasSize.height()), {});
        scrollArea = std::make_unique<QScrollArea>();
        scrollArea->setScreen(screen);
        // Without a frame and scroll bars the viewport is exactly viewportSize, so a 400 by 300
        // harness shows 400 by 300 of the canvas view.
        scrollArea->setFrameShape(QFrame::NoFrame);
        scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Offset from the screen's own corner, since the primary screen need not start at (0, 0).
        scrollArea->setGeometry(QRect(screen->geometry().topLeft() + QPoint(20, 20), viewportSize));
        view = new CanvasView(canvas);
        view->setDelegate(controller.get());
        controller->setCanvasView(view);
        scrollArea->setWidget(view);
        scrollArea->show();
        // A window that is not exposed in time makes isReady() false. The scroll area still owns
        // the view and deletes it.
        if (!QTest::qWaitForWindowExposed(scrollArea.get()))
            view = nullptr;
        QApplication::setActiveWindow(scrollArea.get());
        // The mouse starts away from the view, so that no cursor update asks
        // the controller anything unless a test moves it there.
        QCursor::setPos(screen->geometry().bottomRight() - QPoint(5, 5));
    }

    ~CanvasHarness()
    {
        // The override is global state; left set, it would reach the next test.
        setModifiersOverrideForTesting(std::nullopt);
        // Released views are deleted before the next test starts.
        scrollArea.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool isReady() const { return view != nullptr; }

    // Null when the object's view is of another kind than the one asked for.
    template <typename Kind>
    Kind* viewOf(const std::shared_ptr<CanvasObject>& object) const
    {
        return dynamic_cast<Kind*>(controller->viewFor(object));
    }

    // Needs isReady(), as it uses the view without a check.
    void layout() const { view->layoutNow(); }
};

// Takes the position in the widget's coordinates and derives the global one from it. The modifiers
// are read at the moment of sending, so an override set by pressModifiers() goes into the mouse
// events that follow.
inline void sendMouse(QWidget* widget, QEvent::Type type, QPointF position, Qt::MouseButton button,
    Qt::MouseButtons buttons)
{
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, currentModifiers());
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget* widget, QPointF position)
{
    sendMouse(widget, QEvent::MouseButtonPress, position, Qt::LeftButton, Qt::LeftButton);
}

// Sends the double-click event alone. In Qt's usual sequence a press and a release come before it
// and a release after it, which a test has to send itself if it needs them.
inline void doubleClick(QWidget* widget, QPointF position)
{
    sendMouse(widget, QEvent::MouseButtonDblClick, position, Qt::LeftButton, Qt::LeftButton);
}

// As Qt reports moves: no button caused the event, while the left one is listed as held.
inline void drag(QWidget* widget, QPointF position)
{
    sendMouse(widget, QEvent::MouseMove, position, Qt::NoButton, Qt::LeftButton);
}

// The released button is the cause and is no longer among the held ones, the reverse of a drag.
inline void release(QWidget* widget, QPointF position)
{
    sendMouse(widget, QEvent::MouseButtonRelease, position, Qt::LeftButton, Qt::NoButton);
}

inline void sendKey(QWidget* widget, QEvent::Type type, int key, const QString& text = {})
{
    QKeyEvent event(type, key, currentModifiers(), text);
    QApplication::sendEvent(widget, &event);
}

// Holds shift (or other modifiers) for the checks of "the modifier keys now"
// and tells the gesture, as the key press would.
inline void pressModifiers(QWidget* widget, Qt::KeyboardModifiers modifiers, int key)
{
    // Set before the key event, so that the event already carries the new modifiers.
    setModifiersOverrideForTesting(modifiers);
    sendKey(widget, QEvent::KeyPress, key);
}

// Drops all the modifiers, whichever key is named. The override stays in force with none held, so
// keys really held down on the keyboard do not count.
inline void releaseModifiers(QWidget* widget, int key)
{
    setModifiersOverrideForTesting(Qt::NoModifier);
    sendKey(widget, QEvent::KeyRelease, key);
}

} // namespace tarvel::test
