// One preview update of the grapple tool, as every mouse movement over the
// canvas makes it: the canvas point of the event, one scan of the distance
// planes, the stops of 100 guides and 100 rectangles, the preview line's
// change told to the canvas view, and the readout's text. Run on a 5120 ×
// 2880 capture with a desktop-like picture, and on a flat one, where only the
// guides and rectangles end the runs; for comparison also the flat capture
// without them, where every scan runs through a whole row or column.

#include "ToolsTestController.h"
#include "TestImages.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <memory>
#include <random>
#include <vector>

namespace tarvel {
namespace {

constexpr int captureWidth = 5120;
constexpr int captureHeight = 2880;

enum class Picture { Desktop, Flat, FlatWithoutStops };

QImage capture(Picture picture)
{
    if (picture == Picture::Desktop)
        return test::userInterfaceImage(captureWidth, captureHeight, 11);
    QImage image(captureWidth, captureHeight, QImage::Format_RGBX8888);
    image.fill(QColor(236, 236, 236));
    return image;
}

// A canvas window stand-in showing the capture with its planes built and
// 100 guides and 100 rectangles placed (none on the flat capture without
// stops), the grapple tool selected.
struct Scene {
    QTemporaryDir folder;
    std::unique_ptr<test::ToolsTestController> controller;
    std::vector<std::unique_ptr<QMouseEvent>> moves;

    explicit Scene(Picture picture)
    {
        controller = std::make_unique<test::ToolsTestController>(folder.filePath("defaults.ini"), QSize(1440, 900));
        controller->scrollArea()->show();
        controller->showScreenshot(Screenshot::screenshotWithImage(capture(picture)), 0.5);
        QElapsedTimer waited;
        waited.start();
        while (!controller->canvas()->horizontalDistancePlane() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

        std::mt19937 random(5);
        std::uniform_real_distribution<double> across(0, captureWidth);
        std::uniform_real_distribution<double> down(0, captureHeight);
        std::uniform_real_distribution<double> side(20, 600);
        Canvas& canvas = *controller->canvas();
        const int stopCount = picture == Picture::FlatWithoutStops ? 0 : 100;
        for (int index = 0; index < stopCount; ++index) {
            const bool vertical = index % 2 == 0;
            canvas.addCanvasObject(Guide::guideWithOffset(std::round(vertical ? across(random) : down(random)), vertical));
            auto rectangle = Rectangle::rectangle();
            rectangle->setRect(QRectF(std::round(across(random)), std::round(down(random)), std::round(side(random)),
                std::round(side(random))));
            canvas.addCanvasObject(rectangle);
        }
        controller->toolbox().setSelectedToolName(QStringLiteral("grapple"));
        QCoreApplication::processEvents();

        const CanvasView* view = controller->canvasView();
        for (int index = 0; index < 4096; ++index) {
            const QPointF position = view->pointForCanvasPoint(QPointF(across(random), down(random)));
            moves.push_back(std::make_unique<QMouseEvent>(QEvent::MouseMove, position, position,
                view->mapToGlobal(position), Qt::NoButton, Qt::NoButton, Qt::NoModifier));
        }
    }

    bool isReady() const { return controller->canvas()->horizontalDistancePlane() != nullptr; }
    GrappleTool& grapple() const { return *controller->toolbox().grappleTool(); }
};

// One scene at a time: each holds a capture and its planes.
std::unique_ptr<Scene> currentScene;
Picture currentPicture = Picture::Desktop;

Scene& scene(Picture picture)
{
    if (!currentScene || currentPicture != picture) {
        currentScene.reset();
        currentScene = std::make_unique<Scene>(picture);
        currentPicture = picture;
    }
    return *currentScene;
}

void previewWhileTheMouseMoves(benchmark::State& state, Picture picture, bool vertical)
{
    Scene& shown = scene(picture);
    if (!shown.isReady()) {
        state.SkipWithError("the distance planes were not built");
        return;
    }
    shown.grapple().setVertical(vertical);
    std::size_t index = 0;
    double length = 0;
    for (auto _ : state) {
        shown.grapple().mouseMovedWithEvent(shown.moves[index++ % shown.moves.size()].get());
        if (const auto& preview = shown.grapple().previewGrapple())
            length += preview->length();
    }
    benchmark::DoNotOptimize(length);
    state.counters["mean length"] = benchmark::Counter(length / double(state.iterations()));
    // The canvas view's layouts and repaints run once per event-loop turn,
    // outside the update.
    QCoreApplication::processEvents();
}

void previewInPlace(benchmark::State& state, Picture picture)
{
    Scene& shown = scene(picture);
    if (!shown.isReady()) {
        state.SkipWithError("the distance planes were not built");
        return;
    }
    shown.grapple().setVertical(true);
    shown.grapple().mouseMovedWithEvent(shown.moves.front().get());
    for (auto _ : state)
        shown.grapple().updatePreviewGrapple();
    QCoreApplication::processEvents();
}

} // namespace
} // namespace tarvel

int main(int argc, char** argv)
{
    using namespace tarvel;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    benchmark::RegisterBenchmark("GrapplePreview/Desktop/Vertical", previewWhileTheMouseMoves, Picture::Desktop, true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GrapplePreview/Desktop/Horizontal", previewWhileTheMouseMoves, Picture::Desktop, false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GrapplePreview/Desktop/SamePoint", previewInPlace, Picture::Desktop)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GrapplePreview/Flat/Vertical", previewWhileTheMouseMoves, Picture::Flat, true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GrapplePreview/Flat/Horizontal", previewWhileTheMouseMoves, Picture::Flat, false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GrapplePreview/FlatWithoutStops/Vertical", previewWhileTheMouseMoves,
        Picture::FlatWithoutStops, true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GrapplePreview/FlatWithoutStops/Horizontal", previewWhileTheMouseMoves,
        Picture::FlatWithoutStops, false)
        ->Unit(benchmark::kMicrosecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The widgets go before the application object.
    currentScene.reset();
    return 0;
}
