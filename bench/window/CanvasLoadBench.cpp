// Showing a stored canvas of 10,000 to 200,000 objects (a third
// each rectangles, lines and guides, scattered over a 2560 × 1600 capture)
// in a shown canvas window, the way stepping to an item does: from the
// selection until the views are made, laid out and painted. Switching back
// to a small item, which removes them all again, is reported beside it.
// With TARVEL_BENCH_GRAB_FOLDER set, the window is saved there as
// canvas-<objects>.png once it has been shown, outside the timing.

#include "analysis/Screenshot.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "model/Canvas.h"
#include "model/Guide.h"
#include "model/Line.h"
#include "model/Rectangle.h"
#include "platform/UserDefaults.h"
#include "settings/Preferences.h"
#include "window/CanvasWindow.h"
#include "window/CanvasWindowController.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>

using namespace tarvel;

namespace {

constexpr QSize captureSize(2560, 1600);

QVariantMap storedCanvasOf(int count)
{
    QRandomGenerator random(2024);
    const auto canvas = Canvas::create();
    for (int i = 0; i < count; ++i) {
        const QPointF point(random.bounded(captureSize.width()), random.bounded(captureSize.height()));
        switch (i % 3) {
        case 0: {
            auto rectangle = Rectangle::rectangle();
            rectangle->setRect(QRectF(point, QSizeF(4 + random.bounded(300), 4 + random.bounded(200))));
            canvas->addCanvasObject(rectangle);
            break;
        }
        case 1: {
            const bool vertical = i % 2 == 0;
            const double length = 10 + random.bounded(500);
            auto line = Line::lineVertical(vertical);
            line->setRect(vertical ? QRectF(point.x(), point.y(), 1, length) : QRectF(point.x(), point.y(), length, 1));
            canvas->addCanvasObject(line);
            break;
        }
        default: {
            const bool vertical = i % 2 == 0;
            canvas->addCanvasObject(Guide::guideWithOffset(vertical ? point.x() : point.y(), vertical));
            break;
        }
        }
    }
    return canvas->dictionaryRepresentation();
}

std::shared_ptr<LibraryItem> writeItem(const QString& libraryFolder, const QDateTime& date, const QImage& image)
{
    auto item = LibraryItem::libraryItemInFolder(libraryFolder, date);
    image.save(item->screenshotPath(), "PNG");
    return item;
}

struct LoadFixture {
    QTemporaryDir root;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<Library> library;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<CanvasWindowController> controller;

    explicit LoadFixture(int count)
    {
        const QString folder = root.path() + QStringLiteral("/Screenshots");
        QImage image(captureSize, QImage::Format_RGB32);
        image.fill(QColor(236, 236, 236));
        const QDateTime date = QDateTime::currentDateTime();
        // The small item first, the stored canvas after it, so that the
        // next item is the big one.
        writeItem(folder, date.addSecs(-60), image);
        writeItem(folder, date, image)->setCanvasDictionary(storedCanvasOf(count));

        defaults = std::make_unique<UserDefaults>(root.path() + QStringLiteral("/settings.ini"));
        defaults->setBool(QStringLiteral("did-add-tips"), true);
        library = std::make_unique<Library>(folder, *defaults);
        preferences = std::make_unique<Preferences>(*defaults);
        controller = std::make_unique<CanvasWindowController>(*preferences, *library, *defaults);
        controller->presentLibraryItem(library->items().first(), QRectF());
        settle();
    }

    ~LoadFixture()
    {
        controller.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Layout, painting and deferred deletes are each one turn of the loop.
    static void settle()
    {
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

void BM_ShowStoredCanvas(benchmark::State& state)
{
    const int count = int(state.range(0));
    LoadFixture fixture(count);
    double switchAwaySeconds = 0;
    for (auto _ : state) {
        fixture.controller->loadNextLibraryItem();
        LoadFixture::settle();

        state.PauseTiming();
        const auto& canvas = fixture.controller->sharedCanvas();
        if (!canvas || canvas->allCanvasObjects().size() != size_t(count))
            state.SkipWithError("the stored canvas did not load");
        // To compare the pixels of two builds: a speed-up must change none.
        const QString grabFolder = qEnvironmentVariable("TARVEL_BENCH_GRAB_FOLDER");
        if (!grabFolder.isEmpty())
            fixture.controller->canvasWindow()->grab().save(grabFolder + QStringLiteral("/canvas-%1.png").arg(count));
        QElapsedTimer timer;
        timer.start();
        fixture.controller->loadPreviousLibraryItem();
        LoadFixture::settle();
        switchAwaySeconds += timer.nsecsElapsed() / 1e9;
        QThreadPool::globalInstance()->waitForDone();
        state.ResumeTiming();
    }
    state.counters["switchAway_s"] = benchmark::Counter(switchAwaySeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShowStoredCanvas)
    ->ArgName("objects")
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The large canvases take most of a second and more: at 100,000 objects
// about 0.35 s paints the 63,000 labels squeezed into one fitted view
// (mostly blending their glyphs, a fifth of it their pills), about 0.2 s
// makes the objects and their views, and the labels' placement (8 million
// crossings of one line by another, shared out among the cores) and the
// rest of the layout about 0.15 s. The labels' pills are three quarters
// opaque, so a label under others still shows through them: only five
// pills with no text between hide what lies below, which these crowded
// texts almost never leave, and none is left unpainted. They run when
// TARVEL_BENCH_LARGE_CANVASES is 1.
void registerLargeCanvases()
{
    if (qEnvironmentVariable("TARVEL_BENCH_LARGE_CANVASES") != QLatin1String("1"))
        return;
    benchmark::RegisterBenchmark("BM_ShowStoredCanvas", BM_ShowStoredCanvas)
        ->ArgName("objects")
        ->Arg(100000)
        ->Arg(200000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    registerLargeCanvases();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
