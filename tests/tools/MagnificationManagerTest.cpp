/*
 * Checks how a magnification is mapped to zoom levels, slider positions and percentage text, and
 * how a change travels to the canvas view and the rulers. The magnification is the one value
 * everything else is derived from: steps and slider positions set it, and the change signals and
 * attached views follow. The first tests need only a bare manager, while those about scrolling use
 * a fixture with a real scroll area, where the view has to stay centred on a point as its content
 * grows.
 */
#include "tools/MagnificationManager.h"

#include "analysis/Screenshot.h"
#include "canvasview/CanvasView.h"
#include "canvasview/RulerView.h"
#include "model/Canvas.h"

#include "TestSupport.h"

#include <QImage>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <memory>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(MagnificationManager, LevelListsAreFixed)
{
    const std::vector<double> zooming { 0.25, 0.5, 0.66, 1, 2, 3, 4, 5, 6, 7, 8, 16, 32, 64 };
    EXPECT_EQ(MagnificationManager::levelsForZooming(), zooming);

    // The slider has the three fractional levels followed by every whole number from 1 to 64,
    // which makes 67. Whole levels therefore sit two places above their value: index 3 is 1 and
    // index 66 is 64.
    const std::vector<double>& slider = MagnificationManager::levelsForSlider();
    ASSERT_EQ(slider.size(), 67u);
    EXPECT_EQ(slider[0], 0.25);
    EXPECT_EQ(slider[1], 0.5);
    EXPECT_EQ(slider[2], 0.66);
    for (size_t index = 3; index < slider.size(); ++index)
        EXPECT_EQ(slider[index], double(index - 2));
    EXPECT_EQ(MagnificationManager().numberOfMagnificationTickMarks(), 67);
}

TEST(MagnificationManager, LookupFindsTheLargestLevelNotAbove)
{
    // A value between two levels belongs to the lower one. 15.9 gives index 10 (level 8) in the
    // coarse zooming list but index 17 (level 15) in the slider list. Values below the first
    // level, even negative ones, give index 0 and not an invalid index, and values above 64 give
    // the last.
    const struct {
        double magnification;
        int zoomingIndex;
        int sliderIndex;
    } cases[] = {
        { 0, 0, 0 },
        { 0.1, 0, 0 },
        { 0.25, 0, 0 },
        { 0.3, 0, 0 },
        { 0.66, 2, 2 },
        { 2.0 / 3.0, 2, 2 },
        { 0.99, 2, 2 },
        { 1, 3, 3 },
        { 1.5, 3, 3 },
        { 10, 10, 12 },
        { 15.9, 10, 17 },
        { 16, 11, 18 },
        { 64, 13, 66 },
        { 100, 13, 66 },
        { -1, 0, 0 },
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(MagnificationManager::indexInArray(MagnificationManager::levelsForZooming(), entry.magnification),
            entry.zoomingIndex)
            << entry.magnification;
        MagnificationManager manager;
        manager.setMagnification(entry.magnification);
        EXPECT_EQ(manager.tickMarkPosition(), entry.sliderIndex) << entry.magnification;
    }
}

TEST(MagnificationManager, SteppingMovesOneLevelFromTheLevelBelow)
{
    // A step starts from the index of the level at or below the current value. 1.5 counts as level
    // 1, so up gives 2 and down gives 0.66, not 1; 10 counts as 8, so down gives 7. At either end
    // nothing happens: 0.1 stepped down stays 0.1 and is not pulled up to 0.25.
    const struct {
        double from;
        int direction;
        double expected; // equal to from when nothing happens
    } cases[] = {
        { 0.66, +1, 1 },
        { 0.66, -1, 0.5 },
        { 1, +1, 2 },
        { 1.5, +1, 2 },
        { 1.5, -1, 0.66 },
        { 8, +1, 16 },
        { 16, -1, 8 },
        { 10, -1, 7 },
        { 64, +1, 64 },
        { 0.25, -1, 0.25 },
        { 0.1, +1, 0.5 },
        { 0.1, -1, 0.1 },
        { 0, +1, 0.5 },
    };
    for (const auto& entry : cases) {
        MagnificationManager manager;
        manager.setMagnification(entry.from);
        manager.zoomWithDirection(entry.direction);
        EXPECT_EQ(manager.magnification(), entry.expected) << entry.from << " " << entry.direction;
    }

    MagnificationManager manager;
    manager.setMagnification(3);
    manager.zoomIn();
    EXPECT_EQ(manager.magnification(), 4);
    manager.zoomOut();
    manager.zoomOut();
    EXPECT_EQ(manager.magnification(), 2);
}

TEST(MagnificationManager, SliderPositionSetsItsLevel)
{
    // Positions outside 0 to 66 are refused, not clamped. The starting value 5 is not the level of
    // any accepted position in the table, so a refusal can't be mistaken for a change.
    const struct {
        int position;
        double expected; // 5 (the starting value) when refused
    } cases[] = {
        { 0, 0.25 },
        { 1, 0.5 },
        { 2, 0.66 },
        { 3, 1 },
        { 12, 10 },
        { 66, 64 },
        { -1, 5 },
        { 67, 5 },
    };
    for (const auto& entry : cases) {
        MagnificationManager manager;
        manager.setMagnification(5);
        manager.setTickMarkPosition(entry.position);
        EXPECT_EQ(manager.magnification(), entry.expected) << entry.position;
    }
}

TEST(MagnificationManager, TextIsTheTruncatedPercentage)
{
    const struct {
        double magnification;
        const char* text;
    } cases[] = {
        { 0, "0%" },
        { 0.25, "25%" },
        { 0.333, "33%" },
        { 0.66, "66%" },
        { 1, "100%" },
        { 2.5, "250%" },
        { 16, "1600%" },
        { 64, "6400%" },
    };
    // The value is multiplied by 100 and the fraction cut off: 0.333 is 33.3 percent and reads
    // 33%.
    for (const auto& entry : cases) {
        MagnificationManager manager;
        manager.setMagnification(entry.magnification);
        EXPECT_EQ(manager.stringValue(), entry.text) << entry.magnification;
    }
}

TEST(MagnificationManager, ObserversAreToldOfEveryDerivedChange)
{
    MagnificationManager manager;
    QSignalSpy magnification(&manager, &MagnificationManager::magnificationChanged);
    QSignalSpy position(&manager, &MagnificationManager::tickMarkPositionChanged);
    QSignalSpy text(&manager, &MagnificationManager::stringValueChanged);

    // Four calls give three magnification signals, as setting 2 again is no change. The slider
    // position goes to 4 for level 2, stays there for 2.5 and then drops to 0, so it signals
    // twice. The text differs each time the value does: 200%, 250%, 25%.
    manager.setMagnification(2);
    manager.setMagnification(2);
    manager.setMagnification(2.5); // same slider position, new text
    manager.setTickMarkPosition(0);

    ASSERT_EQ(magnification.count(), 3);
    EXPECT_EQ(magnification.at(2).at(0).toDouble(), 0.25);
    ASSERT_EQ(position.count(), 2);
    EXPECT_EQ(position.at(0).at(0).toInt(), 4);
    EXPECT_EQ(position.at(1).at(0).toInt(), 0);
    ASSERT_EQ(text.count(), 3);
    EXPECT_EQ(text.at(1).at(0).toString(), "250%");
    // Read by name through Qt's property system, which also checks that stringValue is declared as
    // a property.
    EXPECT_EQ(manager.property("stringValue").toString(), "25%");
}

// A canvas view of a 400 × 300 screenshot in a 200 × 150 scroll area on a
// screen of scale 1, with both rulers.
class ZoomingCanvas {
public:
    // Without a frame or scroll bars the viewport is the full 200 × 150, which the expected scroll
    // positions count on. The view and rulers are attached before the magnification is set, so
    // that all of them start from 1.
    ZoomingCanvas()
        : m_canvas(Canvas::create())
    {
        QImage image(400, 300, QImage::Format_RGBX8888);
        image.fill(Qt::gray);
        m_canvas->setupWithScreenshot(Screenshot::screenshotWithImage(image), {});
        m_scrollArea.setFrameShape(QFrame::NoFrame);
        m_scrollArea.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scrollArea.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scrollArea.resize(200, 150);
        m_canvasView = new CanvasView(m_canvas);
        m_scrollArea.setWidget(m_canvasView);
        m_verticalRuler.setVertical(true);
        m_scrollArea.show();

        m_manager.setCanvasView(m_canvasView);
        m_manager.setHorizontalRuler(&m_horizontalRuler);
        m_manager.setVerticalRuler(&m_verticalRuler);
        m_manager.setMagnification(1);
        m_canvasView->layoutNow();
    }

    MagnificationManager& manager() { return m_manager; }
    CanvasView& canvasView() { return *m_canvasView; }
    RulerView& horizontalRuler() { return m_horizontalRuler; }
    RulerView& verticalRuler() { return m_verticalRuler; }
    // The bars are hidden by their policy but still hold the scroll offset, so their values can be
    // read as usual.
    QPoint scrollPosition() const
    {
        return { m_scrollArea.horizontalScrollBar()->value(), m_scrollArea.verticalScrollBar()->value() };
    }

    // A release at the view point of the canvas point, as the zoom tool gets it.
    std::unique_ptr<QMouseEvent> releaseAtCanvasPoint(QPointF canvasPoint) const
    {
        // The position is worked out at the magnification of the moment, so the event has to be
        // made before the zoom it is meant to trigger. As in a real release, the left button is
        // the one that changed and no button is still down.
        const QPointF position = m_canvasView->pointForCanvasPoint(canvasPoint);
        return std::make_unique<QMouseEvent>(QEvent::MouseButtonRelease, position,
            m_canvasView->mapToGlobal(position), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    }

private:
    std::shared_ptr<Canvas> m_canvas;
    QScrollArea m_scrollArea;
    // Owned by the scroll area once setWidget() has been called, so it must not be deleted here.
    CanvasView* m_canvasView = nullptr;
    RulerView m_horizontalRuler;
    RulerView m_verticalRuler;
    // Declared last and so destroyed first, before the views it points to.
    MagnificationManager m_manager;
};

TEST(MagnificationManager, MagnificationReachesTheViewAndBothRulers)
{
    ZoomingCanvas zooming;
    // Position 6 is level 4, which makes the 400 × 300 view 1600 × 1200.
    zooming.manager().setTickMarkPosition(6);
    EXPECT_EQ(zooming.canvasView().magnification(), 4);
    EXPECT_EQ(zooming.horizontalRuler().magnification(), 4);
    EXPECT_EQ(zooming.verticalRuler().magnification(), 4);
    EXPECT_EQ(zooming.canvasView().size(), QSize(1600, 1200));
}

TEST(MagnificationManager, AttachingAViewGivesItTheCurrentMagnification)
{
    MagnificationManager manager;
    manager.setMagnification(3);
    CanvasView view(Canvas::create());
    manager.setCanvasView(&view);
    EXPECT_EQ(view.magnification(), 3);

    // Detaching leaves the view at its last magnification, and later changes no longer reach it.
    manager.setCanvasView(nullptr);
    manager.setMagnification(5);
    EXPECT_EQ(view.magnification(), 3);
}

TEST(MagnificationManager, ViewsThatAreGoneAreSkipped)
{
    MagnificationManager manager;
    {
        // Both views are destroyed at the end of this block while the manager still refers to
        // them. Its pointers must turn null by themselves, or the calls below would use freed
        // objects.
        CanvasView view(Canvas::create());
        RulerView ruler;
        manager.setCanvasView(&view);
        manager.setHorizontalRuler(&ruler);
    }
    EXPECT_EQ(manager.canvasView(), nullptr);
    EXPECT_EQ(manager.horizontalRuler(), nullptr);
    manager.setMagnification(2);
    manager.zoomIn();
    EXPECT_EQ(manager.magnification(), 3);
}

TEST(MagnificationManager, ZoomToolClickCentresTheClickedPoint)
{
    // The offset is the clicked point times the new magnification, less half the viewport. For
    // 120, 80 at 2 that is 240 - 100 = 140 and 160 - 75 = 85. At 2 the content is 800 × 600, so
    // offsets run from 0 to 600 and 0 to 450: 10, 10 would need -80 and stops at 0, and 399, 299
    // would need 698 and stops at 600.
    const struct {
        QPointF clicked;
        int direction;
        double magnification;
        QPoint scrollPosition; // clamped to the scrollable range
    } cases[] = {
        { { 120, 80 }, +1, 2, { 140, 85 } },
        { { 300, 200 }, +1, 2, { 500, 325 } },
        { { 10, 10 }, +1, 2, { 0, 0 } },
        { { 399, 299 }, +1, 2, { 600, 450 } },
    };
    for (const auto& entry : cases) {
        ZoomingCanvas zooming;
        const auto release = zooming.releaseAtCanvasPoint(entry.clicked);
        zooming.manager().zoomWithDirection(entry.direction, release.get());
        zooming.canvasView().layoutNow();

        EXPECT_EQ(zooming.manager().magnification(), entry.magnification);
        EXPECT_EQ(zooming.canvasView().magnification(), entry.magnification);
        EXPECT_EQ(zooming.horizontalRuler().magnification(), entry.magnification);
        EXPECT_EQ(zooming.scrollPosition(), entry.scrollPosition) << entry.clicked.x() << "," << entry.clicked.y();
    }

    ZoomingCanvas zooming;
    const auto release = zooming.releaseAtCanvasPoint({ 120, 80 });
    zooming.manager().zoomWithDirection(+1, release.get());
    EXPECT_EQ(zooming.canvasView().canvasPointAtCenter(), QPointF(120, 80));
}

TEST(MagnificationManager, ZoomingWithoutAnEventKeepsTheVisibleCentre)
{
    ZoomingCanvas zooming;
    zooming.manager().setMagnification(2);
    // Centring on a point well inside the image keeps the later zooms away from the edges, where
    // clamping would move the centre. At 3 the offset is 350, 225 and at 4 it is 500, 325, all
    // whole numbers, so the centres can be compared exactly.
    const auto release = zooming.releaseAtCanvasPoint({ 150, 100 });
    zooming.manager().zoomWithDirection(+1, release.get());
    ASSERT_EQ(zooming.manager().magnification(), 3);
    const QPointF centre = zooming.canvasView().canvasPointAtCenter();

    zooming.manager().zoomIn();
    EXPECT_EQ(zooming.manager().magnification(), 4);
    EXPECT_EQ(zooming.canvasView().canvasPointAtCenter(), centre);
    zooming.manager().zoomOut();
    EXPECT_EQ(zooming.manager().magnification(), 3);
    EXPECT_EQ(zooming.canvasView().canvasPointAtCenter(), centre);
}

} // namespace
} // namespace tarvel
