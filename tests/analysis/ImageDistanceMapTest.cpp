/*
 * Checks the distance planes byte for byte against the plain arithmetic of the oracle, then the
 * object that builds them in the background. The builder tests run images through normalization
 * and the builder, varying kernel and thread count, and add small images whose planes can be
 * worked out by hand. The map tests follow one life cycle: create, buildMaps, wait in the event
 * loop for the ready notification, then read or dump the planes. That wait is essential, since the
 * planes are null until the build has been announced.
 */
#include "analysis/DistancePlaneBuilder.h"
#include "analysis/ImageDistanceMap.h"
#include "analysis/Screenshot.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/WorkerPool.h"

#include "DistanceMapOracle.h"
#include "TestImages.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QUrl>

namespace tarvel {
namespace {

struct Planes {
    std::vector<quint8> horizontal;
    std::vector<quint8> vertical;
};

// Runs an image through the same normalization a screenshot gets, then builds into tightly packed
// planes of width times height bytes. They start as 0xee rather than 0, so that bytes the builder
// fails to write are likely to show up, even where 0 is expected.
Planes builtPlanes(const QImage& image, WorkerPool& pool, DistancePlaneBuilder::Options options)
{
    const QImage normalized = Screenshot::normalizedImage(image);
    const std::size_t bytes = std::size_t(image.width()) * std::size_t(image.height());
    Planes planes { std::vector<quint8>(bytes, 0xee), std::vector<quint8>(bytes, 0xee) };
    DistancePlaneBuilder::build(normalized, planes.horizontal.data(), planes.vertical.data(), pool, options);
    return planes;
}

// The index of the first differing byte, or -1.
qsizetype firstDifference(const std::vector<quint8>& left, const std::vector<quint8>& right)
{
    // Planes of different sizes count as differing at index 0. This also protects std::mismatch,
    // which would read past the end of a shorter right side.
    if (left.size() != right.size())
        return 0;
    const auto mismatch = std::mismatch(left.begin(), left.end(), right.begin());
    return mismatch.first == left.end() ? -1 : mismatch.first - left.begin();
}

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGBX8888);
    image.fill(colour);
    return image;
}

// Makes an image with several alpha levels. Source mode replaces the pixels, alpha included,
// instead of blending over them, so the rectangles get alpha 0 and 90 and the ellipse drawn over
// them gets 170. Antialiasing adds intermediate values along the ellipse's rim.
QImage withTransparentAreas(const QImage& base)
{
    QImage image = base.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(3, 2, image.width() / 3, image.height() / 2), Qt::transparent);
    painter.fillRect(QRect(image.width() / 2, 1, image.width() / 4, image.height() - 2), QColor(250, 120, 30, 90));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(20, 200, 90, 170));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(image.rect().adjusted(5, 5, -5, -5));
    return image;
}

struct Example {
    std::string name;
    QImage image;
};

std::vector<Example> examples()
{
    // The odd and tiny sizes exercise leftovers that do not fill a vector. In the 9x1 image each
    // pixel's lower neighbour is the zero row; in the 1x9 image the next index and the row below
    // are the same pixel, so both planes must be equal.
    std::vector<Example> list = {
        { "noise 64x48", test::noiseImage(64, 48, 1) },
        { "noise 257x31", test::noiseImage(257, 31, 2) },
        { "noise 7x3", test::noiseImage(7, 3, 3) },
        { "noise 9x1", test::noiseImage(9, 1, 4) },
        { "noise 1x9", test::noiseImage(1, 9, 5) },
        { "noise 15x17", test::noiseImage(15, 17, 6) },
        { "gradient 300x200", test::gradientImage(300, 200) },
        { "gradient 33x65", test::gradientImage(33, 65) },
        { "user interface 640x400", test::userInterfaceImage(640, 400, 7) },
        { "user interface 333x217", test::userInterfaceImage(333, 217, 8) },
        { "all black 17x9", filled(17, 9, Qt::black) },
        { "all white 13x11", filled(13, 11, Qt::white) },
        { "one grey pixel", filled(1, 1, QColor(128, 128, 128)) },
        { "one dark pixel", filled(1, 1, QColor(1, 0, 0)) },
        { "transparent areas", withTransparentAreas(test::userInterfaceImage(120, 80, 9)) },
        { "transparent noise", withTransparentAreas(test::noiseImage(41, 23, 10)) },
    };
    // Dark colours take the linear branch of the L*a*b* function.
    QImage dark = test::noiseImage(50, 20, 11);
    // The mask leaves channel values of 0 to 15 and spares each pixel's fourth byte. Even 15
    // decodes to about 0.0048 of full scale, below the 0.008856 at which the oracle starts taking
    // cube roots.
    for (int y = 0; y < dark.height(); ++y)
        for (int x = 0; x < dark.width() * 4; ++x)
            if (x % 4 != 3)
                dark.scanLine(y)[x] &= 0x0f;
    list.push_back({ "dark noise", dark });
    return list;
}

TEST(DistancePlaneBuilder, EqualsThePlainArithmeticOnVariedImages)
{
    WorkerPool pool(4);
    for (const Example& example : examples()) {
        // The oracle gets the original image and draws it over black itself, while the builder
        // gets the normalized one, so the comparison covers normalization too.
        const test::OraclePlanes expected = test::oracleDistancePlanes(example.image);
        for (auto kernel : { DistancePlaneBuilder::Kernel::Fastest, DistancePlaneBuilder::Kernel::Portable }) {
            // With both kernels this makes four builds per image. They must agree exactly, so
            // neither the split of rows among threads nor the choice of kernel may affect
            // rounding.
            for (std::size_t threads : { 1u, 4u }) {
                const Planes planes = builtPlanes(example.image, pool, { threads, kernel });
                const char* kernelName = kernel == DistancePlaneBuilder::Kernel::Fastest ? "fastest" : "portable";
                EXPECT_EQ(firstDifference(planes.horizontal, expected.horizontal), -1)
                    << example.name << ", horizontal, " << kernelName << ", " << threads << " threads";
                EXPECT_EQ(firstDifference(planes.vertical, expected.vertical), -1)
                    << example.name << ", vertical, " << kernelName << ", " << threads << " threads";
            }
        }
    }
}

TEST(DistancePlaneBuilder, LargeImageOnTheSharedPoolEqualsThePlainArithmetic)
{
    // Both dimensions are odd, so neither the rows nor their pixels divide evenly into two or more
    // equal power-of-two groups.
    const QImage image = test::userInterfaceImage(1283, 771, 12);
    const test::OraclePlanes expected = test::oracleDistancePlanes(image);
    const Planes planes = builtPlanes(image, WorkerPool::shared(), {});
    EXPECT_EQ(firstDifference(planes.horizontal, expected.horizontal), -1);
    EXPECT_EQ(firstDifference(planes.vertical, expected.vertical), -1);
}

TEST(DistancePlaneBuilder, SinglePixelsAndFlatImages)
{
    WorkerPool& pool = WorkerPool::shared();
    for (QColor colour : { QColor(Qt::white), QColor(1, 0, 0), QColor(0, 0, 1), QColor(90, 200, 10) }) {
        // The pixel's next index and the pixel below are both the first of the zero row. Its two
        // differences are therefore equal, each is the maximum, and both scale to 254 whatever the
        // colour.
        const Planes planes = builtPlanes(filled(1, 1, colour), pool, {});
        EXPECT_EQ(planes.horizontal[0], 254) << colour.name().toStdString();
        EXPECT_EQ(planes.vertical[0], 254) << colour.name().toStdString();
    }

    // Black does not differ even from the zero row, so the maximum is 0. The planes must then be
    // zeros, without a division by that maximum.
    const Planes black = builtPlanes(filled(23, 7, Qt::black), pool, {});
    EXPECT_TRUE(std::all_of(black.horizontal.begin(), black.horizontal.end(), [](quint8 byte) { return byte == 0; }));
    EXPECT_TRUE(std::all_of(black.vertical.begin(), black.vertical.end(), [](quint8 byte) { return byte == 0; }));

    // Each row's last pixel meets the next row's first, also white; only the
    // zero row below the image differs.
    const int width = 19, height = 6;
    const Planes white = builtPlanes(filled(width, height, Qt::white), pool, {});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t k = std::size_t(y * width + x);
            EXPECT_EQ(white.vertical[k], y == height - 1 ? 254 : 0) << x << "," << y;
            // Rows are chained by flat index: pixel 18 is compared with pixel 19, the first of the
            // next row. Only index 113 has a next index, 114, that falls in the zero row.
            EXPECT_EQ(white.horizontal[k], (y == height - 1 && x == width - 1) ? 254 : 0) << x << "," << y;
        }
    }
}

TEST(DistancePlaneBuilder, HalfBlackHalfWhiteAndTheSmallestDifference)
{
    const int width = 20, height = 5;
    QImage image = filled(width, height, Qt::black);
    // The painter is a temporary and finishes at the end of this statement, before the image is
    // read.
    QPainter(&image).fillRect(QRect(width / 2, 0, width / 2, height), Qt::white);
    const Planes planes = builtPlanes(image, WorkerPool::shared(), {});
    for (int y = 0; y < height; ++y) {
        // Column 9 is the last black one and column 10 the first white one. Black to white is also
        // the largest difference in the image, so it becomes 254, while black beside black stays
        // 0.
        EXPECT_EQ(planes.horizontal[std::size_t(y * width + width / 2 - 1)], 254) << y;
        for (int x = 0; x < width / 2 - 1; ++x)
            EXPECT_EQ(planes.horizontal[std::size_t(y * width + x)], 0) << x << "," << y;
    }

    // One level of one channel next to a black-to-white edge still counts.
    QImage subtle = filled(30, 4, QColor(100, 100, 100));
    subtle.setPixelColor(10, 1, QColor(100, 101, 100));
    subtle.setPixelColor(0, 3, Qt::white);
    subtle.setPixelColor(1, 3, Qt::black);
    // The white and black pixels in the last row push the maximum up, which makes the one-level
    // step tiny by comparison. Scaled values are rounded up, so a difference of 0.1 against a
    // maximum of 100 gives 0.254 and is stored as 1.
    const Planes subtlePlanes = builtPlanes(subtle, WorkerPool::shared(), {});
    // The altered pixel has index 40. It shows in the horizontal plane at 39 and 40, and in the
    // vertical plane at 10, the pixel above, and at 40 itself. Index 42 compares grey with grey
    // and stays 0.
    EXPECT_GE(subtlePlanes.horizontal[30 + 9], 1);
    EXPECT_GE(subtlePlanes.horizontal[30 + 10], 1);
    EXPECT_GE(subtlePlanes.vertical[10], 1);
    EXPECT_GE(subtlePlanes.vertical[30 + 10], 1);
    EXPECT_EQ(subtlePlanes.horizontal[30 + 12], 0);
}

TEST(DistancePlaneBuilder, TransparentAreasCountAsBlack)
{
    QImage transparent(16, 12, QImage::Format_ARGB32);
    transparent.fill(QColor(200, 30, 90));
    QPainter painter(&transparent);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(4, 3, 6, 5), QColor(255, 255, 255, 0));
    // The painter must let go of the image before it is read below; unlike the temporary used for
    // the black image, this one lives until the end of the test.
    painter.end();
    QImage black = filled(16, 12, QColor(200, 30, 90));
    QPainter(&black).fillRect(QRect(4, 3, 6, 5), Qt::black);

    const Planes fromTransparent = builtPlanes(transparent, WorkerPool::shared(), {});
    const Planes fromBlack = builtPlanes(black, WorkerPool::shared(), {});
    EXPECT_EQ(fromTransparent.horizontal, fromBlack.horizontal);
    EXPECT_EQ(fromTransparent.vertical, fromBlack.vertical);
}

// Records ready notifications from the default center during a test. The observer takes them from
// any map, so tests count by the address of the map they created. The main-thread flag stays false
// once a single notification has arrived on another thread.
class ImageDistanceMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_token = NotificationCenter::defaultCenter().addObserver(ImageDistanceMapReadyNotification,
            [this](const Notification& notification) {
                m_notified.push_back(notification.object);
                m_notifiedOnMainThread = m_notifiedOnMainThread && isMainThread();
            });
    }

    int notificationsFor(const void* map) const { return int(std::count(m_notified.begin(), m_notified.end(), map)); }

    NotificationToken m_token;
    std::vector<const void*> m_notified;
    bool m_notifiedOnMainThread = true;
};

TEST_F(ImageDistanceMapTest, BuildsInTheBackgroundAndAnnouncesThePlanesOnce)
{
    const QImage image = test::userInterfaceImage(300, 180, 13);
    const auto map = ImageDistanceMap::create(image);
    EXPECT_EQ(map->width(), 300u);
    EXPECT_EQ(map->height(), 180u);
    EXPECT_FALSE(map->isBuilding());
    EXPECT_EQ(map->horizontalPlane(), nullptr);

    map->buildMaps();
    // A second request during a build must not start another one; the notification count further
    // down has to stay at 1.
    map->buildMaps();
    EXPECT_TRUE(map->isBuilding());
    // No events have been processed since buildMaps, so the planes must still be null here,
    // however quickly the workers finish.
    EXPECT_EQ(map->horizontalPlane(), nullptr);
    EXPECT_EQ(map->verticalPlane(), nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return notificationsFor(map.get()) > 0; }));
    EXPECT_FALSE(map->isBuilding());
    ASSERT_NE(map->horizontalPlane(), nullptr);
    ASSERT_NE(map->verticalPlane(), nullptr);
    EXPECT_TRUE(m_notifiedOnMainThread);

    const quint8* horizontal = map->horizontalPlane();
    map->buildMaps();
    // The predicate never holds, so events are processed until the limit runs out. That gives a
    // surplus notification from the repeated buildMaps calls the chance to arrive.
    test::processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(notificationsFor(map.get()), 1);
    // Asking again for a finished map must keep the existing plane, so pointers a caller already
    // holds stay usable.
    EXPECT_EQ(map->horizontalPlane(), horizontal);

    const test::OraclePlanes expected = test::oracleDistancePlanes(image);
    const std::size_t bytes = expected.horizontal.size();
    EXPECT_TRUE(std::equal(expected.horizontal.begin(), expected.horizontal.end(), map->horizontalPlane()));
    EXPECT_TRUE(std::equal(expected.vertical.begin(), expected.vertical.end(), map->verticalPlane()));
    EXPECT_EQ(bytes, std::size_t(300 * 180));
}

TEST_F(ImageDistanceMapTest, TheBuildKeepsTheMapAliveUntilItCompletes)
{
    auto map = ImageDistanceMap::create(test::noiseImage(400, 300, 14));
    // The bare address serves only for comparison with the notification's object, because the test
    // gives up its own reference before the build completes.
    const void* address = map.get();
    std::weak_ptr<ImageDistanceMap> weak = map;
    map->buildMaps();
    map.reset();
    EXPECT_FALSE(weak.expired());
    ASSERT_TRUE(test::processEventsUntil([&] { return notificationsFor(address) > 0; }));
    // This is a separate wait because the build may still hold its reference while the
    // notification is being delivered.
    EXPECT_TRUE(test::processEventsUntil([&] { return weak.expired(); }));
}

TEST_F(ImageDistanceMapTest, AnEmptyImageIsReadyWithEmptyPlanes)
{
    const auto map = ImageDistanceMap::create(QImage());
    map->buildMaps();
    // A null image has nothing to compute but must still be announced, or a caller waiting for the
    // notification would hang. Being ready does not make it dumpable: dump still returns false.
    ASSERT_TRUE(test::processEventsUntil([&] { return notificationsFor(map.get()) > 0; }));
    EXPECT_EQ(map->width(), 0u);
    EXPECT_FALSE(map->isBuilding());
    EXPECT_FALSE(map->dump());
}

// Stands in for the desktop's file manager. QDesktopServices calls the handler by its slot name,
// so the class needs Q_OBJECT and open must be a slot taking a QUrl.
class OpenedFolders : public QObject {
    Q_OBJECT
public:
    QStringList paths;
public slots:
    void open(const QUrl& url) { paths << url.toLocalFile(); }
};

TEST_F(ImageDistanceMapTest, DumpWritesBothPlanesAsGreyTiffsAndOpensTheFolder)
{
    OpenedFolders opened;
    // URL handlers apply to the whole process. While this one is set, opening a file URL appends
    // to opened.paths and shows no window.
    QDesktopServices::setUrlHandler("file", &opened, "open");
    const QDir temporary(QDir::tempPath());
    // Leftovers from an earlier run are removed first, so that the later check for vertical.tiff
    // proves the refused dumps wrote nothing.
    QFile::remove(temporary.filePath("vertical.tiff"));
    QFile::remove(temporary.filePath("horizontal.tiff"));

    const auto map = ImageDistanceMap::create(test::userInterfaceImage(90, 70, 15));
    EXPECT_FALSE(map->dump());
    map->buildMaps();
    // dump refuses both before a build is requested and while one is running, and in neither case
    // opens the folder.
    EXPECT_FALSE(map->dump());
    EXPECT_FALSE(temporary.exists("vertical.tiff"));
    EXPECT_TRUE(opened.paths.isEmpty());

    ASSERT_TRUE(test::processEventsUntil([&] { return notificationsFor(map.get()) > 0; }));
    // Older files are replaced.
    QFile stale(temporary.filePath("vertical.tiff"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();

    EXPECT_TRUE(map->dump());
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(opened.paths.size(), 1);
    // Comparing as QDir ignores differences in spelling such as a trailing slash, which a
    // comparison of strings would not.
    EXPECT_EQ(QDir(opened.paths.first()), temporary);

    const struct {
        const char* name;
        const quint8* plane;
    } files[] = { { "vertical.tiff", map->verticalPlane() }, { "horizontal.tiff", map->horizontalPlane() } };
    for (const auto& file : files) {
        QImageReader reader(temporary.filePath(file.name));
        EXPECT_EQ(reader.format(), "tiff");
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << file.name;
        // Eight-bit grey keeps one byte per pixel, so the decoded image can be compared directly
        // with the plane.
        EXPECT_EQ(image.format(), QImage::Format_Grayscale8) << file.name;
        EXPECT_FALSE(image.hasAlphaChannel());
        ASSERT_EQ(image.size(), QSize(90, 70));
        // Rows are compared one at a time because QImage aligns its scan lines to four bytes: 90
        // pixels take 92 bytes there, but 90 in the plane.
        for (int y = 0; y < 70; ++y)
            ASSERT_TRUE(std::equal(file.plane + y * 90, file.plane + (y + 1) * 90, image.constScanLine(y)))
                << file.name << " row " << y;
    }
    // A folder that does not exist must make the write report failure.
    EXPECT_FALSE(ImageDistanceMap::writePlaneFiles(map->verticalPlane(), map->horizontalPlane(), 90, 70,
        temporary.filePath("no/such/folder")));
}

} // namespace
} // namespace tarvel

#include "ImageDistanceMapTest.moc"
