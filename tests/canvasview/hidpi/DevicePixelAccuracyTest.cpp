// The canvas on screens of scale 1, 1.25, 1.5, 1.75 and 2 (screens.json),
// at magnifications 1, 2, 3 and 8, with the canvas at places of its window
// that fall between device pixels: what is drawn at a device pixel is the
// canvas pixel that the mouse measures there, and objects and ruler marks
// fall on the device pixels of what they stand for.
//
// Mouse events are made as Qt delivers them from X11, where the pointer is
// at a whole device pixel: the window position exact (device pixel ÷ scale)
// and the widget position rounded to whole points.

#include "CanvasViewTestSupport.h"

#include "canvasview/EventPosition.h"
#include "canvasview/MeasurementLabel.h"
#include "canvasview/ResizeKnobView.h"
#include "canvasview/RulerTicks.h"
#include "canvasview/RulerView.h"
#include "platform/MouseLocation.h"
#include "settings/Preferences.h"

#include <QHash>
#include <QWindow>

#include <cmath>
#include <set>

namespace tarvel {
namespace {

constexpr QSize canvasSize(40, 30);
constexpr double rulerThickness = 16;
constexpr double scales[] = { 1, 1.25, 1.5, 1.75, 2 };
constexpr double magnifications[] = { 1, 2, 3, 8 };
// Consecutive points, so that at every scale the canvas starts at every
// fraction of a device pixel that scale allows (at 1.25: .25, .5, .75, 0).
const QPoint scrollAreaOrigins[] = { QPoint(33, 17), QPoint(34, 18), QPoint(35, 19), QPoint(36, 21) };

QScreen* screenOfScale(double scale)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->devicePixelRatio() == scale)
            return screen;
    }
    return nullptr;
}

// The fixture's pixels name their own column and row.
std::optional<QPoint> canvasPixelOfColour(QRgb colour)
{
    static const QHash<QRgb, QPoint> pixels = [] {
        QHash<QRgb, QPoint> table;
        for (int y = 0; y < canvasSize.height(); ++y) {
            for (int x = 0; x < canvasSize.width(); ++x)
                table.insert(test::fixturePixel(x, y).rgb(), QPoint(x, y));
        }
        return table;
    }();
    const auto found = pixels.constFind(colour | 0xFF000000u);
    if (found == pixels.constEnd())
        return std::nullopt;
    return *found;
}

int floorOf(double value)
{
    return int(std::floor(value));
}

// The pointer at a device pixel as MouseLocation answers on X11.
class FixedMouseLocation final : public MouseLocation {
public:
    explicit FixedMouseLocation(QPointF global)
        : m_global(global)
    {
    }
    QPointF globalLocation() const override { return m_global; }
    std::optional<QPointF> locationInWindow(const QWindow& window) const override
    {
        return window.mapFromGlobal(m_global);
    }

private:
    QPointF m_global;
};

struct MouseLocationScope {
    explicit MouseLocationScope(QPointF global) { MouseLocation::setCurrentForTesting(std::make_shared<FixedMouseLocation>(global)); }
    ~MouseLocationScope() { MouseLocation::setCurrentForTesting(nullptr); }
};

// A window on one screen: a scroll area that centres the canvas view, a
// ruler above it and one on its left, as in the canvas window.
class Stage {
public:
    explicit Stage(QScreen* screen)
    {
        canvas = Canvas::create(&controller);
        canvas->setupWithScreenshot(test::makeFixtureScreenshot(canvasSize.width(), canvasSize.height()), {});
        window.setScreen(screen);
        window.setGeometry(QRect(screen->geometry().topLeft() + QPoint(40, 40), QSize(420, 340)));
        scrollArea = new QScrollArea(&window);
        scrollArea->setFrameShape(QFrame::NoFrame);
        scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea->setAlignment(Qt::AlignCenter);
        view = new CanvasView(canvas);
        view->setDelegate(&controller);
        controller.setCanvasView(view);
        scrollArea->setWidget(view);
        horizontalRuler = new RulerView(&window);
        verticalRuler = new RulerView(&window);
        verticalRuler->setVertical(true);
        window.show();
        ready = QTest::qWaitForWindowExposed(&window);
    }

    ~Stage()
    {
        MouseLocation::setCurrentForTesting(nullptr);
        controller.mouseDownHandler = nullptr;
        window.hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    double scale() const { return window.devicePixelRatioF(); }

    void place(QPoint scrollAreaOrigin, double magnification)
    {
        const QSize viewport(340, 260);
        scrollArea->setGeometry(QRect(scrollAreaOrigin, viewport));
        horizontalRuler->setGeometry(QRect(scrollAreaOrigin - QPoint(0, int(rulerThickness)), QSize(viewport.width(), int(rulerThickness))));
        verticalRuler->setGeometry(QRect(scrollAreaOrigin - QPoint(int(rulerThickness), 0), QSize(int(rulerThickness), viewport.height())));
        view->setMagnification(magnification);
        layout();
        // The rulers' offset: where the canvas starts in the clip view.
        horizontalRuler->setMagnification(magnification);
        verticalRuler->setMagnification(magnification);
        horizontalRuler->setOffset(view->x());
        verticalRuler->setOffset(view->y());
    }

    void layout()
    {
        QCoreApplication::processEvents();
        view->layoutNow();
        // Labels cover the middle of their objects; only the objects are looked at.
        for (MeasurementLabel* label : view->measurementLabels())
            label->hide();
    }

    QImage picture()
    {
        layout();
        return window.grab().toImage();
    }

    // The window point of a device pixel's top-left corner, where X11 puts
    // the pointer.
    QPointF windowPoint(QPoint devicePixel) const { return QPointF(devicePixel) / scale(); }

    // A mouse event for a widget of the window, as Qt delivers it from X11.
    std::unique_ptr<QMouseEvent> delivered(QEvent::Type type, const QWidget& receiver, QPoint devicePixel,
        Qt::MouseButton button, Qt::MouseButtons buttons) const
    {
        const QPointF exact = windowPoint(devicePixel);
        const QPoint whole = exact.toPoint();
        const QPointF local = QPointF(whole - receiver.mapTo(&window, QPoint(0, 0)));
        return std::make_unique<QMouseEvent>(type, local, exact, window.mapToGlobal(QPointF(whole)), button, buttons,
            Qt::NoModifier);
    }

    bool isDeliveredToView(QPoint devicePixel) const
    {
        const QWidget* under = window.childAt(windowPoint(devicePixel).toPoint());
        return under && (under == view || view->isAncestorOf(under));
    }

    void send(QEvent::Type type, QPoint devicePixel, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const auto event = delivered(type, *view, devicePixel, button, buttons);
        QApplication::sendEvent(view, event.get());
    }

    test::FakeController controller;
    std::shared_ptr<Canvas> canvas;
    QWidget window;
    QScrollArea* scrollArea = nullptr;
    CanvasView* view = nullptr;
    RulerView* horizontalRuler = nullptr;
    RulerView* verticalRuler = nullptr;
    bool ready = false;
};

// The device pixels of one row and one column through the middle of the
// canvas, and the canvas pixel drawn at each.
struct DrawnPixels {
    int row = 0;
    int column = 0;
    // Canvas pixel (0, 0) starts here.
    QPoint origin;
    std::vector<std::pair<QPoint, QPoint>> samples;
};

DrawnPixels drawnPixels(const Stage& stage, const QImage& picture)
{
    DrawnPixels drawn;
    const QPointF middle = QPointF(stage.view->mapTo(&stage.window, stage.view->rect().center())) * stage.scale();
    drawn.row = floorOf(middle.y());
    drawn.column = floorOf(middle.x());
    drawn.origin = QPoint(-1, -1);
    for (int x = 0; x < picture.width(); ++x) {
        if (const auto pixel = canvasPixelOfColour(picture.pixel(x, drawn.row))) {
            if (drawn.origin.x() < 0)
                drawn.origin.setX(x);
            drawn.samples.push_back({ QPoint(x, drawn.row), *pixel });
        }
    }
    for (int y = 0; y < picture.height(); ++y) {
        if (const auto pixel = canvasPixelOfColour(picture.pixel(drawn.column, y))) {
            if (drawn.origin.y() < 0)
                drawn.origin.setY(y);
            drawn.samples.push_back({ QPoint(drawn.column, y), *pixel });
        }
    }
    return drawn;
}

struct Case {
    double scale;
    double magnification;
    QPoint scrollAreoOrigin;
};

std::string describe(const Case& entry)
{
    return "scale " + std::to_string(entry.scale) + ", magnification " + std::to_string(entry.magnification)
        + ", canvas scroll area at (" + std::to_string(entry.scrollAreoOrigin.x()) + ", "
        + std::to_string(entry.scrollAreoOrigin.y()) + ")";
}

class DevicePixelAccuracyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::sharedInstance()->setScaleMode(1);
        for (const double scale : scales)
            ASSERT_NE(screenOfScale(scale), nullptr) << "no screen of scale " << scale << " in screens.json";
    }

    // Runs check for every case, with one window per screen.
    void forEveryCase(const std::function<void(Stage&, const Case&)>& check)
    {
        for (const double scale : scales) {
            Stage stage(screenOfScale(scale));
            ASSERT_TRUE(stage.ready);
            ASSERT_EQ(stage.scale(), scale);
            for (const double magnification : magnifications) {
                for (const QPoint origin : scrollAreaOrigins) {
                    const Case entry { scale, magnification, origin };
                    SCOPED_TRACE(describe(entry));
                    stage.place(origin, magnification);
                    check(stage, entry);
                }
            }
        }
    }
};

TEST_F(DevicePixelAccuracyTest, EachCanvasPixelIsDrawnAsABlockOfMagnificationDevicePixels)
{
    forEveryCase([](Stage& stage, const Case& entry) {
        const QImage picture = stage.picture();
        const DrawnPixels drawn = drawnPixels(stage, picture);
        const int m = int(entry.magnification);
        ASSERT_EQ(drawn.samples.size(), size_t((canvasSize.width() + canvasSize.height()) * m));
        for (const auto& [device, pixel] : drawn.samples) {
            ASSERT_EQ(pixel.x(), floorOf(double(device.x() - drawn.origin.x()) / m)) << device.x() << "," << device.y();
            ASSERT_EQ(pixel.y(), floorOf(double(device.y() - drawn.origin.y()) / m)) << device.x() << "," << device.y();
        }
    });
}

TEST_F(DevicePixelAccuracyTest, TheMouseAtADevicePixelMeasuresTheCanvasPixelDrawnThere)
{
    forEveryCase([](Stage& stage, const Case&) {
        const DrawnPixels drawn = drawnPixels(stage, stage.picture());
        ASSERT_FALSE(drawn.samples.empty());
        for (const auto& [device, pixel] : drawn.samples) {
            // As Qt delivers it from X11, and as a test would make it with
            // the exact position in the widget.
            const auto event = stage.delivered(QEvent::MouseMove, *stage.view, device, Qt::NoButton, Qt::NoButton);
            const QPointF measured = stage.view->canvasPointForEvent(event.get());
            ASSERT_EQ(QPoint(floorOf(measured.x()), floorOf(measured.y())), pixel) << device.x() << "," << device.y();

            const QPointF local = stage.windowPoint(device) - QPointF(stage.view->mapTo(&stage.window, QPoint(0, 0)));
            const QMouseEvent made(QEvent::MouseMove, local, stage.view->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                Qt::NoModifier);
            const QPointF fromMade = stage.view->canvasPointForEvent(&made);
            ASSERT_EQ(QPoint(floorOf(fromMade.x()), floorOf(fromMade.y())), pixel) << device.x() << "," << device.y();
        }
    });
}

TEST_F(DevicePixelAccuracyTest, TheCurrentMouseLocationMeasuresTheCanvasPixelDrawnThere)
{
    forEveryCase([](Stage& stage, const Case&) {
        const DrawnPixels drawn = drawnPixels(stage, stage.picture());
        ASSERT_FALSE(drawn.samples.empty());
        for (const auto& [device, pixel] : drawn.samples) {
            // Qt gives the mouse to the widget at the nearest whole point.
            // The canvas's pixels start at a device pixel, the widget at a
            // whole point, so a device pixel of the first or last canvas
            // pixel may lie nearer the widget beside the view (the clip
            // view, which passes presses on).
            if (!stage.isDeliveredToView(device)) {
                const bool atAnEnd = pixel.x() == 0 || pixel.y() == 0 || pixel.x() == canvasSize.width() - 1
                    || pixel.y() == canvasSize.height() - 1;
                ASSERT_TRUE(atAnEnd) << device.x() << "," << device.y();
                continue;
            }
            const MouseLocationScope mouse(stage.window.windowHandle()->mapToGlobal(stage.windowPoint(device)));
            QPointF measured(-1, -1);
            ASSERT_TRUE(stage.view->convertMouseLocationToCanvasPoint(&measured)) << device.x() << "," << device.y();
            ASSERT_EQ(QPoint(floorOf(measured.x()), floorOf(measured.y())), pixel) << device.x() << "," << device.y();
        }
        // Over the ruler the mouse is not over the canvas view.
        const QPoint overRuler = QPointF(QPointF(stage.horizontalRuler->mapTo(&stage.window, QPoint(5, 5))) * stage.scale()).toPoint();
        const MouseLocationScope mouse(stage.window.windowHandle()->mapToGlobal(stage.windowPoint(overRuler)));
        QPointF untouched(-1, -1);
        EXPECT_FALSE(stage.view->convertMouseLocationToCanvasPoint(&untouched));
        EXPECT_EQ(untouched, QPointF(-1, -1));
    });
}

TEST_F(DevicePixelAccuracyTest, ARectangleDraggedBetweenDevicePixelsHasTheCornersUnderTheMouse)
{
    forEveryCase([](Stage& stage, const Case& entry) {
        const DrawnPixels drawn = drawnPixels(stage, stage.picture());
        std::shared_ptr<Rectangle> drawnRectangle;
        stage.controller.mouseDownHandler = [&](CanvasView* view, QMouseEvent* event) {
            // What the rectangle tool does.
            drawnRectangle = Rectangle::rectangle();
            view->canvas()->addCanvasObject(drawnRectangle);
            stage.controller.viewFor(drawnRectangle)->trackWithEvent(event, true);
            return false;
        };
        // Odd device pixels from the picture's origin, as a person would aim.
        const struct {
            QPoint from;
            QPoint to;
        } drags[] = { { QPoint(11, 5), QPoint(31, 25) }, { QPoint(3, 21), QPoint(36, 28) } };
        for (const auto& drag : drags) {
            const QPoint from = drawn.origin + drag.from;
            const QPoint to = drawn.origin + drag.to;
            stage.send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
            stage.send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
            stage.send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
            stage.send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
            ASSERT_NE(drawnRectangle, nullptr);
            // A corner is the pixel boundary nearest the mouse.
            const auto corner = [&](QPoint device) {
                return QPointF(std::round(double(device.x() - drawn.origin.x()) / entry.magnification),
                    std::round(double(device.y() - drawn.origin.y()) / entry.magnification));
            };
            EXPECT_EQ(drawnRectangle->rect(), QRectF(corner(from), corner(to)).normalized());
            stage.canvas->removeCanvasObject(drawnRectangle);
            drawnRectangle.reset();
        }
    });
}

// The device pixels a change of the picture touched: their bounding box.
QRect changedArea(const QImage& before, const QImage& after)
{
    QRect area;
    for (int y = 0; y < before.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        if (std::equal(a, a + before.width(), b))
            continue;
        for (int x = 0; x < before.width(); ++x) {
            if (a[x] != b[x])
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// The changed device columns (of a row) or rows (of a column).
std::vector<int> changedRun(const QImage& before, const QImage& after, bool alongRow, int index)
{
    std::vector<int> changed;
    const int length = alongRow ? before.width() : before.height();
    for (int i = 0; i < length; ++i) {
        const QPoint point = alongRow ? QPoint(i, index) : QPoint(index, i);
        if (before.pixel(point) != after.pixel(point))
            changed.push_back(i);
    }
    return changed;
}

// Where each kind of object falls, relative to the canvas's origin. Every
// kind must fall the same way wherever the canvas lies in its window.
struct Footprints {
    QRect rectangle;
    QRect marquee;
    QRect knob;
    std::vector<int> line;
    std::vector<int> guide;
    bool operator==(const Footprints&) const = default;
};

TEST_F(DevicePixelAccuracyTest, ObjectsFallOnTheDevicePixelsOfTheirCanvasPixels)
{
    const QRectF rectangleRect(5, 4, 20, 12);
    const QRectF marqueeRect(7, 6, 15, 9);
    const QRectF lineRect(12, 3, 1, 20);
    const double guideOffset = 20;

    std::map<std::pair<double, double>, Footprints> footprintsOfFirstPlace;
    forEveryCase([&](Stage& stage, const Case& entry) {
        const int m = int(entry.magnification);
        const QImage plain = stage.picture();
        const DrawnPixels drawn = drawnPixels(stage, plain);
        const QPoint origin = drawn.origin;
        const auto deviceRect = [&](const QRectF& rect) {
            return QRect(origin + QPoint(int(rect.x()) * m, int(rect.y()) * m), QSize(int(rect.width()) * m, int(rect.height()) * m));
        };
        Footprints footprints;

        auto rectangle = Rectangle::rectangle();
        rectangle->setRect(rectangleRect);
        stage.canvas->addCanvasObject(rectangle);
        const QImage withRectangle = stage.picture();
        footprints.rectangle = changedArea(plain, withRectangle).translated(-origin);
        EXPECT_EQ(changedArea(plain, withRectangle), deviceRect(rectangleRect)) << "rectangle";

        auto* knob = new ResizeKnobView;
        knob->setOwningObjectView(stage.controller.viewFor(rectangle));
        knob->setEdge(ResizeKnobView::BottomRight);
        stage.view->addCanvasObjectView(knob);
        const QRect knobArea = changedArea(withRectangle, stage.picture());
        footprints.knob = knobArea.translated(-origin);
        EXPECT_TRUE(knobArea.contains(deviceRect(rectangleRect).bottomRight() + QPoint(1, 1))) << "knob";
        stage.view->removeCanvasObjectView(knob);
        stage.canvas->removeCanvasObject(rectangle);

        auto marquee = std::make_shared<Marquee>();
        marquee->setRect(marqueeRect);
        stage.canvas->addCanvasObject(marquee);
        EXPECT_EQ(changedArea(plain, stage.picture()), deviceRect(marqueeRect)) << "marquee";
        footprints.marquee = deviceRect(marqueeRect).translated(-origin);
        stage.canvas->removeCanvasObject(marquee);

        // A line is one point thick: it starts on its pixel's first device
        // pixel, or lies within its pixel when the pixel is wider.
        auto line = Line::lineVertical(true);
        line->setRect(lineRect);
        stage.canvas->addCanvasObject(line);
        const int lineRow = origin.y() + int(lineRect.y() + 5) * m;
        footprints.line = changedRun(plain, stage.picture(), true, lineRow);
        ASSERT_FALSE(footprints.line.empty()) << "line";
        const int pixelStart = origin.x() + int(lineRect.x()) * m;
        const int pixelEnd = pixelStart + m;
        EXPECT_GE(footprints.line.front(), pixelStart) << "line";
        EXPECT_LT(footprints.line.front(), pixelEnd) << "line";
        if (footprints.line.back() >= pixelEnd) {
            EXPECT_EQ(footprints.line.front(), pixelStart) << "line";
        }
        for (int& column : footprints.line)
            column -= origin.x();
        stage.canvas->removeCanvasObject(line);

        // A guide lies on the pixel boundary: one device pixel after it at
        // scale 1, the two device pixels around it at higher scales.
        stage.canvas->addCanvasObject(Guide::guideWithOffset(guideOffset, true));
        footprints.guide = changedRun(plain, stage.picture(), true, drawn.row);
        const int boundary = origin.x() + int(guideOffset) * m;
        const std::vector<int> guideColumns = entry.scale == 1 ? std::vector<int> { boundary }
                                                                 : std::vector<int> { boundary - 1, boundary };
        EXPECT_EQ(footprints.guide, guideColumns) << "guide";
        for (int& column : footprints.guide)
            column -= origin.x();
        for (const auto& guide : stage.canvas->canvasObjectsWithGroupName(Guide::groupName()))
            stage.canvas->removeCanvasObject(guide);

        const auto key = std::make_pair(entry.scale, entry.magnification);
        const auto first = footprintsOfFirstPlace.find(key);
        if (first == footprintsOfFirstPlace.end())
            footprintsOfFirstPlace.emplace(key, footprints);
        else
            EXPECT_TRUE(first->second == footprints) << "the objects fall differently at another place of the window";
    });
}

TEST_F(DevicePixelAccuracyTest, RulerMarksFallOnThePixelBoundariesTheyStandFor)
{
    forEveryCase([](Stage& stage, const Case& entry) {
        const QImage picture = stage.picture();
        const DrawnPixels drawn = drawnPixels(stage, picture);
        const double s = entry.scale;
        const int m = int(entry.magnification);
        for (RulerView* ruler : { stage.horizontalRuler, stage.verticalRuler }) {
            const bool vertical = ruler->isVertical();
            SCOPED_TRACE(vertical ? "vertical ruler" : "horizontal ruler");
            const QPoint start = ruler->mapTo(&stage.window, QPoint(0, 0));
            const double length = vertical ? ruler->height() : ruler->width();
            // Every mark reaches this close to the inner edge.
            const int across = floorOf(((vertical ? start.x() : start.y()) + rulerThickness - 1.5) * s);
            const int from = floorOf(((vertical ? start.y() : start.x()) + 2) * s);
            const int to = floorOf(((vertical ? start.y() : start.x()) + length - 2) * s);
            std::set<int> bright;
            for (int along = from; along < to; ++along) {
                const QRgb pixel = vertical ? picture.pixel(across, along) : picture.pixel(along, across);
                if (qRed(pixel) > 70)
                    bright.insert(along);
            }
            std::set<int> expected;
            const int canvasStart = vertical ? drawn.origin.y() : drawn.origin.x();
            for (const RulerMark& mark : RulerMarks(ruler->offset(), m, s, length)) {
                const int device = canvasStart + int(mark.pixel) * m;
                if (device >= from && device < to)
                    expected.insert(device);
            }
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(bright, expected);
        }
    });
}

TEST_F(DevicePixelAccuracyTest, OnScreensOfScaleOneAndTwoSideBySideEachWindowMeasuresItsOwnPixels)
{
    QScreen* one = screenOfScale(1);
    QScreen* two = screenOfScale(2);
    ASSERT_EQ(one->geometry().right() + 1, two->geometry().left()) << "the two screens lie side by side";
    Stage left(one);
    Stage right(two);
    ASSERT_TRUE(left.ready && right.ready);
    const auto measuresItsPixels = [](Stage& stage) {
        stage.place(QPoint(35, 19), 3);
        const DrawnPixels drawn = drawnPixels(stage, stage.picture());
        ASSERT_EQ(drawn.samples.size(), size_t((canvasSize.width() + canvasSize.height()) * 3));
        for (const auto& [device, pixel] : drawn.samples) {
            const auto event = stage.delivered(QEvent::MouseMove, *stage.view, device, Qt::NoButton, Qt::NoButton);
            const QPointF measured = stage.view->canvasPointForEvent(event.get());
            ASSERT_EQ(QPoint(floorOf(measured.x()), floorOf(measured.y())), pixel) << device.x() << "," << device.y();
        }
    };
    measuresItsPixels(left);
    measuresItsPixels(right);
    EXPECT_EQ(left.view->size(), QSize(120, 90));
    EXPECT_EQ(right.view->size(), QSize(60, 45));

    // Moved onto the other screen, a window takes that screen's scale.
    left.window.setScreen(two);
    left.window.move(two->geometry().topLeft() + QPoint(500, 300));
    ASSERT_TRUE(test::processEventsUntil([&] { return left.view->backingScaleFactor() == 2; }, 2000));
    measuresItsPixels(left);
    EXPECT_EQ(left.view->size(), QSize(60, 45));
}

TEST(EventPosition, KeepsTheWindowPositionWhereItBelongsWithTheWidgetPosition)
{
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    auto* child = new QWidget(&window);
    child->setGeometry(33, 17, 100, 80);
    const struct {
        const char* what;
        QPointF position;
        QPointF scenePosition;
        QPointF expected;
    } cases[] = {
        { "rounded by Qt", QPointF(11, 8), QPointF(43.5, 25.25), QPointF(10.5, 8.25) },
        { "rounded by Qt, upward", QPointF(11, 8), QPointF(44.4, 24.6), QPointF(11.4, 7.6) },
        { "made with the exact position", QPointF(10.5, 8.25), QPointF(10.5, 8.25), QPointF(10.5, 8.25) },
        { "from another window", QPointF(11, 8), QPointF(240, 180), QPointF(11, 8) },
    };
    for (const auto& entry : cases) {
        const QMouseEvent event(QEvent::MouseMove, entry.position, entry.scenePosition, QPointF(), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        EXPECT_EQ(EventPositionInWidget(event, *child), entry.expected) << entry.what;
    }
}

} // namespace
} // namespace tarvel
