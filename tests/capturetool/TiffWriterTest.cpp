/*
 * Checks TiffWriter by writing patterned pictures into temporary folders and reading the files
 * back. readTiff() supplies the tags and raw samples, which are compared with the same picture
 * converted by QImage; the format cases also decode the file with Qt's reader. The remaining cases
 * look at the folder itself: a file is replaced whole, and a failed write gives a message and adds
 * no entry. The last one lowers a limit of the whole process and has to restore it before checking
 * its results.
 */
#include "capturetool/TiffWriter.h"

#include "TestSupport.h"
#include "TiffReading.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <tiffio.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

namespace tarvel {
namespace {

// Every pixel differs from its neighbours in every channel, so a shifted
// row, a swapped channel or a lost column shows.
QImage patternPicture(QSize size, QImage::Format format, bool withAlpha)
{
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The factors make the channels step differently: one column right adds 37 to alpha
            // and 7 to red, one row down adds 11 and 1. Pixel (1, 0) becomes red 7, green 1, blue
            // 91, alpha 37. Alpha starts at 0, so fully transparent pixels are covered too.
            const int alpha = withAlpha ? (x * 37 + y * 11) % 256 : 255;
            line[x] = qRgba((x * 7 + y) % 256, (x + y * 13) % 256, (x * y + 91) % 256, alpha);
        }
    }
    return picture.convertToFormat(format);
}

QStringList entries(const QString& folder)
{
    // Hidden entries count as well, so a temporary file with a leading dot would show up. Sorting
    // by name lets callers compare with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QImage readWithQt(const QString& path)
{
    QImageReader reader(path);
    return reader.read();
}

TEST(TiffWriter, WritesThePixelsOfEveryFormatExactlyAsRgbOrRgba)
{
    struct Case {
        QImage::Format format;
        // Whether the file should carry a fourth sample; formats without alpha must come out as
        // plain RGB.
        bool alpha;
    };
    const Case cases[] = {
        { QImage::Format_RGB32, false },
        { QImage::Format_ARGB32, true },
        { QImage::Format_ARGB32_Premultiplied, true },
        { QImage::Format_RGB888, false },
        { QImage::Format_RGBX8888, false },
        { QImage::Format_RGBA8888, true },
        { QImage::Format_RGBA8888_Premultiplied, true },
        { QImage::Format_RGB16, false },
        { QImage::Format_Grayscale8, false },
        { QImage::Format_RGBA64, true },
    };
    const QString folder = test::makeTemporaryFolder();
    for (const Case& c : cases) {
        // The odd width matters: 301 RGB pixels are 903 bytes, but a QImage row of them takes 904,
        // so padding that slipped into the file would shift the rows.
        const QImage picture = patternPicture(QSize(301, 77), c.format, c.alpha);
        const QString path = folder + QStringLiteral("/format-%1.tiff").arg(int(c.format));
        QString error;
        ASSERT_TRUE(TiffWriter::write(picture, path, &error)) << qPrintable(error);

        const test::TiffContents contents = test::readTiff(path);
        ASSERT_TRUE(contents.isValid) << int(c.format);
        EXPECT_EQ(contents.width, 301u);
        EXPECT_EQ(contents.height, 77u);
        EXPECT_EQ(contents.bitsPerSample, 8);
        EXPECT_EQ(contents.samplesPerPixel, c.alpha ? 4 : 3);
        EXPECT_EQ(contents.photometric, PHOTOMETRIC_RGB);
        EXPECT_EQ(contents.compression, COMPRESSION_NONE);
        EXPECT_EQ(contents.planarConfiguration, PLANARCONFIG_CONTIG);
        // readTiff() leaves extraSample at 0 when the file has no such tag, which is what an RGB
        // file should give.
        EXPECT_EQ(contents.extraSample, c.alpha ? EXTRASAMPLE_ASSOCALPHA : 0);
        // The samples are the picture's colours, premultiplied.
        const QImage expected = picture.convertToFormat(c.alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGB888);
        EXPECT_EQ(contents.pixels, expected) << int(c.format);

        // Qt's reader gives exactly those pixels.
        const QImage read = readWithQt(path);
        ASSERT_FALSE(read.isNull());
        // Qt's reader picks its own image format, so both sides are brought to one format before
        // comparing. Premultiplied is used with alpha because that is how the samples are stored.
        const QImage::Format comparable = c.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        EXPECT_EQ(read.convertToFormat(comparable), picture.convertToFormat(comparable)) << int(c.format);
    }
}

TEST(TiffWriter, ReadsAPictureInPlaceInsideALargerOne)
{
    // RGB32 takes 4 bytes a pixel, which the offset below relies on: 101 rows of 2560 bytes plus
    // 37 * 4 is 258708. The view only borrows this memory, so the whole picture has to outlive it.
    // Its rows are 2560 bytes apart although only 1000 bytes of each belong to the selection.
    const QImage whole = patternPicture(QSize(640, 480), QImage::Format_RGB32, false);
    const QRect selected(37, 101, 250, 123);
    // The way the capture tool passes the selected pixels: the larger
    // picture's memory, its row length.
    const QImage view(whole.constBits() + selected.y() * whole.bytesPerLine() + selected.x() * 4, selected.width(), selected.height(),
        whole.bytesPerLine(), whole.format());
    const QString path = test::makeTemporaryFolder() + "/selected.tiff";
    QString error;
    ASSERT_TRUE(TiffWriter::write(view, path, &error)) << qPrintable(error);
    EXPECT_EQ(test::readTiff(path).pixels, whole.copy(selected).convertToFormat(QImage::Format_RGB888));
}

TEST(TiffWriter, SplitsRowsIntoStripsOfAboutHalfAMebibyte)
{
    struct Case {
        qsizetype bytesPerRow;
        int rows;
    };
    // The row count is 524288 / bytesPerRow rounded down, but at least 1: 524288 / 15360 gives 34.
    // A row larger than the target still gets a strip of its own, and an empty row must not lead
    // to a division by zero.
    const Case cases[] = {
        { 5120 * 3, 34 },
        { 5120 * 4, 25 },
        { 1920 * 3, 91 },
        { 3, 174762 },
        { 512 * 1024, 1 },
        { 10 * 1024 * 1024, 1 },
        { 0, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TiffWriter::rowsPerStrip(c.bytesPerRow), c.rows) << c.bytesPerRow;

    // A row is 6000 bytes, so a strip holds 524288 / 6000 = 87 rows. Three strips cover 261 rows
    // and the fourth holds the last 39.
    const QImage picture = patternPicture(QSize(2000, 300), QImage::Format_RGB32, false);
    const QString path = test::makeTemporaryFolder() + "/strips.tiff";
    QString error;
    ASSERT_TRUE(TiffWriter::write(picture, path, &error)) << qPrintable(error);
    const test::TiffContents contents = test::readTiff(path);
    EXPECT_EQ(contents.rowsPerStrip, 87u);
    EXPECT_EQ(contents.strips, 4u);
    EXPECT_EQ(contents.pixels, picture.convertToFormat(QImage::Format_RGB888));
}

TEST(TiffWriter, ReplacesAnExistingFileWholeAndLeavesNothingElse)
{
    const QString folder = test::makeTemporaryFolder();
    const QString path = folder + "/screenshot.tiff";
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Far longer than the new picture's 600 bytes of samples, so a write over the old file without
    // truncating it would leave a tail.
    old.write(QByteArray(100000, 'x'));
    old.close();

    const QImage picture = patternPicture(QSize(20, 10), QImage::Format_RGB32, false);
    QString error;
    ASSERT_TRUE(TiffWriter::write(picture, path, &error)) << qPrintable(error);
    EXPECT_EQ(test::readTiff(path).pixels, picture.convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(entries(folder), QStringList { "screenshot.tiff" });
    // Readable by others like any file the user makes.
    EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::ReadOther);
}

TEST(TiffWriter, FailuresSayWhyAndLeaveNoFileBehind)
{
    const QString folder = test::makeTemporaryFolder();
    ASSERT_TRUE(QDir(folder).mkdir("a-folder"));
    ASSERT_TRUE(QDir(folder).mkdir("read-only"));
    // The owner can still list and enter this folder, but cannot create files in it.
    ASSERT_TRUE(QFile::setPermissions(folder + "/read-only", QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QImage picture = patternPicture(QSize(20, 10), QImage::Format_RGB32, false);
    // The error is only the expected beginning of the message; the text after it is left open.
    const struct {
        QImage picture;
        QString path;
        QString error;
    } cases[] = {
        { picture, folder + "/a-folder", "cannot put the picture at" },
        { picture, folder + "/missing/screenshot.tiff", "cannot create a file beside" },
        { QImage(), folder + "/empty.tiff", "there are no pixels to write" },
        { picture, QString(), "no path to write to" },
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(TiffWriter::write(c.picture, c.path, &error)) << qPrintable(c.path);
        EXPECT_TRUE(error.startsWith(c.error)) << qPrintable(error);
    }
    // Root may write into a read-only folder; everyone else may not.
    if (geteuid() != 0) {
        QString error;
        EXPECT_FALSE(TiffWriter::write(picture, folder + "/read-only/screenshot.tiff", &error));
        EXPECT_TRUE(QDir(folder + "/read-only").isEmpty());
    }
    EXPECT_EQ(entries(folder), (QStringList { "a-folder", "read-only" }));
    EXPECT_TRUE(QDir(folder + "/a-folder").isEmpty());
}

// Strips are written while later ones are still being converted; a write
// that fails half way must stop all of that and leave no file.
TEST(TiffWriter, AWriteThatRunsOutOfRoomFailsAndLeavesNothing)
{
    const QString folder = test::makeTemporaryFolder();
    // At 3 bytes a pixel the samples need 6750000 bytes, well over the 1 MiB allowed below, so the
    // limit is hit after several strips have been written.
    const QImage picture = patternPicture(QSize(1500, 1500), QImage::Format_RGB32, false);
    rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the soft limit is lowered. Keeping the hard limit lets the process raise the soft one
    // again without privileges.
    const rlimit small { 1024 * 1024, limit.rlim_max };
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that the
    // writer can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    // The result is kept and checked later, because an assertion that returned here would leave
    // the limit in force for the tests that follow.
    const bool written = TiffWriter::write(picture, folder + "/screenshot.tiff", &error);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.startsWith("cannot write " + folder + "/screenshot.tiff: ")) << qPrintable(error);
    EXPECT_EQ(entries(folder), QStringList());
}

} // namespace
} // namespace tarvel
