#pragma once

// Fixture images with known edges, a shown canvas window stand-in, and
// synthesized mouse and key input for the tool tests.

#include "ToolsTestController.h"

#include "TestSupport.h"
#include "platform/ModifierState.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRectF& rect, std::ostream* stream)
{
    *stream << "(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ")";
}
inline void PrintTo(const QPointF& point, std::ostream* stream)
{
    *stream << "(" << point.x() << ", " << point.y() << ")";
}
QT_END_NAMESPACE

namespace tarvel::test {

// 200 × 160 white with two shapes whose edges are known:
// - a grey box covering columns 40…119 and rows 30…89 (80 × 60 pixels);
// - a black one-pixel vertical line at column 150, all the way down.
inline QImage boxesImage()
{
    QImage image(200, 160, QImage::Format_RGBX8888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(40, 30, 80, 60), QColor(100, 100, 100));
    painter.fillRect(QRect(150, 0, 1, 160), Qt::black);
    return image;
}

// 60 × 100 white above a soft horizontal edge that darkens over three rows
// (rows 50, 51 and 52 grow darker) into black from row 53 down: the steps
// between the rows differ in strength, so higher thresholds pass over more
// of them.
inline QImage softEdgeImage()
{
    QImage image(60, 100, QImage::Format_RGBX8888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 50, 60, 1), QColor(235, 235, 235));
    painter.fillRect(QRect(0, 51, 60, 1), QColor(190, 190, 190));
    painter.fillRect(QRect(0, 52, 60, 1), QColor(110, 110, 110));
    painter.fillRect(QRect(0, 53, 60, 47), Qt::black);
    return image;
}

// Holds modifier keys for "the keys held now" until it goes, then none.
class HeldModifiers final {
public:
    explicit HeldModifiers(Qt::KeyboardModifiers modifiers) { setModifiersOverrideForTesting(modifiers); }
    ~HeldModifiers() { setModifiersOverrideForTesting(Qt::NoModifier); }
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;
};

// A canvas window stand-in on the primary screen showing image at the
// magnification, the window active and the distance planes built (unless
// told not to wait for them).
struct ShownCanvas {
    std::unique_ptr<ToolsTestController> controller;

    explicit ShownCanvas(const QImage& image, double magnification = 1, QSize viewportSize = QSize(400, 300),
        bool waitsForPlanes = true)
        : controller(std::make_unique<ToolsTestController>(makeTemporaryFolder() + "/defaults.ini", viewportSize))
    {
        // The keys held now are the test's alone: the application's own idea
        // of them follows whatever events earlier tests sent.
        setModifiersOverrideForTesting(Qt::NoModifier);
        QScreen* screen = QGuiApplication::primaryScreen();
        QScrollArea* window = controller->scrollArea();
        window->setScreen(screen);
        window->move(screen->geometry().topLeft() + QPoint(30, 30));
        window->show();
        ready = QTest::qWaitForWindowExposed(window);
        QApplication::setActiveWindow(window);
        // The mouse starts away from the canvas.
        parkMouse();
        controller->showScreenshot(Screenshot::screenshotWithImage(image), magnification);
        if (waitsForPlanes)
            ready = ready && waitForPlanes();
    }

    ~ShownCanvas() { setModifiersOverrideForTesting(std::nullopt); }

    bool ready = false;

    bool waitForPlanes() const
    {
        return processEventsUntil([this] { return canvas().horizontalDistancePlane() != nullptr; });
    }

    Canvas& canvas() const { return *controller->canvas(); }
    CanvasView* view() const { return controller->canvasView(); }
    Toolbox& toolbox() const { return controller->toolbox(); }
    GrappleTool* grapple() const { return toolbox().grappleTool(); }
    QWidget* window() const { return controller->scrollArea(); }

    void select(const char* toolName) const { toolbox().setSelectedToolName(QString::fromLatin1(toolName)); }

    // The view point of a canvas point.
    QPointF viewPoint(QPointF canvasPoint) const { return view()->pointForCanvasPoint(canvasPoint); }

    // Moves the pointer as the user would: the window system's own move (and
    // enter and leave) events are delivered at once, so none is left to
    // arrive in the middle of a later gesture. This runs the event loop, so
    // the distance planes may arrive meanwhile.
    static void movePointer(QPoint global)
    {
        QCursor::setPos(global);
        QCoreApplication::processEvents();
    }
    static void parkMouse()
    {
        movePointer(QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(3, 3));
    }

    // Mouse input at a point of the canvas view (mouse moves with the button
    // held are drags of the gesture under way).
    void send(QEvent::Type type, QPointF viewPosition, Qt::MouseButton button, Qt::MouseButtons buttons) const
    {
        const QPointF global = view()->mapToGlobal(viewPosition);
        QMouseEvent event(type, viewPosition, viewPosition, global, button, buttons, currentModifiers());
        QApplication::sendEvent(view(), &event);
    }
    // The pointer moves over the canvas point, then a move event gives its
    // exact place, fractions included. Without movesPointer only the event
    // comes, and the event loop does not run.
    void hover(QPointF canvasPoint, bool movesPointer = true) const
    {
        const QPointF position = viewPoint(canvasPoint);
        if (movesPointer)
            movePointer(view()->mapToGlobal(position).toPoint());
        send(QEvent::MouseMove, position, Qt::NoButton, Qt::NoButton);
    }
    void press(QPointF canvasPoint) const
    {
        send(QEvent::MouseButtonPress, viewPoint(canvasPoint), Qt::LeftButton, Qt::LeftButton);
    }
    void drag(QPointF canvasPoint) const
    {
        send(QEvent::MouseMove, viewPoint(canvasPoint), Qt::NoButton, Qt::LeftButton);
    }
    void release(QPointF canvasPoint) const
    {
        send(QEvent::MouseButtonRelease, viewPoint(canvasPoint), Qt::LeftButton, Qt::NoButton);
    }
    // The same in window points away from a start: for gestures measured in
    // the window rather than on the canvas (the hand, the grapple's
    // threshold). The pointer's place on the screen decides.
    void sendAtWindowPoint(QEvent::Type type, QPointF windowPoint, Qt::MouseButton button, Qt::MouseButtons buttons) const
    {
        const QPointF global = window()->mapToGlobal(windowPoint);
        send(type, view()->mapFromGlobal(global), button, buttons);
    }
    QPointF windowPointOf(QPointF canvasPoint) const
    {
        return window()->mapFromGlobal(view()->mapToGlobal(viewPoint(canvasPoint)));
    }
    // The pointer leaves the window and with it the canvas view.
    void leave() const { parkMouse(); }

    // A key of the window; modifier keys also change "the keys held now".
    void key(QEvent::Type type, int key, const QString& text = {}) const
    {
        QKeyEvent event(type, key, currentModifiers(), text);
        QApplication::sendEvent(window(), &event);
    }
    void holdModifiers(Qt::KeyboardModifiers modifiers, int modifierKey) const
    {
        setModifiersOverrideForTesting(modifiers);
        key(QEvent::KeyPress, modifierKey);
    }
    void releaseModifiers(int modifierKey) const
    {
        setModifiersOverrideForTesting(Qt::NoModifier);
        key(QEvent::KeyRelease, modifierKey);
    }

    std::vector<std::shared_ptr<CanvasObject>> objects(const QString& groupName) const
    {
        return canvas().canvasObjectsWithGroupName(groupName);
    }
};

} // namespace tarvel::test
