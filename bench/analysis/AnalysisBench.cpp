// Distance-map builds against the plain single-threaded implementation, on
// all threads and on one, their memory beyond the two planes, the grapple
// scan, and the decoding of capture files through Screenshot, with the fast
// TIFF reader and with Qt's alone. A summary with the speed-ups follows
// Google Benchmark's own table.

#include "analysis/DistancePlaneBuilder.h"
#include "analysis/GrappleCalculator.h"
#include "analysis/Screenshot.h"
#include "analysis/StripTiffReader.h"
#include "platform/WorkerPool.h"

#include "DistanceMapOracle.h"
#include "TestImages.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include <time.h>

// Every allocation through operator new is counted, so that the peak of one
// build beyond the planes, which exist before it starts, can be read off.
namespace {

// Both counters are constant-initialized, so allocations made by static constructors before main
// are already counted correctly. allocatedBytes is the sum of requested sizes now live, and
// peakBytes is the highest such sum since the last time printSummary reset it.
std::atomic<std::size_t> allocatedBytes { 0 };
std::atomic<std::size_t> peakBytes { 0 };

// Puts a 16-byte header before the caller's memory and stores the requested size in it, because a
// plain delete does not tell how much is being freed. Sixteen bytes rather than eight keep the
// alignment malloc gives. A request for 100 bytes takes 116 from malloc, adds 100 to the count and
// returns the address 16 bytes into the block.
void* trackedAllocate(std::size_t size)
{
    auto* block = static_cast<std::size_t*>(std::malloc(size + 16));
    if (!block)
        throw std::bad_alloc();
    block[0] = size;
    const std::size_t now = allocatedBytes.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t peak = peakBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak with the value another thread has just stored, so the loop
    // ends either when this thread's total is recorded or when a higher one is already there. A
    // spurious failure merely costs another round.
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) { }
    return reinterpret_cast<char*>(block) + 16;
}

// Steps back over the header to recover the size and the address malloc returned; passing the
// caller's pointer straight to free would be invalid. Null has no header, so it must return before
// the subtraction.
void trackedFree(void* pointer)
{
    if (!pointer)
        return;
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - 16);
    allocatedBytes.fetch_sub(block[0], std::memory_order_relaxed);
    std::free(block);
}

} // namespace

// These replacements serve the whole program, the libraries' calls to them included. The new and
// delete forms must stay paired through the same header: a delete that bypassed trackedFree would
// hand free an address 16 bytes into the block. Memory taken from malloc directly does not show in
// the counters.
void* operator new(std::size_t size) { return trackedAllocate(size); }
void* operator new[](std::size_t size) { return trackedAllocate(size); }
void operator delete(void* pointer) noexcept { trackedFree(pointer); }
void operator delete[](void* pointer) noexcept { trackedFree(pointer); }
// The size the compiler passes is ignored, since the header already holds the one that was
// counted.
void operator delete(void* pointer, std::size_t) noexcept { trackedFree(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { trackedFree(pointer); }

namespace tarvel {
namespace {

struct Size {
    int width;
    int height;
};

// printSummary takes sizes[1] as the largest image, so the order matters when a size is added.
constexpr Size sizes[] = { { 2560, 1600 }, { 5120, 2880 } };

enum class Content { UserInterface, Noise };

// Builds an image on first request and keeps it for the rest of the run, so that generating and
// normalizing it stay out of the timed loops. A null image marks a new map entry. References into
// a std::map survive later insertions, which lets callers hold the result while other sizes are
// added.
const QImage& benchImage(int width, int height, Content content)
{
    static std::map<std::tuple<int, int, Content>, QImage> images;
    QImage& image = images[{ width, height, content }];
    if (image.isNull()) {
        image = content == Content::UserInterface ? test::userInterfaceImage(width, height, 2024)
                                                  : test::noiseImage(width, height, 2024);
        image = Screenshot::normalizedImage(image);
    }
    return image;
}

const char* contentName(Content content)
{
    return content == Content::UserInterface ? "user interface" : "noise";
}

// Fastest time per build seen by each benchmark, in milliseconds.
std::map<std::string, double> fastest;

// Keeps the minimum over all calls of a benchmark function, as Google Benchmark may run one
// several times while it settles on an iteration count. Times of 12.0, 9.5 and 11.0 ms leave 9.5.
void remember(const std::string& key, double milliseconds)
{
    auto [entry, inserted] = fastest.emplace(key, milliseconds);
    if (!inserted)
        entry->second = std::min(entry->second, milliseconds);
}

// The text is the sole link between the benchmarks that store a time and the summary that looks it
// up, so both must pass the same arguments. The oracle leaves threads at 0, giving for example
// "oracle noise 2560x1600 0t". The longest key in use is far below the 96 characters, beyond which
// snprintf would cut it.
std::string key(const char* what, int width, int height, Content content, std::size_t threads = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s %s %dx%d %zut", what, contentName(content), width, height, threads);
    return text;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the reference implementation under manual timing, which requires SetIterationTime in each
// pass. The planes are returned by value, so creating them falls within the measured time, while
// their destruction comes after the clock has been read.
void oracleBuild(benchmark::State& state, int width, int height, Content content)
{
    const QImage& image = benchImage(width, height, content);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        test::OraclePlanes planes = test::oracleDistancePlanes(image);
        benchmark::DoNotOptimize(planes.horizontal.data());
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        remember(key("oracle", width, height, content), seconds * 1000);
    }
}

// Times the real builder into planes that are allocated once before the loop, so a pass measures
// the build and not the buffers. The pool is shared by the runs, and threads limits how many of
// its threads one build may use.
void productionBuild(benchmark::State& state, int width, int height, Content content, std::size_t threads)
{
    const QImage& image = benchImage(width, height, content);
    const std::size_t bytes = std::size_t(width) * std::size_t(height);
    std::vector<quint8> horizontal(bytes), vertical(bytes);
    WorkerPool& pool = WorkerPool::shared();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        DistancePlaneBuilder::build(image, horizontal.data(), vertical.data(), pool, { threads, {} });
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        remember(key("build", width, height, content, threads), seconds * 1000);
    }
    // The oracle of the same image is registered earlier in main and has normally left its time by
    // now. A command-line filter can leave it out, and then the counter is omitted. With 120 ms
    // for the oracle and 4 ms here the counter reads 30.
    const auto oracle = fastest.find(key("oracle", width, height, content));
    if (oracle != fastest.end())
        state.counters["x_vs_oracle"] = oracle->second / fastest[key("build", width, height, content, threads)];
}

// A capture arrives after the worker threads have gone to sleep.
void coldBuild(benchmark::State& state, int width, int height)
{
    const QImage& image = benchImage(width, height, Content::UserInterface);
    const std::size_t bytes = std::size_t(width) * std::size_t(height);
    std::vector<quint8> horizontal(bytes), vertical(bytes);
    for (auto _ : state) {
        // The pause lies before the start time is taken, so the result holds the cost of waking
        // the workers but not the 50 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto start = std::chrono::steady_clock::now();
        DistancePlaneBuilder::build(image, horizontal.data(), vertical.data());
        state.SetIterationTime(secondsSince(start));
    }
}

// The grapple tool scans on every mouse movement.
void grappleScan(benchmark::State& state, bool vertical)
{
    const int width = 5120, height = 2880;
    const QImage& image = benchImage(width, height, Content::UserInterface);
    const std::size_t bytes = std::size_t(width) * std::size_t(height);
    static std::vector<quint8> horizontalPlane, verticalPlane;
    if (horizontalPlane.empty()) {
        horizontalPlane.resize(bytes);
        verticalPlane.resize(bytes);
        DistancePlaneBuilder::build(image, horizontalPlane.data(), verticalPlane.data());
    }
    // The fixed seed gives both directions and repeated runs the same points. They are drawn
    // before the loop, so the generator's cost stays out of it, and the remainders keep x within 0
    // to 5119 and y within 0 to 2879.
    std::mt19937 random(7);
    std::vector<std::pair<quint64, quint64>> points(4096);
    for (auto& point : points)
        point = { random() % width, random() % height };
    const GrappleCalculatorProtocol& calculator = *GrappleCalculator::sharedInstance();
    std::size_t index = 0;
    for (auto _ : state) {
        // The index runs on without a reset and wraps through the remainder: pass 4096 uses point
        // 0 again.
        const auto [x, y] = points[index++ % points.size()];
        quint64 first = 0, end = 0;
        if (vertical)
            calculator.calculateVerticalGrapple(verticalPlane.data(), width, height, x, y, 0, &first, &end);
        else
            calculator.calculateHorizontalGrapple(horizontalPlane.data(), width, height, x, y, 0, &first, &end);
        // Without these the compiler could drop a scan whose results are not read.
        benchmark::DoNotOptimize(first);
        benchmark::DoNotOptimize(end);
    }
}

// Capture files of the kind the capture helper writes: 8-bit RGB or RGBA,
// uncompressed, contiguous, here in libtiff's default strips of about 8 kB
// (one row each at this width).
enum class CaptureKind { Rgb, AssociatedAlpha, UnassociatedAlpha };

const char* captureName(CaptureKind kind)
{
    switch (kind) {
    case CaptureKind::Rgb:
        return "RGB";
    case CaptureKind::AssociatedAlpha:
        return "RGBA associated";
    case CaptureKind::UnassociatedAlpha:
        return "RGBA unassociated";
    }
    return "";
}

// Writes the file for a kind once and returns the remembered path afterwards. The folder is a
// static QTemporaryDir, which deletes itself and the files when the program ends, so a path is
// good for the whole run.
QString captureFile(CaptureKind kind)
{
    static QTemporaryDir folder;
    static std::map<CaptureKind, QString> files;
    QString& path = files[kind];
    if (!path.isEmpty())
        return path;
    path = QDir(folder.path()).filePath(QString("capture%1.tiff").arg(int(kind)));

    const int width = 5120, height = 2880;
    // A format with alpha is needed here, or the transparent areas painted below could not be
    // stored.
    QImage image = test::userInterfaceImage(width, height, 2024).convertToFormat(QImage::Format_ARGB32);
    if (kind != CaptureKind::Rgb) {
        // A window's soft shadow and a transparent corner, as a capture of
        // one window has.
        QPainter painter(&image);
        // Source mode replaces the pixels together with their alpha. The default mode would blend
        // the colours over the opaque picture, and the alpha channel would stay at 255 throughout.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(0, 0, width, 120), QColor(0, 0, 0, 60));
        // This covers the left 400 pixels of the band just painted, so the order of the two fills
        // decides that the corner ends up fully transparent.
        painter.fillRect(QRect(0, 0, 400, 400), Qt::transparent);
    }
    const bool alpha = kind != CaptureKind::Rgb;
    // Associated alpha means colour already multiplied by alpha, which is what the premultiplied
    // format holds. Both formats keep the bytes in the order R, G, B, A on any machine, which the
    // row copy below relies on.
    const QImage bytes = image.convertToFormat(kind == CaptureKind::AssociatedAlpha ? QImage::Format_RGBA8888_Premultiplied
                                                                                      : QImage::Format_RGBA8888);
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, quint32(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, quint32(height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, alpha ? 4 : 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    if (alpha) {
        // Declares what the fourth sample means; it must agree with the pixel format chosen above,
        // or a reader would multiply or divide the colours wrongly.
        const quint16 extra = kind == CaptureKind::AssociatedAlpha ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // libtiff works out the default from the row size, so width, bits and samples must be set
    // first. An RGB row takes 5120 * 3 = 15360 bytes, more than the 8 kB target, and the strip
    // then gets the minimum of one row.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    std::vector<uchar> line(std::size_t(width) * (alpha ? 4 : 3));
    for (int y = 0; y < height; ++y) {
        const uchar* pixels = bytes.constScanLine(y);
        // Copies pixel by pixel because the source has four bytes each time and an RGB row has
        // three; the fourth is left behind.
        for (int x = 0; x < width; ++x)
            std::memcpy(&line[std::size_t(x) * (alpha ? 4 : 3)], pixels + 4 * x, alpha ? 4 : 3);
        TIFFWriteScanline(tiff, line.data(), quint32(y), 0);
    }
    // Closing writes the directory and flushes the data, so the file is complete before its path
    // is handed out.
    TIFFClose(tiff);
    return path;
}

// Decode times of each benchmark, in milliseconds, for the medians.
std::map<std::string, std::vector<double>> decodeTimes;

// Takes a copy because it sorts. An odd count gives the middle value, so 5, 1, 3 gives 3; an even
// count gives the mean of the two middle ones, so 1, 2, 4, 9 gives (2 + 4) / 2 = 3. No values give
// 0, which printDecodeSummary reads as a benchmark that did not run.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Fast and Qt both go through Screenshot and differ in whether StripTiffReader is enabled;
// FastOneThread calls that reader directly with a pool of one.
enum class Decoder { Fast, Qt, FastOneThread };

std::string decodeKey(CaptureKind kind, Decoder decoder)
{
    return std::string(captureName(kind)) + (decoder == Decoder::Fast ? " fast" : decoder == Decoder::Qt ? " Qt" : " fast 1t");
}

// Screenshot::screenshotWithContentsOfFile as the canvas window calls it
// for a new capture (the cache emptied first), or the fast reader alone on
// one thread, the figure libtiff's strip reads are known by.
void decodeCapture(benchmark::State& state, CaptureKind kind, Decoder decoder)
{
    // Fetched before the loop, so that writing the file at the first use is not timed.
    const QString path = captureFile(kind);
    static WorkerPool onePool(1);
    for (auto _ : state) {
        Screenshot::clearCache();
        // The switch holds for the whole process, so it is set in each pass and turned on again
        // below before any early exit. Otherwise a failed Qt run would leave the fast reader off
        // for the benchmarks after it.
        StripTiffReader::setEnabled(decoder != Decoder::Qt);
        const auto start = std::chrono::steady_clock::now();
        bool read = false;
        if (decoder == Decoder::FastOneThread) {
            // The size given here has to match the one captureFile writes.
            read = !StripTiffReader::read(path, 0, QSize(5120, 2880), onePool).isNull();
        } else {
            const auto screenshot = Screenshot::screenshotWithContentsOfFile(path);
            read = bool(screenshot);
        }
        const double seconds = secondsSince(start);
        StripTiffReader::setEnabled(true);
        // A failed read must not enter the medians. Google Benchmark requires leaving the loop
        // after SkipWithError, and the break still reaches the cache clearing at the end.
        if (!read) {
            state.SkipWithError("the capture was not read");
            break;
        }
        state.SetIterationTime(seconds);
        decodeTimes[decodeKey(kind, decoder)].push_back(seconds * 1000);
    }
    Screenshot::clearCache();
}

void printDecodeSummary()
{
    std::printf("\nCapture decoding through Screenshot, 5120x2880 (median ms of every run)\n");
    for (CaptureKind kind : { CaptureKind::Rgb, CaptureKind::AssociatedAlpha, CaptureKind::UnassociatedAlpha }) {
        // Indexing creates an empty list for a benchmark that was filtered out, and its median is
        // then 0. The check below skips the line if either side of the ratio is missing, which
        // also avoids a division by zero.
        const double fast = median(decodeTimes[decodeKey(kind, Decoder::Fast)]);
        const double qt = median(decodeTimes[decodeKey(kind, Decoder::Qt)]);
        const double one = median(decodeTimes[decodeKey(kind, Decoder::FastOneThread)]);
        if (fast == 0 || qt == 0)
            continue;
        std::printf("  %-18s fast reader %7.2f | Qt's reader %7.2f = %5.1fx | fast reader alone on 1 thread %7.2f\n",
            captureName(kind), fast, qt, qt / fast, one);
    }
}

// Prints the recorded times and then makes its own measurements of memory, correctness and CPU
// time. That second part does not depend on the benchmarks, so it runs even when a filter has left
// them all out.
void printSummary()
{
    std::printf("\nDistance-map summary (fastest build of each run, ms)\n");
    for (Content content : { Content::UserInterface, Content::Noise }) {
        for (const Size& size : sizes) {
            const auto oracle = fastest.find(key("oracle", size.width, size.height, content));
            if (oracle == fastest.end())
                continue;
            std::printf("  %-15s %5dx%-5d oracle %8.1f", contentName(content), size.width, size.height, oracle->second);
            // These counts must equal the ones main registers, as they are part of the key.
            for (std::size_t threads : { std::size_t(1), WorkerPool::shared().threadCount() }) {
                const auto build = fastest.find(key("build", size.width, size.height, content, threads));
                if (build != fastest.end())
                    std::printf(" | %2zu thread%s %7.2f = %6.1fx", threads, threads == 1 ? " " : "s", build->second,
                        oracle->second / build->second);
            }
            std::printf("\n");
        }
    }

    // Byte identity and memory, on the largest user-interface image.
    const Size& largest = sizes[1];
    const QImage& image = benchImage(largest.width, largest.height, Content::UserInterface);
    const std::size_t bytes = std::size_t(largest.width) * std::size_t(largest.height);
    std::vector<quint8> horizontal(bytes), vertical(bytes);
    // The image and both planes exist by now and are part of this baseline. Setting the peak to it
    // makes the later difference cover the build alone: a baseline of 40 MB and a peak of 43 MB
    // give 3 MB.
    const std::size_t allocatedBefore = allocatedBytes.load();
    peakBytes.store(allocatedBefore);
    DistancePlaneBuilder::build(image, horizontal.data(), vertical.data());
    // Read before the oracle runs, whose own planes would raise the peak.
    const std::size_t peakAllocated = peakBytes.load() - allocatedBefore;

    const test::OraclePlanes expected = test::oracleDistancePlanes(image);
    // Compared at once, because the noise build below writes into the same two planes.
    const bool identical = expected.horizontal == horizontal && expected.vertical == vertical;
    const QImage& noise = benchImage(largest.width, largest.height, Content::Noise);
    DistancePlaneBuilder::build(noise, horizontal.data(), vertical.data());
    const test::OraclePlanes expectedNoise = test::oracleDistancePlanes(noise);
    const bool noiseIdentical = expectedNoise.horizontal == horizontal && expectedNoise.vertical == vertical;

    // The CPU time a whole build costs the machine, sleeping workers
    // included, against one thread doing all of it; each build comes after a
    // pause, as captures do.
    const auto processCPUSeconds = [] {
        timespec now {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    };
    // Returns the mean CPU time and the median wall time in milliseconds over ten builds. Passing
    // 0 sets no explicit count, and the result is printed as the one for all threads.
    const auto measure = [&](std::size_t threads) {
        constexpr int builds = 10;
        double cpu = 0;
        std::vector<double> walls;
        for (int build = 0; build < builds; ++build) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const double cpuStart = processCPUSeconds();
            const auto start = std::chrono::steady_clock::now();
            DistancePlaneBuilder::build(image, horizontal.data(), vertical.data(), WorkerPool::shared(), { threads, {} });
            walls.push_back(secondsSince(start) * 1000);
            // Workers that spin after the loop would still be burning time now.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Taken after the second pause, so that CPU time used by workers after the build
            // returned is included, while the wall time above was already fixed.
            cpu += processCPUSeconds() - cpuStart;
        }
        std::sort(walls.begin(), walls.end());
        // With ten sorted times this picks index 5, the upper of the two middle ones.
        return std::pair(cpu * 1000 / builds, walls[walls.size() / 2]);
    };
    const auto [oneThreadCPU, oneThreadWall] = measure(1);
    const auto [allThreadsCPU, allThreadsWall] = measure(0);
    std::printf("  %dx%d build after a pause: CPU %.1f ms on all threads vs %.1f ms on one = %.2fx (goal <= 1.2x); "
                "wall %.1f ms vs %.1f ms\n",
        largest.width, largest.height, allThreadsCPU, oneThreadCPU, allThreadsCPU / oneThreadCPU, allThreadsWall,
        oneThreadWall);

    std::printf("  %dx%d planes identical to the oracle: user interface %s, noise %s\n", largest.width, largest.height,
        identical ? "yes" : "NO", noiseIdentical ? "yes" : "NO");
    std::printf("  peak memory of one %dx%d build beyond the two planes: %.2f MB allocated", largest.width,
        largest.height, double(peakAllocated) / (1024.0 * 1024.0));
    std::printf(" (operator new, which every buffer of the build uses)\n  vector kernel: %s; worker threads: %zu\n", DistancePlaneBuilder::isVectorKernelAvailable() ? "AVX2" : "portable",
        WorkerPool::shared().threadCount());
}

} // namespace
} // namespace tarvel

int main(int argc, char** argv)
{
    using namespace tarvel;
    // The test pictures contain text, and Qt needs a QGuiApplication before it can draw with
    // fonts, so this precedes the first image.
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    const std::size_t allThreads = WorkerPool::shared().threadCount();
    for (Content content : { Content::UserInterface, Content::Noise }) {
        for (const Size& size : sizes) {
            char suffix[64];
            std::snprintf(suffix, sizeof suffix, "%s/%dx%d", content == Content::UserInterface ? "UserInterface" : "Noise",
                size.width, size.height);
            // Registered ahead of the builds of the same image, so that productionBuild finds the
            // oracle's time for its counter. Two passes are enough for a slow reference.
            benchmark::RegisterBenchmark((std::string("DistanceMapOracle/") + suffix).c_str(), oracleBuild, size.width, size.height, content)
                ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
            for (std::size_t threads : { std::size_t(1), allThreads }) {
                char name[96];
                std::snprintf(name, sizeof name, "DistanceMapBuild/%s/threads:%zu", suffix, threads);
                benchmark::RegisterBenchmark(name, productionBuild, size.width, size.height, content, threads)
                    ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)->MinWarmUpTime(0.2);
            }
        }
    }
    benchmark::RegisterBenchmark("DistanceMapBuild/UserInterface/5120x2880/AfterIdle", coldBuild, 5120, 2880)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
    benchmark::RegisterBenchmark("GrappleScan/Horizontal", grappleScan, false);
    benchmark::RegisterBenchmark("GrappleScan/Vertical", grappleScan, true);

    for (CaptureKind kind : { CaptureKind::Rgb, CaptureKind::AssociatedAlpha, CaptureKind::UnassociatedAlpha }) {
        // Pairs each decoder with its name in the report and a fixed number of runs; the slower
        // ways get fewer.
        const struct {
            Decoder decoder;
            const char* name;
            int runs;
        } decoders[] = { { Decoder::Fast, "StripTiffReader", 30 }, { Decoder::FastOneThread, "StripTiffReaderOneThread", 15 },
            { Decoder::Qt, "QtReader", 9 } };
        for (const auto& decoder : decoders) {
            std::string name = std::string("CaptureDecode/") + captureName(kind) + "/5120x2880/" + decoder.name;
            // Capture names such as "RGBA associated" contain a space, which would make the
            // benchmark name awkward to pass as a filter.
            std::replace(name.begin(), name.end(), ' ', '_');
            benchmark::RegisterBenchmark(name.c_str(), decodeCapture, kind, decoder.decoder)
                ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(decoder.runs);
        }
    }

    benchmark::RunSpecifiedBenchmarks();
    // The summaries read the maps that the benchmarks fill, so they can come only after the run.
    printSummary();
    printDecodeSummary();
    benchmark::Shutdown();
    return 0;
}
