// Frames of the canvas view of a 5120 × 2880 screenshot in a 1600 × 1000
// viewport with 50 guides, 50 lines and 50 rectangles, at magnifications
// 1, 8 and 64; and the layout of 200 line labels, half of the lines
// crossing others.

#include "CanvasScene.h"

#include "analysis/Screenshot.h"
#include "canvasview/CanvasLayout.h"
#include "canvasview/CanvasView.h"
#include "canvasview/LineObjectView.h"
#include "model/Canvas.h"
#include "model/Guide.h"
#include "model/Line.h"
#include "model/Rectangle.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollArea>

#include <memory>

using namespace tarvel;

namespace {

constexpr QSize screenshotSize(5120, 2880);
constexpr QSize viewportSize(1600, 1000);

// Drawn once, on the first call, and shared by every fixture after that, so repeated setups don't
// pay for the painting again. The first call must come after the QApplication is made, because the
// picture contains text.
const QImage& bigScreenshot()
{
    static const QImage image = scene::makeApplicationScreenshot(screenshotSize.width(), screenshotSize.height());
    return image;
}

// A canvas view in a scroll area, ready to be measured once constructed. The scroll area takes
// ownership of the view through setWidget, while view and canvas are plain pointers obtained from
// the scene. Members are destroyed in reverse order, so the editor goes while the scroll area, and
// with it the view's parent, still exists; keep scrollArea declared first.
struct CanvasFixture {
    QScrollArea scrollArea;
    scene::SceneEditor scene;
    CanvasView* view = nullptr;
    Canvas* canvas = nullptr;

    explicit CanvasFixture(const QSize& imageSize)
    {
        // Other sizes are cut from the top-left corner of the big screenshot.
        const QImage image = imageSize == screenshotSize ? bigScreenshot() : bigScreenshot().copy(QRect(QPoint(), imageSize));
        view = scene.editImage(image);
        canvas = scene.editor().canvas();
        scrollArea.setFrameShape(QFrame::NoFrame);
        // Without frame and scroll bars the viewport keeps the full 1600 × 1000, so each
        // magnification paints the same area.
        scrollArea.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea.resize(viewportSize);
        scrollArea.setWidget(view);
        scrollArea.show();
        // The distance planes build on worker threads; frames are measured
        // once they are done, as they would be while the user measures.
        while (!canvas->horizontalDistancePlane())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
    }

    void addLine(const QRectF& rect, bool vertical)
    {
        auto line = Line::lineVertical(vertical);
        line->setRect(rect);
        canvas->addCanvasObject(line);
    }
};

// A measured capture: guides every few hundred pixels, lines and
// rectangles of the sizes people measure scattered over the screenshot, and
// a few of each around its centre, so that every magnification shows some.
void addPaintingObjects(CanvasFixture& fixture)
{
    // The fixed seed repeats the same scene from run to run, which keeps timings comparable.
    // Adding or removing a draw shifts all the objects placed after it.
    QRandomGenerator random(2024);
    const QPointF centre(screenshotSize.width() / 2.0, screenshotSize.height() / 2.0);
    const auto anywhere = [&] {
        return QPointF(random.bounded(screenshotSize.width()), random.bounded(screenshotSize.height()));
    };
    // Whole-number offsets of up to half the spread either way: a spread of 16 gives -8 to 8. At
    // magnification 64 the viewport shows just 25 × 15.6 canvas points, so the spreads must stay
    // about this small for objects to show there.
    const auto nearCentre = [&](double spread) {
        return centre + QPointF(std::round((random.generateDouble() - 0.5) * spread),
                   std::round((random.generateDouble() - 0.5) * spread));
    };
    for (int i = 0; i < 50; ++i) {
        const bool vertical = i % 2 == 0;
        const QPointF point = i < 6 ? nearCentre(16) : anywhere();
        fixture.canvas->addCanvasObject(Guide::guideWithOffset(vertical ? point.x() : point.y(), vertical));
    }
    for (int i = 0; i < 50; ++i) {
        const bool vertical = i % 2 == 0;
        const QPointF point = i < 6 ? nearCentre(20) : anywhere();
        // The lines near the centre are 30 long, more than the 25 points visible across at
        // magnification 64; the others run from 20 to 599.
        const double length = i < 6 ? 30 : 20 + random.bounded(580);
        // The line is centred on the point and one point thick. Rounding keeps its start on a
        // whole coordinate when the length is odd: length 25 around 100 starts at 88, not 87.5.
        const QRectF rect = vertical ? QRectF(point.x(), std::round(point.y() - length / 2), 1, length)
                                     : QRectF(std::round(point.x() - length / 2), point.y(), length, 1);
        fixture.addLine(rect, vertical);
    }
    for (int i = 0; i < 50; ++i) {
        const QPointF point = i < 6 ? nearCentre(24) : anywhere();
        const QSizeF size = i < 6 ? QSizeF(4 + random.bounded(10), 4 + random.bounded(10))
                                  : QSizeF(20 + random.bounded(280), 16 + random.bounded(200));
        auto rectangle = Rectangle::rectangle();
        rectangle->setRect(QRectF(point, size));
        fixture.canvas->addCanvasObject(rectangle);
    }
}

// Times painting alone: objects, zoom and layout are all finished before the loop. The library may
// call this function several times while it settles on an iteration count, and each call builds a
// new fixture.
void BM_CanvasViewFrame(benchmark::State& state)
{
    const double magnification = double(state.range(0));
    const bool withLabels = state.range(1) != 0;
    CanvasFixture fixture(screenshotSize);
    addPaintingObjects(fixture);
    // Centring takes effect only when the magnification changes, so a different one is set first:
    // 2 before 1, and 1 before 8 or 64.
    fixture.view->setMagnificationCenteredAtCanvasPoint(
        magnification == 1 ? 2 : 1, QPointF(screenshotSize.width() / 2.0, screenshotSize.height() / 2.0));
    fixture.view->setMagnificationCenteredAtCanvasPoint(
        magnification, QPointF(screenshotSize.width() / 2.0, screenshotSize.height() / 2.0));
    fixture.view->layoutNow();
    // Rounded outwards to whole pixels, so partly visible ones at the edges are painted too.
    const QRect visible = fixture.view->visibleRect().toAlignedRect();
    QImage frame(visible.size(), QImage::Format_RGB32);
    const QRegion region(visible);
    // The image is reused, so no allocation is timed. Without DrawChildren, render leaves out the
    // child widgets, and the difference between the two label settings is their cost.
    for (auto _ : state) {
        // What a repaint of the whole viewport draws: the screenshot, the
        // object views and the labels that show.
        fixture.view->render(&frame, QPoint(), region, withLabels ? QWidget::DrawChildren : QWidget::RenderFlags());
        benchmark::DoNotOptimize(frame.constBits());
    }
    // Counted after the loop, outside the timing; each intersecting view adds one.
    int shown = 0;
    for (const CanvasObjectView* view : fixture.view->canvasObjectViews())
        shown += CanvasLayout::intersects(view->frame(), QRectF(visible));
    state.counters["visibleViews"] = shown;
}
// Three magnifications, each with and without labels, make six runs.
BENCHMARK(BM_CanvasViewFrame)
    ->ArgNames({ "magnification", "labels" })
    ->ArgsProduct({ { 1, 8, 64 }, { 1, 0 } })
    ->Unit(benchmark::kMillisecond);

// The screenshot alone, for comparison.
void BM_CanvasViewFrameWithoutObjects(benchmark::State& state)
{
    const double magnification = double(state.range(0));
    CanvasFixture fixture(screenshotSize);
    const QPointF centre(screenshotSize.width() / 2.0, screenshotSize.height() / 2.0);
    fixture.view->setMagnificationCenteredAtCanvasPoint(magnification == 1 ? 2 : 1, centre);
    fixture.view->setMagnificationCenteredAtCanvasPoint(magnification, centre);
    fixture.view->layoutNow();
    const QRect visible = fixture.view->visibleRect().toAlignedRect();
    QImage frame(visible.size(), QImage::Format_RGB32);
    const QRegion region(visible);
    // Uses the same flags as the runs with labels, so the two differ by the objects alone.
    for (auto _ : state) {
        fixture.view->render(&frame, QPoint(), region, QWidget::DrawChildren);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_CanvasViewFrameWithoutObjects)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

// 100 vertical and 100 horizontal lines; the middle half of each set
// crosses the other set in a grid, the rest lies apart.
void addLabelLines(CanvasFixture& fixture)
{
    // Even i builds the grid: verticals at x 1000 to 1980 spanning y 1000 to 1600, and horizontals
    // at y 1010 to 1598 spanning x 900 to 2100, so each of the 50 crosses all 50 of the other set.
    // Odd i stays clear of it and of each other, with verticals above y 400 and horizontals from x
    // 3000 on.
    for (int i = 0; i < 100; ++i) {
        if (i % 2 == 0) {
            fixture.addLine(QRectF(1000 + i * 10, 1000, 1, 600), true);
            fixture.addLine(QRectF(900, 1010 + i * 6, 1200, 1), false);
        } else {
            fixture.addLine(QRectF(100 + i * 20, 100, 1, 300), true);
            fixture.addLine(QRectF(3000, 100 + i * 20, 300, 1), false);
        }
    }
}

// Times the label search by itself. The frames are copied out of the views first, so the loop
// touches neither widgets nor layout.
void BM_LabelSearch(benchmark::State& state)
{
    CanvasFixture fixture(screenshotSize);
    addLabelLines(fixture);
    fixture.view->layoutNow();
    struct Entry {
        bool vertical;
        QRectF frame;
        QRectF start;
    };
    std::vector<Entry> entries;
    std::vector<QRectF> verticals;
    std::vector<QRectF> horizontals;
    for (const CanvasObjectView* view : fixture.view->canvasObjectViews()) {
        // Relies on addLabelLines having put nothing but lines on the canvas, since qobject_cast
        // gives null for a view of another type.
        const auto* lineView = qobject_cast<const LineObjectView*>(view);
        const bool vertical = lineView->line()->isVertical();
        (vertical ? verticals : horizontals).push_back(view->frame());
        entries.push_back({ vertical, view->frame(), CanvasLayout::centredLabelFrame(view->frame(), QSizeF(30, 20)) });
    }
    for (auto _ : state) {
        // Each line is searched against the frames of the other direction, so one iteration makes
        // 200 searches over 100 frames each.
        for (const Entry& entry : entries) {
            const QRectF frame = CanvasLayout::labelFrameForLine(
                entry.vertical, entry.frame, entry.start, entry.vertical ? horizontals : verticals);
            benchmark::DoNotOptimize(frame);
        }
    }
}
BENCHMARK(BM_LabelSearch)->Unit(benchmark::kMillisecond);

void BM_CanvasViewLayoutWithLabels(benchmark::State& state)
{
    CanvasFixture fixture(screenshotSize);
    addLabelLines(fixture);
    fixture.view->layoutNow();
    // Any view will do to ask for a new layout; front() needs the list to be non-empty, which the
    // added lines ensure.
    CanvasObjectView* someView = fixture.view->canvasObjectViews().front();
    for (auto _ : state) {
        // The whole layout: 200 frames, 200 label searches and placements.
        fixture.view->updateCanvasObjectView(someView);
        fixture.view->layoutNow();
    }
}
BENCHMARK(BM_CanvasViewLayoutWithLabels)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Made before the benchmarks run because their fixtures create widgets. Qt takes its own
    // options out of argv first, then the benchmark library takes its own, and anything left over
    // ends the program with 1.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
