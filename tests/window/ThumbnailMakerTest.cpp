/*
 * Checks how a capture becomes a small PNG stored beside its item, and when that file is used
 * again. The size rule and the reduction are tested alone first, then thumbnailForItem, which
 * loads a readable stored file or else decodes the capture, reduces it and tries to store the
 * result. The last tests run the same work through start, which uses the global thread pool and
 * hands the picture to a callback on the main thread. They destroy the receiver at different
 * moments to fix what may still happen afterwards.
 */
#include "window/ThumbnailMaker.h"

#include "BrowserTestSupport.h"

#include <QFileInfo>
#include <QImageReader>
#include <QObject>
#include <QThread>

namespace tarvel::test {
namespace {

struct SizeCase {
    QSize capture;
    QSize thumbnail;
};

TEST(ThumbnailMakerSizes, FitIntoTheBoxWithEvenSides)
{
    // The box is 256 × 128 pixels, and the shorter result goes to the nearest even number. For
    // 2880 × 1800 the height limits: 2880 × 128 / 1800 = 204.8, giving 204. For 3000 × 500 the
    // width limits: 500 × 256 / 3000 ≈ 42.7, giving 42. For 1920 × 1080 it is about 227.6, giving
    // 228. An empty capture gives a default QSize, which is invalid and not 0 × 0.
    const SizeCase cases[] = {
        { { 2880, 1800 }, { 204, 128 } },
        { { 3000, 500 }, { 256, 42 } },
        { { 1920, 1080 }, { 228, 128 } },
        { { 256, 128 }, { 256, 128 } },
        { { 100, 100 }, { 128, 128 } },
        // Small captures are enlarged to fill the box.
        { { 3, 2 }, { 192, 128 } },
        // Slivers keep at least two pixels across.
        { { 1, 1000 }, { 2, 128 } },
        { { 1000, 1 }, { 256, 2 } },
        { { 0, 100 }, { } },
        { { 100, 0 }, { } },
    };
    for (const SizeCase& sizeCase : cases) {
        SCOPED_TRACE(testing::Message() << sizeCase.capture.width() << " x " << sizeCase.capture.height());
        EXPECT_EQ(ThumbnailMaker::thumbnailPixelSize(sizeCase.capture), sizeCase.thumbnail);
    }
}

using ThumbnailMakerTest = BrowserFixture;

TEST_F(ThumbnailMakerTest, MakesAndStoresThePngAtTwoPixelsPerPoint)
{
    const SizeCase cases[] = {
        { { 2880, 1800 }, { 204, 128 } },
        { { 3000, 500 }, { 256, 42 } },
    };
    for (const SizeCase& sizeCase : cases) {
        SCOPED_TRACE(testing::Message() << sizeCase.capture.width() << " x " << sizeCase.capture.height());
        const auto item = makeItem(makeCapture(sizeCase.capture.width(), sizeCase.capture.height(), 120));
        // A file already there would be loaded, and the test would not see one being made.
        ASSERT_FALSE(QFileInfo::exists(item->thumbnailPath()));

        const QImage picture = ThumbnailMaker::thumbnailForItem(*item);
        EXPECT_EQ(picture.size(), sizeCase.thumbnail);
        EXPECT_EQ(picture.devicePixelRatio(), 2.0);
        // At two pixels per point, 204 × 128 pixels are shown as 102 × 64 points.
        EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(sizeCase.thumbnail) / 2);

        QImageReader reader(item->thumbnailPath());
        // The format is taken from the bytes and not from the file's extension, so the check shows
        // that a PNG was really written.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), "png");
        const QImage stored = reader.read();
        EXPECT_EQ(stored.size(), sizeCase.thumbnail);
        EXPECT_FALSE(stored.hasAlphaChannel());
    }
}

TEST_F(ThumbnailMakerTest, ReducesThePicturesContent)
{
    // Left half red, right half blue: the reduction keeps the halves.
    QImage capture(400, 200, QImage::Format_RGB32);
    capture.fill(Qt::red);
    // The temporary painter ends with this statement, so the capture is complete before it is
    // reduced.
    QPainter(&capture).fillRect(QRect(200, 0, 200, 200), Qt::blue);
    const QImage reduced = ThumbnailMaker::reducedImage(capture);
    ASSERT_EQ(reduced.size(), QSize(256, 128));
    // The seam falls at x = 128 in the reduced picture. The samples lie far from it, where
    // smoothing cannot mix the colours.
    EXPECT_EQ(reduced.pixelColor(10, 64), QColor(Qt::red));
    EXPECT_EQ(reduced.pixelColor(245, 64), QColor(Qt::blue));
}

TEST_F(ThumbnailMakerTest, TransparentCapturesAreShownOverBlack)
{
    QImage capture(64, 32, QImage::Format_ARGB32);
    capture.fill(Qt::transparent);
    const QImage reduced = ThumbnailMaker::reducedImage(Screenshot::normalizedImage(capture));
    ASSERT_FALSE(reduced.isNull());
    EXPECT_FALSE(reduced.hasAlphaChannel());
    EXPECT_EQ(reduced.pixelColor(5, 5), QColor(Qt::black));
}

TEST_F(ThumbnailMakerTest, ASecondDisplayLoadsTheFileInsteadOfDecodingTheCapture)
{
    const auto item = makeItem(makeCapture(640, 400, 30));
    const quint64 beforeFirst = Screenshot::decodeCount();
    const QImage first = ThumbnailMaker::thumbnailForItem(*item);
    EXPECT_EQ(Screenshot::decodeCount(), beforeFirst + 1);

    // With the cache emptied, a second need for the capture would have to decode it again and
    // would show in the count.
    Screenshot::clearCache();
    const quint64 beforeSecond = Screenshot::decodeCount();
    const QImage second = ThumbnailMaker::thumbnailForItem(*item);
    EXPECT_EQ(Screenshot::decodeCount(), beforeSecond);
    EXPECT_EQ(second.size(), first.size());
    EXPECT_EQ(second.devicePixelRatio(), 2.0);
    // Images of different formats do not compare equal, and the one read from the file may have
    // another format. PNG is lossless, so in a common format the pixels must match exactly.
    EXPECT_EQ(second.convertToFormat(QImage::Format_RGB32), first.convertToFormat(QImage::Format_RGB32));
}

TEST_F(ThumbnailMakerTest, AStoredFileIsUsedAsItIs)
{
    const auto item = makeItem(makeCapture(640, 400, 30));
    // A 640 × 400 capture would give 204 × 128, so a picture of 200 × 100 can only have come from
    // this file.
    QImage stored(200, 100, QImage::Format_RGB32);
    stored.fill(Qt::green);
    ASSERT_TRUE(stored.save(item->thumbnailPath(), "PNG"));
    const QImage picture = ThumbnailMaker::thumbnailForItem(*item);
    EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(100, 50));
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(ThumbnailMakerTest, AnUnreadableFileIsMadeAgain)
{
    const auto item = makeItem(makeCapture(2880, 1800, 300));
    QFile damaged(item->thumbnailPath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The bytes begin with a valid PNG signature, so the file looks like a PNG but fails to
    // decode.
    damaged.write("\x89PNG\r\n\x1a\n not really");
    damaged.close();

    EXPECT_EQ(ThumbnailMaker::thumbnailForItem(*item).size(), QSize(204, 128));
    // The damaged file must also be replaced on disk, or each later display would have to decode
    // the capture again.
    EXPECT_EQ(QImage(item->thumbnailPath()).size(), QSize(204, 128));
}

TEST_F(ThumbnailMakerTest, ItemsWithoutAReadableCaptureGiveNoPicture)
{
    const auto missing = makeItem(makeCapture(10, 10, 0));
    // The item is made with its capture first, then loses it, so only the missing file can cause
    // the empty result.
    QFile::remove(missing->screenshotPath());
    EXPECT_TRUE(ThumbnailMaker::thumbnailForItem(*missing).isNull());

    const auto garbage = makeItem(makeCapture(10, 10, 0));
    QFile file(garbage->screenshotPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not an image");
    file.close();
    EXPECT_TRUE(ThumbnailMaker::thumbnailForItem(*garbage).isNull());
    // A failed decode must leave no thumbnail behind, since a stored file would be used as it is
    // next time.
    EXPECT_FALSE(QFileInfo::exists(garbage->thumbnailPath()));

    const LibraryItem withoutFolder { QString(), QDateTime() };
    EXPECT_TRUE(ThumbnailMaker::thumbnailForItem(withoutFolder).isNull());
}

TEST_F(ThumbnailMakerTest, AFailedWriteStillGivesThePicture)
{
    const auto item = makeItem(makeCapture(300, 300, 60));
    // A folder in the file's place makes the write fail.
    ASSERT_TRUE(QDir().mkpath(item->thumbnailPath()));
    // Storing only saves later work: the picture, 128 × 128 for a square capture, is returned even
    // when it cannot be written.
    EXPECT_EQ(ThumbnailMaker::thumbnailForItem(*item).size(), QSize(128, 128));
}

TEST_F(ThumbnailMakerTest, DeliversOnTheMainThreadWhileTheReceiverExists)
{
    const auto item = makeItem(makeCapture(300, 150, 90));
    QObject receiver;
    QImage delivered;
    QThread* deliveryThread = nullptr;
    // The callback writes to locals by reference, so the test must stay in this scope until the
    // delivery has come.
    ThumbnailMaker::start(item, &receiver, [&](const QImage& image) {
        delivered = image;
        deliveryThread = QThread::currentThread();
    });
    // The hand-over needs the main thread's event loop, so events are processed while waiting;
    // merely blocking would never deliver it.
    ASSERT_TRUE(processEventsUntil([&] { return !delivered.isNull(); }));
    EXPECT_EQ(deliveryThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(delivered.size(), QSize(256, 128));
}

TEST_F(ThumbnailMakerTest, AJobWhoseReceiverIsGoneBeforeItRunsDoesNothing)
{
    const auto item = makeItem(makeCapture(300, 150, 90));
    bool delivered = false;
    const quint64 decodes = Screenshot::decodeCount();
    {
        // The gate is declared first and outlives the receiver, which is destroyed before the
        // inner scope ends. The job must find it gone before doing any work.
        PoolGate gate;
        auto receiver = std::make_unique<QObject>();
        ThumbnailMaker::start(item, receiver.get(), [&](const QImage&) { delivered = true; });
        receiver.reset();
    }
    // A delivery queued by mistake would arrive here, so events are processed before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
    // No decode and no file show that the job gave up at its start, unlike the next test, where
    // the work is already done.
    EXPECT_EQ(Screenshot::decodeCount(), decodes);
    EXPECT_FALSE(QFileInfo::exists(item->thumbnailPath()));
}

TEST_F(ThumbnailMakerTest, APictureForAReceiverGoneMeanwhileIsDiscardedButItsFileStays)
{
    const auto item = makeItem(makeCapture(300, 150, 90));
    bool delivered = false;
    auto receiver = std::make_unique<QObject>();
    ThumbnailMaker::start(item, receiver.get(), [&](const QImage&) { delivered = true; });
    // The job has finished and its hand-over waits in the event queue.
    QThreadPool::globalInstance()->waitForDone();
    // Waiting for the pool does not process this thread's events, so the receiver goes while the
    // hand-over is still pending.
    receiver.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
    // The finished file is kept, so a later request can load it without decoding the capture.
    EXPECT_TRUE(QFileInfo::exists(item->thumbnailPath()));
}

} // namespace
} // namespace tarvel::test
