/*
 * Checks how screenshots come out of image files and bytes: which contents and pages are accepted,
 * what pixels result, when the cache answers and what is refused silently. The tests put images on
 * disk through the fixture, or assemble PNG and TIFF bytes by hand where an ordinary writer would
 * not produce them, then ask Screenshot for the result. The cache and the decode counter are
 * static state, so the fixture clears the cache around each test and the tests compare differences
 * of the counter, not totals. Redirected output and message handlers are process-wide too and are
 * put back after use.
 */
#include "analysis/Screenshot.h"

#include "TestImages.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QtEndian>

#include <cstdio>
#include <thread>
#include <unistd.h>

namespace tarvel {
namespace {

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Screenshots and a failed path outlive a single test, so one left by an earlier test
        // could otherwise change the decode counts measured here.
        Screenshot::clearCache();
        m_folder = test::makeTemporaryFolder();
    }
    void TearDown() override { Screenshot::clearCache(); }

    // Returns the full path in the test's folder. The file is closed when it goes out of scope on
    // return, which flushes the data before the caller reads it back.
    QString write(const QString& name, const QByteArray& data) const
    {
        const QString path = QDir(m_folder).filePath(name);
        QFile file(path);
        // The ASSERT macros can only be used in functions that return void, so a helper that
        // returns a value reports with EXPECT and carries on.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }

    QString writeImage(const QString& name, const QImage& image, const char* format) const
    {
        return write(name, encoded(image, format));
    }

    // The format has to be named because a buffer has no file name from which the writer could
    // derive it.
    static QByteArray encoded(const QImage& image, const char* format)
    {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(QImageWriter(&buffer, format).write(image));
        return data;
    }

    // A single colour identifies the image, so tests can tell which page was chosen from pixel (0,
    // 0) alone. Format_RGB32 carries no alpha.
    static QImage filled(int width, int height, QColor colour)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

    QString m_folder;
};

TEST_F(ScreenshotTest, ReadsTiffAndPngByTheirContentsWhateverTheirName)
{
    const QImage image = test::noiseImage(37, 21, 5);
    const struct {
        const char* name;
        // Two of the entries carry the suffix of the other format and one has none, so a reader
        // that went by the name would fail on them.
        const char* format;
    } files[] = { { "capture.tiff", "tiff" }, { "capture.png", "png" }, { "png-named.tiff", "png" }, { "tiff-named.png", "tiff" }, { "no-suffix", "tiff" } };
    for (const auto& file : files) {
        const auto screenshot = Screenshot::screenshotWithContentsOfFile(writeImage(file.name, image, file.format));
        // The pointer is dereferenced below, so a null result has to end the test here instead of
        // crashing it.
        ASSERT_TRUE(screenshot) << file.name;
        EXPECT_EQ(screenshot->width(), 37u);
        EXPECT_EQ(screenshot->height(), 21u);
        EXPECT_EQ(screenshot->size(), QSizeF(37.0, 21.0));
        EXPECT_EQ(screenshot->image().format(), QImage::Format_RGB32) << file.name;
        // Both sides have passed through the same normalization, so the comparison covers the
        // pixels and not the format in which the decoder happened to deliver them.
        EXPECT_EQ(screenshot->image(), Screenshot::normalizedImage(image)) << file.name;
    }
}

TEST_F(ScreenshotTest, ImagesWithAlphaKeepItPremultiplied)
{
    QImage image(4, 2, QImage::Format_ARGB32);
    // At alpha 128 each colour is scaled by 128 / 255: 200 becomes 100.4, 100 becomes 50.2 and 50
    // becomes 25.1, stored below as 100, 50 and 25.
    image.fill(QColor(200, 100, 50, 128));
    const auto screenshot = Screenshot::screenshotWithContentsOfFile(writeImage("alpha.png", image, "png"));
    ASSERT_TRUE(screenshot);
    EXPECT_EQ(screenshot->image().format(), QImage::Format_RGBA8888_Premultiplied);
    // The bytes of RGBA8888 lie in the order red, green, blue, alpha on any machine, so they can
    // be checked by index without regard to byte order.
    const uchar* pixel = screenshot->image().constBits();
    EXPECT_EQ(pixel[0], 100);
    EXPECT_EQ(pixel[1], 50);
    EXPECT_EQ(pixel[2], 25);
    EXPECT_EQ(pixel[3], 128);
}

TEST_F(ScreenshotTest, TheSamePathTwiceDecodesOnce)
{
    const QString path = writeImage("a.tiff", filled(3, 3, Qt::red), "tiff");
    // The counter keeps running across tests, so only its growth from here says anything about
    // this one.
    const quint64 before = Screenshot::decodeCount();
    const auto first = Screenshot::screenshotWithContentsOfFile(path);
    const auto second = Screenshot::screenshotWithContentsOfFile(path);
    EXPECT_EQ(Screenshot::decodeCount() - before, 1u);
    // This compares the pointers: the second call hands out the same object, not an equal copy.
    EXPECT_EQ(first, second);
}

TEST_F(ScreenshotTest, KeepsTheThreeMostRecentScreenshots)
{
    QStringList paths;
    for (int index = 0; index < 4; ++index)
        paths << writeImage(QString("%1.png").arg(index), filled(2 + index, 2, Qt::blue), "png");

    // The paths are numbered 0 to 3. Loading them in turn costs four decodes and leaves 1, 2 and 3
    // in the cache.
    const quint64 start = Screenshot::decodeCount();
    for (const QString& path : paths)
        ASSERT_TRUE(Screenshot::screenshotWithContentsOfFile(path));
    EXPECT_EQ(Screenshot::decodeCount() - start, 4u);

    // The second, third and fourth are cached; the first was dropped.
    for (int index = 1; index < 4; ++index)
        Screenshot::screenshotWithContentsOfFile(paths[index]);
    // Those three hits cost nothing, but they count as uses, so path 1 is now the least recently
    // used and the next to go.
    EXPECT_EQ(Screenshot::decodeCount() - start, 4u);
    Screenshot::screenshotWithContentsOfFile(paths[0]);
    EXPECT_EQ(Screenshot::decodeCount() - start, 5u);

    // The first came back in place of the least recently used, the second.
    Screenshot::screenshotWithContentsOfFile(paths[3]);
    // The cache holds 2, 3 and 0 here. Asking for 3 and 2 therefore decodes nothing, and the
    // single extra decode, the sixth, is that of path 1.
    Screenshot::screenshotWithContentsOfFile(paths[2]);
    Screenshot::screenshotWithContentsOfFile(paths[1]);
    EXPECT_EQ(Screenshot::decodeCount() - start, 6u);

    Screenshot::clearCache();
    Screenshot::screenshotWithContentsOfFile(paths[1]);
    EXPECT_EQ(Screenshot::decodeCount() - start, 7u);
}

TEST_F(ScreenshotTest, AFailedPathIsNotReadAgainUntilAnotherPathOrClearCache)
{
    const QString missing = QDir(m_folder).filePath("later.png");
    EXPECT_FALSE(Screenshot::screenshotWithContentsOfFile(missing));
    // The file is now valid, so the null below can only come from the remembered failure and not
    // from reading it.
    writeImage("later.png", filled(2, 2, Qt::green), "png");
    EXPECT_FALSE(Screenshot::screenshotWithContentsOfFile(missing));

    // Asking for a different path makes the failure forgotten, after which the first path is read
    // afresh and succeeds.
    const QString other = writeImage("other.png", filled(2, 2, Qt::green), "png");
    EXPECT_TRUE(Screenshot::screenshotWithContentsOfFile(other));
    EXPECT_TRUE(Screenshot::screenshotWithContentsOfFile(missing));

    // A new name is needed because "later.png" has been read successfully by now and would no
    // longer show a remembered failure.
    const QString alsoMissing = QDir(m_folder).filePath("cleared.png");
    EXPECT_FALSE(Screenshot::screenshotWithContentsOfFile(alsoMissing));
    writeImage("cleared.png", filled(2, 2, Qt::green), "png");
    Screenshot::clearCache();
    EXPECT_TRUE(Screenshot::screenshotWithContentsOfFile(alsoMissing));
}

TEST_F(ScreenshotTest, ChoosesTheFirstOfTheLargestImagesOfAFile)
{
    // The cases fit a rule in which a later page replaces the choice if it is wider or taller than
    // it. 41 × 10 beats 40 × 60 by one column despite its smaller area, 50 × 100 beats 100 × 50 by
    // height, and a page of equal size leaves the first in place.
    const struct {
        const char* name;
        QList<QImage> pages;
        int chosen;
    } cases[] = {
        { "taller second", { filled(100, 50, Qt::red), filled(50, 100, Qt::green) }, 1 },
        { "equal sizes", { filled(100, 100, Qt::red), filled(100, 100, Qt::green) }, 0 },
        { "wider second", { filled(40, 60, Qt::red), filled(41, 10, Qt::green) }, 1 },
        { "smaller third", { filled(10, 10, Qt::red), filled(100, 50, Qt::green), filled(60, 40, Qt::blue) }, 1 },
        { "larger third", { filled(10, 10, Qt::red), filled(20, 20, Qt::green), filled(30, 30, Qt::blue) }, 2 },
    };
    // Each example gets its own file name; with a shared one the cache would answer later examples
    // with the first screenshot.
    int fileIndex = 0;
    for (const auto& example : cases) {
        const QString path = write(QString("pages%1.tiff").arg(fileIndex++), test::multiPageTiff(example.pages));
        const auto screenshot = Screenshot::screenshotWithContentsOfFile(path);
        ASSERT_TRUE(screenshot) << example.name;
        const QImage& expected = example.pages[example.chosen];
        EXPECT_EQ(screenshot->width(), quint64(expected.width())) << example.name;
        EXPECT_EQ(screenshot->height(), quint64(expected.height())) << example.name;
        EXPECT_EQ(screenshot->image().pixelColor(0, 0), expected.pixelColor(0, 0)) << example.name;
    }
}

TEST_F(ScreenshotTest, ManyPagesAreExaminedOnlyUpToALimit)
{
    // Thousands of tiny pages read fast: the pages are walked once, and only
    // the first thousand or so are considered. A larger page beyond them is
    // never chosen.
    QList<QImage> pages(6000, filled(1, 1, Qt::red));
    pages[500] = filled(3, 2, Qt::green);
    // Were all pages considered, this 8 × 8 page would win over the 3 × 2 one at index 500, so the
    // size and colour checked below show where the walk ended.
    pages[5999] = filled(8, 8, Qt::blue);
    const QString path = write("many pages.tiff", test::multiPageTiff(pages));
    const auto screenshot = Screenshot::screenshotWithContentsOfFile(path);
    ASSERT_TRUE(screenshot);
    EXPECT_EQ(screenshot->size(), QSizeF(3, 2));
    EXPECT_EQ(screenshot->image().pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(ScreenshotTest, TheChosenPageMustDecode)
{
    const QList<QImage> pages { filled(4, 4, Qt::red), filled(20, 10, Qt::green) };
    // The second argument picks the page to break. Page 1 is the larger one here, and its failure
    // gives null instead of falling back to the intact 4 × 4 page.
    const QByteArray broken = test::multiPageTiff(pages, 1);
    EXPECT_FALSE(Screenshot::screenshotWithContentsOfFile(write("broken largest.tiff", broken)));
    EXPECT_FALSE(Screenshot::screenshotWithData(broken));
    // A broken smaller page does not matter.
    const QByteArray fine = test::multiPageTiff(pages, 0);
    const auto screenshot = Screenshot::screenshotWithData(fine);
    ASSERT_TRUE(screenshot);
    EXPECT_EQ(screenshot->size(), QSizeF(20, 10));
}

// A PNG of width × height black pixels: well compressed, a few hundred
// kilobytes that decode to gigabytes.
QByteArray pngBomb(quint32 width, quint32 height);

TEST_F(ScreenshotTest, ImagesOfMorePixelsThanTheLargestScreensAreRefusedFromTheirHeader)
{
    // 16385 × 16384 is a single column beyond a square of 16384. The two strips of 70000 pixels
    // are tiny in area, so a long side is enough for refusal, whatever the total.
    const struct {
        quint32 width;
        quint32 height;
        bool readable;
    } cases[] = {
        { 64, 48, true },
        { 20000, 20000, false },
        { 16385, 16384, false },
        { 70000, 1, false },
        { 1, 70000, false },
    };
    for (const auto& entry : cases) {
        const QByteArray png = pngBomb(entry.width, entry.height);
        // The 20000 × 20000 picture unpacks to about 400 MB, yet the file must stay below one
        // megabyte. That makes the size in the header, not the size of the file, the thing under
        // test.
        EXPECT_LT(png.size(), 1 << 20);
        const QString path = write(QString("bomb %1x%2.png").arg(entry.width).arg(entry.height), png);
        EXPECT_EQ(bool(Screenshot::screenshotWithContentsOfFile(path)), entry.readable) << entry.width << "x" << entry.height;
        EXPECT_EQ(bool(Screenshot::screenshotWithData(png)), entry.readable) << entry.width << "x" << entry.height;
        // The refusal can say why: the header's size, without decoding.
        const QSize size = Screenshot::headerImageSizeOfFileAtPath(path);
        EXPECT_EQ(size, QSize(int(entry.width), int(entry.height)));
        EXPECT_EQ(Screenshot::isTooLargeToShow(size), !entry.readable) << entry.width << "x" << entry.height;
    }
    // A default QSize is invalid, with both sides -1. Such a size means that nothing is known
    // about the image and does not count as too large.
    EXPECT_FALSE(Screenshot::isTooLargeToShow(QSize()));
    EXPECT_TRUE(Screenshot::headerImageSizeOfFileAtPath(write(QStringLiteral("text.png"), "not an image")).isEmpty());
    EXPECT_TRUE(Screenshot::headerImageSizeOfFileAtPath(QDir(m_folder).filePath(QStringLiteral("missing.png"))).isEmpty());
}

// Runs the function with standard error going to a file, and answers what
// was written there.
QByteArray standardErrorOf(const std::function<void()>& function)
{
    // Text still buffered from before must go to the real standard error, or it would be flushed
    // into the capture and taken for output of the function.
    std::fflush(stderr);
    // A second descriptor keeps the real standard error reachable while its number points
    // elsewhere.
    const int saved = dup(STDERR_FILENO);
    std::FILE* capture = std::tmpfile();
    // Replacing the descriptor itself also catches C libraries that print directly, which swapping
    // a C++ stream would miss. It affects all threads of the process for as long as it lasts.
    dup2(fileno(capture), STDERR_FILENO);
    function();
    // Output buffered during the call has to reach the file before the descriptor is switched
    // back.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // Writing moved the shared file position to the end, so reading has to start over from the
    // beginning.
    std::rewind(capture);
    QByteArray output;
    char buffer[512];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, capture)) > 0;)
        output.append(buffer, qsizetype(read));
    std::fclose(capture);
    return output;
}

// Builds length, type, payload and checksum in that order. The type must be four characters long;
// an empty payload, as for IEND, gives a chunk of 12 bytes.
QByteArray pngChunk(const char* type, const QByteArray& payload)
{
    QByteArray chunk;
    // The length counts the payload alone, without type or checksum.
    quint32 length = qToBigEndian(quint32(payload.size()));
    chunk.append(reinterpret_cast<const char*>(&length), 4);
    QByteArray body = QByteArray(type, 4) + payload;
    chunk.append(body);
    // CRC-32 of type and payload, as PNG defines it.
    quint32 crc = 0xffffffffu;
    // Each byte is mixed into the low end of the remainder and shifted out bit by bit, the
    // reflected form of the checksum, so no lookup table is needed.
    for (char byte : body) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    const quint32 stored = qToBigEndian(crc ^ 0xffffffffu);
    chunk.append(reinterpret_cast<const char*>(&stored), 4);
    return chunk;
}

QByteArray pngBomb(quint32 width, quint32 height)
{
    QByteArray header;
    for (quint32 value : { width, height }) {
        const quint32 bigEndian = qToBigEndian(value);
        header.append(reinterpret_cast<const char*>(&bigEndian), 4);
    }
    // The explicit length is required because the literal contains zero bytes, at the first of
    // which a plain string conversion would stop.
    header.append("\x08\x00\x00\x00\x00", 5); // 8-bit grey, no interlace
    // Every row is a filter byte and width grey bytes, all zero, compressed
    // in pieces so that the test never holds the whole picture.
    z_stream stream {};
    EXPECT_EQ(deflateInit(&stream, 9), Z_OK);
    // Widening before the multiplication keeps large dimensions from overflowing 32 bits. For 64 ×
    // 48 the total is 65 × 48 = 3120 bytes.
    const quint64 total = (quint64(width) + 1) * height;
    const QByteArray zeros(1 << 20, '\0');
    QByteArray compressed;
    char output[1 << 16];
    for (quint64 done = 0;;) {
        // The same megabyte of zeros serves as input each time. The last piece is whatever
        // remains: 20000 × 20000 takes 381 full pieces and one of 512,544 bytes.
        const quint64 piece = std::min<quint64>(quint64(zeros.size()), total - done);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = uInt(piece);
        done += piece;
        // The stream may be finished only with the last piece; finishing earlier would end the
        // compressed data before all rows are in it.
        const int flush = done == total ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        // A completely filled output buffer means deflate may have more to deliver, so it is
        // called again until it leaves room. By then it has also consumed the whole input piece.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(output);
            stream.avail_out = sizeof output;
            result = deflate(&stream, flush);
            compressed.append(output, qsizetype(sizeof output - stream.avail_out));
        } while (stream.avail_out == 0);
        if (result == Z_STREAM_END || flush == Z_FINISH)
            break;
    }
    deflateEnd(&stream);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed)
        + pngChunk("IEND", QByteArray());
}

TEST_F(ScreenshotTest, BadFilesGiveNullWithoutAMessage)
{
    const QByteArray png = encoded(test::noiseImage(30, 20, 1), "png");
    const QByteArray tiff = encoded(test::noiseImage(30, 20, 1), "tiff");
    QByteArray zeroSizeTiff = test::multiPageTiff({ filled(3, 3, Qt::red) });
    // The width entry of the only directory, at its first entry.
    const qsizetype directory = qFromLittleEndian<quint32>(zeroSizeTiff.constData() + 4);
    // Skips the two-byte entry count, then the tag, type and count of the first entry, eight bytes
    // together, to reach its value.
    qToLittleEndian<quint32>(0, zeroSizeTiff.data() + directory + 2 + 8);
    // Width and height are the first eight bytes and stay zero; apart from that the header is well
    // formed and gets a right checksum from pngChunk.
    QByteArray header(13, '\0');
    header[8] = 8; // bit depth
    header[9] = 2; // colour type RGB
    const QByteArray zeroSizePng = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IEND", {});
    QByteArray corruptPng = png;
    // XOR with a nonzero value is sure to change the byte. The stored checksums stay as they were,
    // unlike in the damaged PNG of the next test.
    corruptPng[corruptPng.size() / 2] = char(corruptPng[corruptPng.size() / 2] ^ 0x5a);
    QByteArray garbage;
    // Computed instead of random, so that a failure shows up again with the same bytes.
    for (int index = 0; index < 4096; ++index)
        garbage.append(char((index * 7919 + 13) % 251));

    const struct {
        const char* name;
        QByteArray data;
    } files[] = {
        { "truncated.tiff", tiff.left(tiff.size() / 2) },
        { "truncated.png", png.left(png.size() / 2) },
        { "header-only.tiff", tiff.left(8) },
        { "header-only.png", png.left(8) },
        { "empty.tiff", {} },
        { "empty.png", {} },
        { "zero-size.tiff", zeroSizeTiff },
        { "zero-size.png", zeroSizePng },
        { "garbage.tiff", QByteArray("II*\0", 4) + garbage },
        { "garbage-big-endian.tiff", QByteArray("MM\0*", 4) + garbage },
        { "garbage.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + garbage },
        { "corrupt.png", corruptPng },
        { "garbage.bin", garbage },
    };
    QStringList paths;
    for (const auto& file : files)
        paths << write(file.name, file.data);
    // A folder and a path that does not exist go through the same checks as the bad contents.
    paths << m_folder << QDir(m_folder).filePath("missing.tiff");

    // Qt's messages are turned into test failures with their text. The lambda captures nothing
    // because the handler has to be a plain function pointer.
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        ADD_FAILURE() << "message: " << message.toStdString();
    });
    // The message handler sees only what goes through Qt; the capture adds what the image
    // libraries print themselves.
    const QByteArray output = standardErrorOf([&] {
        for (const QString& path : paths)
            EXPECT_FALSE(Screenshot::screenshotWithContentsOfFile(path)) << path.toStdString();
    });
    qInstallMessageHandler(previous);
    EXPECT_EQ(output, QByteArray());
}

TEST_F(ScreenshotTest, DamagedButDecodablePngReadsWithoutAMessage)
{
    // Two bytes in the middle of the compressed data are wrong, under right
    // chunk checksums; the PNG library warns about the data's own checksum.
    const QByteArray png = encoded(filled(100, 50, Qt::red), "png");
    const qsizetype type = png.indexOf("IDAT");
    // The four length bytes before the type are read next, so the type must be found and must not
    // lie at the very start. A missing chunk, -1, fails here as well.
    ASSERT_GT(type, 4);
    const quint32 length = qFromBigEndian<quint32>(png.constData() + type - 4);
    QByteArray payload = png.mid(type + 4, length);
    payload[payload.size() / 2] = char(payload[payload.size() / 2] ^ 0xff);
    payload[payload.size() / 2 + 1] = char(payload[payload.size() / 2 + 1] ^ 0x55);
    // Cuts before the old length field, inserts the rebuilt chunk with a fresh checksum, and
    // resumes after the old one: four bytes of type, the payload and four of checksum.
    const QByteArray damaged = png.left(type - 4) + pngChunk("IDAT", payload) + png.mid(type + 8 + length);
    const QString path = write("damaged.png", damaged);

    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        ADD_FAILURE() << "message: " << message.toStdString();
    });
    const QByteArray output = standardErrorOf([&] { Screenshot::screenshotWithContentsOfFile(path); });
    qInstallMessageHandler(previous);
    EXPECT_EQ(output, QByteArray());
}

TEST_F(ScreenshotTest, ReadsFromSeveralThreadsAtOnce)
{
    QStringList paths;
    for (int index = 0; index < 5; ++index)
        paths << writeImage(QString("t%1.tiff").arg(index), filled(10 + index, 10, Qt::red), "tiff");
    std::vector<std::thread> threads;
    // The threads only count, and the total is checked after they are joined, so no test macro
    // runs outside the main thread.
    std::atomic<int> failures { 0 };
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([&, thread] {
            for (int round = 0; round < 40; ++round) {
                // Threads start at different files and cycle through five, more than the three the
                // cache keeps, so hits, decodes and evictions mix. The width, 10 + index, reveals
                // a screenshot returned for the wrong path.
                const int index = (round + thread) % paths.size();
                const auto screenshot = Screenshot::screenshotWithContentsOfFile(paths[index]);
                if (!screenshot || screenshot->width() != quint64(10 + index))
                    ++failures;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

// Threads that ask for a path being decoded wait for that decode instead of
// decoding the file again; a screenshot remembered for a path answers it.
TEST_F(ScreenshotTest, ThreadsAskingForOnePathAtOnceShareOneDecode)
{
    // The image is fairly large to make it likely that the other threads ask while the first
    // decode is still running.
    const QString path = writeImage("shared.tiff", filled(1200, 900, Qt::blue), "tiff");
    const quint64 before = Screenshot::decodeCount();
    // One slot per thread, sized in advance: each thread writes its own element and the vector
    // never moves, so no lock is needed.
    std::vector<std::shared_ptr<const Screenshot>> results(6);
    std::vector<std::thread> threads;
    for (std::size_t thread = 0; thread < results.size(); ++thread)
        threads.emplace_back([&, thread] { results[thread] = Screenshot::screenshotWithContentsOfFile(path); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(Screenshot::decodeCount() - before, 1u);
    // Without this check six null results would pass as equal.
    ASSERT_NE(results[0], nullptr);
    for (const auto& result : results)
        EXPECT_EQ(result, results[0]);

    // No file exists under the path used below, so the answer can only be the remembered
    // screenshot, and the decode count stays where it was.
    const auto remembered = Screenshot::screenshotWithImage(filled(3, 2, Qt::green));
    const QString copyPath = QDir(m_folder).filePath("not yet written.tiff");
    Screenshot::rememberScreenshot(copyPath, remembered);
    EXPECT_EQ(Screenshot::screenshotWithContentsOfFile(copyPath), remembered);
    EXPECT_EQ(Screenshot::decodeCount() - before, 1u);
}

TEST_F(ScreenshotTest, ScreenshotWithImageNormalizesThePixels)
{
    // A null image has no pixels to show and gives a null pointer, not an empty screenshot.
    EXPECT_FALSE(Screenshot::screenshotWithImage(QImage()));
    const auto screenshot = Screenshot::screenshotWithImage(filled(5, 4, Qt::yellow));
    ASSERT_TRUE(screenshot);
    EXPECT_EQ(screenshot->size(), QSizeF(5, 4));
    EXPECT_EQ(screenshot->image().format(), QImage::Format_RGB32);
}

} // namespace
} // namespace tarvel
