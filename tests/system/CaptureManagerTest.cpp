/*
 * Checks CaptureManager first in its separate steps, the rectangle, the report and the arguments,
 * then in whole runs with a shell script in place of the capture helper. In a run,
 * captureSelection() prepares a library item and starts the script, which may write an image to
 * the path it is given and print where the mouse went down and up. The manager then either
 * presents the item with the rectangle or discards it, and signals the end. The end arrives
 * through the event loop, so the tests must keep that running while they wait.
 */
#include "system/CaptureManager.h"

#include "library/Library.h"
#include "library/LibraryItem.h"
#include "platform/UserDefaults.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <memory>

namespace tarvel {
namespace {

TEST(CaptureManagerRect, RoundsOutwardToWholePoints)
{
    struct Case {
        QPointF down;
        QPointF up;
        QRectF rect;
    };
    // The smaller coordinates are rounded down and the larger up: x from 100.4 to 300.2 gives 100
    // to 301, so the width is 201. A click on a whole point gives an empty rectangle, one at 50.5
    // a width of 1. Negative values also go outward, -300.25 to -301.
    const Case cases[] = {
        { { 100.4, 200.6 }, { 300.2, 250.1 }, { 100, 200, 201, 51 } },
        // Dragged up and to the left: the same rectangle.
        { { 300.2, 250.1 }, { 100.4, 200.6 }, { 100, 200, 201, 51 } },
        { { 50, 60 }, { 50, 60 }, { 50, 60, 0, 0 } },
        { { 50.5, 60.5 }, { 50.5, 60.5 }, { 50, 60, 1, 1 } },
        // Up-right and down-left drags, and screens left of and above the primary one.
        { { 10.5, 80.25 }, { 40.5, 20.75 }, { 10, 20, 31, 61 } },
        { { -20.5, -100.5 }, { -300.25, 5.5 }, { -301, -101, 281, 107 } },
        // Points of a scale-2 capture fall on half points.
        { { 150.5, 75.5 }, { 250, 125 }, { 150, 75, 100, 50 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CaptureManager::capturedRectFromPoints(c.down, c.up), c.rect)
            << c.down.x() << "," << c.down.y() << " -> " << c.up.x() << "," << c.up.y();
    }
}

TEST(CaptureManagerReport, ReadsThePressAndReleaseLines)
{
    const auto points = CaptureManager::pointsFromCaptureToolOutput("press 100.5 -20\nrelease 300 40.25\n");
    // Stops here on failure, since the next lines read the value.
    ASSERT_TRUE(points);
    EXPECT_EQ(points->downPoint, QPointF(100.5, -20));
    EXPECT_EQ(points->upPoint, QPointF(300, 40.25));
    // The order of the two lines is free, and the last one needs no line end.
    EXPECT_TRUE(CaptureManager::pointsFromCaptureToolOutput("release 3 4\npress 1 2"));

    // A report needs exactly one press and one release, each with two finite numbers, and no other
    // text. The last entry has both lines in order, but 5000 line ends after them get it refused.
    const QByteArray refused[] = {
        "",
        "press 1 2\n",
        "press 1 2\nrelease 3\n",
        "press 1 2\nrelease 3 4 5\n",
        "press 1 2\nrelease x 4\n",
        "press 1 2\nrelease nan 4\n",
        "press 1 2\nrelease inf 4\n",
        "press 1 2\npress 3 4\n",
        "press 1 2\nrelease 3 4\nhello 5 6\n",
        QByteArray("press 1 2\nrelease 3 4\n") + QByteArray(5000, '\n'),
    };
    for (const QByteArray& output : refused)
        EXPECT_FALSE(CaptureManager::pointsFromCaptureToolOutput(output)) << output.left(60).toStdString();
}

TEST(CaptureManagerTool, IsStartedWithTheCaptureOptionsAndThePath)
{
    // The path is the fifth argument, which is why the scripts below write to $5.
    EXPECT_EQ(CaptureManager::captureToolArguments("/lib/x/screenshot.tiff"),
        QStringList({ "-s", "-x", "-i", "-ttiff", "/lib/x/screenshot.tiff" }));
}

// A library in a fresh folder and a stand-in for the capture helper: a
// shell script that does what the test asks of the real one.
class CaptureManagerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = test::makeTemporaryFolder();
        defaults = std::make_unique<UserDefaults>(root + "/settings.ini");
        // Set before the library is made with these defaults. The tests count its items and
        // folders from zero.
        defaults->setBool(QStringLiteral("did-add-tips"), true);
        library = std::make_unique<Library>(root + "/Screenshots", *defaults);
        // A small real picture for the scripts to copy, so that the resulting item is valid. It is
        // PNG data although the arguments ask for TIFF.
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(0xff336699);
        fixturePath = root + "/fixture.png";
        ASSERT_TRUE(image.save(fixturePath));
    }

    // Each start first adds its arguments as one line to a log in the root folder, so the log
    // shows both what was passed and how often a helper ran. The counter in the name keeps several
    // scripts of one test apart.
    QString helper(const QString& body)
    {
        const QString path = root + QStringLiteral("/helper-%1.sh").arg(helperCount++);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\necho \"$@\" >> '" + root + "/arguments'\n" + body + "\n").toUtf8());
        file.close();
        // Without the execute permission the script could not be started as a program.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    std::unique_ptr<CaptureManager> manager(const QString& programPath)
    {
        // The callback records into the fixture, so the list grows over all runs and managers of
        // one test.
        return std::make_unique<CaptureManager>(*library, [this](const std::shared_ptr<LibraryItem>& item, const QRectF& rect) {
            presented.append({ item, rect });
        }, programPath);
    }

    bool runCapture(CaptureManager& capture)
    {
        bool ended = false;
        // Connected before the capture starts, so that an end signalled during the call itself is
        // not missed.
        const auto connection = QObject::connect(&capture, &CaptureManager::captureDidEnd, [&ended] { ended = true; });
        capture.captureSelection();
        const bool result = test::processEventsUntil([&] { return ended; }, 20000);
        // The handler refers to a local variable and the manager may run again, so it must not
        // stay connected.
        QObject::disconnect(connection);
        return result;
    }

    // Each prepared item has a folder of its own here, so the list shows whether a discarded one
    // left something behind.
    QStringList itemFolders() const
    {
        return QDir(root + "/Screenshots").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    struct Presentation {
        std::shared_ptr<LibraryItem> item;
        QRectF rect;
    };

    QString root;
    QString fixturePath;
    int helperCount = 0;
    // The library is built on these defaults, so they are declared first and destroyed after it.
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<Library> library;
    QList<Presentation> presented;
};

TEST_F(CaptureManagerFixture, AWrittenFileBecomesAnItemPresentedOverTheRectangle)
{
    // The drag is reported from the lower right to the upper left and still gives the rectangle
    // checked below.
    const auto capture = manager(helper("cp '" + fixturePath + "' \"$5\"\necho 'press 300.2 250.1'\necho 'release 100.4 200.6'"));
    ASSERT_TRUE(runCapture(*capture));

    ASSERT_EQ(presented.size(), 1);
    EXPECT_EQ(presented[0].rect, QRectF(100, 200, 201, 51));
    EXPECT_EQ(presented[0].item, capture->currentItem());
    ASSERT_TRUE(library->items().contains(capture->currentItem()));
    EXPECT_TRUE(capture->currentItem()->isValid());
    EXPECT_EQ(itemFolders().size(), 1);
    EXPECT_FALSE(capture->isCapturing());

    QFile arguments(root + "/arguments");
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    // The log line is the arguments joined by blanks, so this also shows that the helper was given
    // the path of the very item presented.
    EXPECT_EQ(arguments.readAll().trimmed(), ("-s -x -i -ttiff " + capture->currentItem()->screenshotPath()).toUtf8());
}

TEST_F(CaptureManagerFixture, NothingWrittenOrAFolderDiscardsThePreparedItem)
{
    // Three ways to get no picture: an exit without a file, a folder in its place despite a good
    // report, and a helper killed by a signal. The library folder is shared by the rounds, so
    // anything left by one would fail the next too.
    for (const QString& body : { QStringLiteral("exit 1"), QStringLiteral("mkdir \"$5\"\necho 'press 1 2'\necho 'release 3 4'"),
             QStringLiteral("kill -9 $$") }) {
        const auto capture = manager(helper(body));
        ASSERT_TRUE(runCapture(*capture)) << body.toStdString();
        EXPECT_TRUE(presented.isEmpty()) << body.toStdString();
        EXPECT_TRUE(itemFolders().isEmpty()) << body.toStdString();
        EXPECT_FALSE(library->items().contains(capture->currentItem()));
        EXPECT_FALSE(capture->isCapturing());
    }
}

TEST_F(CaptureManagerFixture, AMissingHelperDiscardsTheItemAndNothingElse)
{
    const auto capture = manager(root + "/no-such-helper");
    // No process ever runs here, but the end must still be signalled, or this would wait the full
    // 20 seconds.
    ASSERT_TRUE(runCapture(*capture));
    EXPECT_TRUE(presented.isEmpty());
    EXPECT_TRUE(itemFolders().isEmpty());
    EXPECT_FALSE(capture->isCapturing());
}

TEST_F(CaptureManagerFixture, ASecondRequestWhileOneRunsIsIgnored)
{
    // The helper waits for the test to let it go.
    const QString gate = root + "/gate";
    const auto capture = manager(helper("while [ ! -e '" + gate + "' ]; do sleep 0.02; done\ncp '" + fixturePath
        + "' \"$5\"\necho 'press 1 2'\necho 'release 30 40'"));
    // Connected by hand, because runCapture() would wait for the end and the test has to act while
    // the helper is still running.
    bool ended = false;
    QObject::connect(capture.get(), &CaptureManager::captureDidEnd, [&ended] { ended = true; });
    capture->captureSelection();
    const auto first = capture->currentItem();
    ASSERT_TRUE(capture->isCapturing());
    capture->captureSelection();
    capture->captureSelection();
    // The extra requests neither replace the current item nor prepare another folder.
    EXPECT_EQ(capture->currentItem(), first);
    EXPECT_EQ(itemFolders().size(), 1);

    // Opening for writing creates the file, which ends the loop in the script.
    QFile(gate).open(QIODevice::WriteOnly);
    ASSERT_TRUE(test::processEventsUntil([&] { return ended; }, 20000));
    ASSERT_EQ(presented.size(), 1);
    // From 1,2 to 30,40 the size is 29 by 38.
    EXPECT_EQ(presented[0].rect, QRectF(1, 2, 29, 38));
    QFile arguments(root + "/arguments");
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    EXPECT_EQ(arguments.readAll().count('\n'), 1) << "one helper only";
}

TEST_F(CaptureManagerFixture, AReportThatCannotBeReadKeepsThePreviousPoints)
{
    // The first run reports its points, the second prints something else.
    const QString marker = root + "/ran-once";
    // The marker file tells the runs apart: the first creates it and prints points, the second
    // finds it and prints hello.
    const auto capture = manager(helper("cp '" + fixturePath + "' \"$5\"\nif [ -e '" + marker + "' ]; then echo hello; else touch '"
        + marker + "'; echo 'press 10 20'; echo 'release 30 40'; fi"));
    // Both runs use the same manager, as the remembered points belong to it.
    ASSERT_TRUE(runCapture(*capture));
    ASSERT_TRUE(runCapture(*capture));
    ASSERT_EQ(presented.size(), 2);
    EXPECT_EQ(presented[0].rect, QRectF(10, 20, 20, 20));
    EXPECT_EQ(presented[1].rect, QRectF(10, 20, 20, 20));
    // Only the points are carried over; the second run has a new item of its own.
    EXPECT_NE(presented[0].item, presented[1].item);
    EXPECT_EQ(library->items().size(), 2);
}

} // namespace
} // namespace tarvel
