/*
 * Exercises an item of the screenshot library, a folder holding info.plist, screenshot.tiff and
 * thumbnail.png, against real files. New items come from libraryItemInFolder(), which claims a
 * free folder name; items of an earlier run are imitated by makeFolder() plus the constructor,
 * usually with a null date. The title and canvas setters write info.plist at once, so the tests
 * compare what is on disk with what the item holds in memory, also when writing fails. The last
 * test reads an item on one thread while another changes it.
 */
#include "library/LibraryItem.h"

#include "LibraryTestSupport.h"
#include "analysis/Screenshot.h"
#include "platform/PropertyList.h"

#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <thread>
#include <sys/resource.h>

namespace tarvel {
namespace {

using test::fileContents;
using test::writeFile;

class LibraryItemTest : public test::LibraryFixture {
protected:
    // An item folder as an earlier run left it.
    QString makeFolder(const QString& name, const QByteArray& info)
    {
        const QString folder = libraryFolder + "/" + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        // A null array means no file at all, an empty one a file of zero bytes; the tests below
        // expect different things of the two.
        if (!info.isNull()) {
            EXPECT_TRUE(writeFile(folder + "/info.plist", info));
        }
        return folder;
    }

    QVariantMap infoOf(const LibraryItem& item) { return PropertyList::read(item.infoPath()).toMap(); }
};

TEST_F(LibraryItemTest, ItemsMadeInOneSecondGetNumberedFolders)
{
    const QString base = libraryFolder + "/2015-03-07 at 14.05.09";
    const auto first = LibraryItem::libraryItemInFolder(libraryFolder, now);
    // Still second 09, so the time alone gives the same name and a number has to follow it;
    // numbering starts at 2.
    const auto second = LibraryItem::libraryItemInFolder(libraryFolder, now.addMSecs(400));
    const auto third = LibraryItem::libraryItemInFolder(libraryFolder, now.addMSecs(900));
    EXPECT_EQ(first->basePath(), base);
    EXPECT_EQ(second->basePath(), base + " 2");
    EXPECT_EQ(third->basePath(), base + " 3");
    for (const auto& item : { first, second, third })
        EXPECT_TRUE(QFileInfo(item->basePath()).isDir());

    // A file of the next name counts as taken, too.
    ASSERT_TRUE(writeFile(base + " 4", "stray"));
    EXPECT_EQ(LibraryItem::libraryItemInFolder(libraryFolder, now)->basePath(), base + " 5");
}

TEST_F(LibraryItemTest, GivesUpAfterNineHundredNinetyNineNames)
{
    const QString base = libraryFolder + "/2015-03-07 at 14.05.09";
    ASSERT_TRUE(QDir().mkpath(base));
    // Together with the plain name this takes the numbers 2 to 998, which leaves " 999" as the
    // last free one of 999 names.
    for (int counter = 2; counter <= 998; ++counter)
        ASSERT_TRUE(QDir().mkdir(base + QString(" %1").arg(counter)));

    const auto last = LibraryItem::libraryItemInFolder(libraryFolder, now);
    EXPECT_EQ(last->basePath(), base + " 999");

    const QStringList before = test::entriesOf(libraryFolder);
    // With no name left the caller still gets an object, not a null pointer. It has no paths and
    // keeps date and title in memory only; the folder listing taken before shows that nothing was
    // written.
    const auto none = LibraryItem::libraryItemInFolder(libraryFolder, now);
    EXPECT_TRUE(none->basePath().isNull());
    EXPECT_TRUE(none->screenshotPath().isNull());
    EXPECT_TRUE(none->thumbnailPath().isNull());
    EXPECT_FALSE(none->isValid());
    EXPECT_EQ(none->screenshot(), nullptr);
    EXPECT_EQ(none->date(), now);
    none->setTitle("Nowhere");
    EXPECT_EQ(none->title(), "Nowhere");
    EXPECT_EQ(test::entriesOf(libraryFolder), before);
}

TEST_F(LibraryItemTest, WithoutALibraryFolderAnItemHasNoFolder)
{
    // A plain file at this path makes creating any folder below it fail, even for a user who may
    // write everywhere.
    ASSERT_TRUE(writeFile(libraryFolder, "a file where the folder should be"));
    const auto item = LibraryItem::libraryItemInFolder(libraryFolder, now);
    EXPECT_TRUE(item->basePath().isNull());
    EXPECT_FALSE(item->isValid());
    EXPECT_TRUE(LibraryItem::libraryItemInFolder(QString(), now)->basePath().isNull());
}

TEST_F(LibraryItemTest, TheDefaultLibraryFolderIsInTheApplicationSupportFolder)
{
    EXPECT_EQ(LibraryItem::libraryFolderPath(), qEnvironmentVariable("XDG_DATA_HOME") + "/tarvel/Screenshots");
    const auto item = LibraryItem::libraryItem();
    EXPECT_TRUE(item->basePath().startsWith(LibraryItem::libraryFolderPath() + "/2"));
    EXPECT_TRUE(QFileInfo(item->infoPath()).isFile());
    QDir(item->basePath()).removeRecursively();
}

TEST_F(LibraryItemTest, InfoHoldsTheDateThenTheCanvasAndTitle)
{
    const auto item = LibraryItem::libraryItemInFolder(libraryFolder, now.addMSecs(250));
    EXPECT_EQ(item->infoPath(), item->basePath() + "/info.plist");
    EXPECT_EQ(item->screenshotPath(), item->basePath() + "/screenshot.tiff");
    EXPECT_EQ(item->thumbnailPath(), item->basePath() + "/thumbnail.png");
    // The file keeps whole seconds: the 250 milliseconds are gone from the stored date but still
    // there in the item's own.
    EXPECT_EQ(infoOf(*item), (QVariantMap { { "date", now } }));
    EXPECT_EQ(item->date(), now.addMSecs(250));
    EXPECT_FALSE(item->canvasDictionary().has_value());
    EXPECT_TRUE(item->title().isNull());

    const QVariantMap canvas { { "Rectangle", QVariantList { QVariantMap { { "x", 1.5 }, { "hidden", false } } } } };
    item->setCanvasDictionary(canvas);
    EXPECT_EQ(infoOf(*item), (QVariantMap { { "date", now }, { "canvas", canvas } }));

    item->setTitle("Login form");
    EXPECT_EQ(infoOf(*item), (QVariantMap { { "date", now }, { "canvas", canvas }, { "title", QString("Login form") } }));

    // An empty canvas and no canvas are different: the empty map is stored as an empty dictionary,
    // while std::nullopt removes the key, as a null title does.
    item->setCanvasDictionary(QVariantMap {});
    EXPECT_EQ(infoOf(*item).value("canvas"), QVariant(QVariantMap {}));
    item->setCanvasDictionary(std::nullopt);
    item->setTitle(QString());
    EXPECT_EQ(infoOf(*item), (QVariantMap { { "date", now } }));

    // What was stored is what the next start reads.
    item->setTitle("Again");
    item->setCanvasDictionary(canvas);
    LibraryItem reread(item->basePath(), QDateTime());
    EXPECT_EQ(reread.title(), "Again");
    EXPECT_EQ(reread.canvasDictionary(), canvas);
    EXPECT_EQ(reread.date(), now);
}

TEST_F(LibraryItemTest, ReadsOnlyValuesOfTheExpectedKinds)
{
    const QDateTime stored = test::newYorkTime(2014, 1, 2, 3, 4, 5);
    const QVariantMap canvas { { "Guide", QVariantList {} } };
    // Each value is judged by itself: a title that is a number is dropped while the date beside it
    // is still read. Nothing is converted, so a date written as text counts as no date.
    const struct {
        const char* name;
        QByteArray info;
        QString title;
        QDateTime date;
        std::optional<QVariantMap> canvas;
    } cases[] = {
        { "all three", PropertyList::xmlData(QVariantMap { { "title", QString("T") }, { "date", stored }, { "canvas", canvas } }), "T", stored, canvas },
        { "date as text", PropertyList::xmlData(QVariantMap { { "date", QString("2014-01-02T03:04:05Z") } }), {}, {}, std::nullopt },
        { "title as number", PropertyList::xmlData(QVariantMap { { "title", 12.0 }, { "date", stored } }), {}, stored, std::nullopt },
        { "canvas as list", PropertyList::xmlData(QVariantMap { { "canvas", QVariantList { canvas } } }), {}, {}, std::nullopt },
        { "a list, not a dictionary", PropertyList::xmlData(QVariantList { QString("T") }), {}, {}, std::nullopt },
        { "not a property list", "garbage", {}, {}, std::nullopt },
        { "no file", QByteArray(), {}, {}, std::nullopt },
    };
    for (const auto& entry : cases) {
        const QString folder = makeFolder(entry.name, entry.info);
        // The null date marks the item as read back, so even the folder without a file gets none
        // written.
        LibraryItem item(folder, QDateTime());
        EXPECT_EQ(item.title(), entry.title) << entry.name;
        // QString compares null and empty as equal, so nullness needs its own check.
        EXPECT_EQ(item.title().isNull(), entry.title.isNull()) << entry.name;
        EXPECT_EQ(item.date(), entry.date) << entry.name;
        EXPECT_EQ(item.canvasDictionary(), entry.canvas) << entry.name;
        EXPECT_TRUE(item.dateString().isNull()) << entry.name;
        // Reading never writes.
        EXPECT_EQ(fileContents(folder + "/info.plist"), entry.info) << entry.name;
    }
}

TEST_F(LibraryItemTest, AnInfoFileThatCouldNotBeReadIsKeptAsideBeforeItIsReplaced)
{
    const QDateTime stored = test::newYorkTime(2014, 1, 2, 3, 4, 5);
    const QByteArray whole = PropertyList::xmlData(QVariantMap { { "title", QString("T") }, { "date", stored } });
    const QVariantMap canvas { { "Guide", QVariantList {} } };
    // A file is kept aside when something in it could not be read as expected, even if the rest
    // was good, as in "title as number". A zero-byte file counts as unreadable; a missing one does
    // not, as there is nothing to lose.
    const struct {
        const char* name;
        QByteArray info;
        bool keptAside;
    } cases[] = {
        { "garbage", "garbage", true },
        { "truncated", whole.left(whole.size() / 2), true },
        { "a list, not a dictionary", PropertyList::xmlData(QVariantList { QString("T") }), true },
        { "title as number", PropertyList::xmlData(QVariantMap { { "title", 12.0 }, { "date", stored } }), true },
        { "canvas as list", PropertyList::xmlData(QVariantMap { { "canvas", QVariantList { canvas } } }), true },
        { "nested too deep", "<plist version=\"1.0\">" + QByteArray("<array>").repeated(400) + QByteArray("</array>").repeated(400) + "</plist>", true },
        { "empty", "", true },
        { "whole", whole, false },
        { "no file", QByteArray(), false },
    };
    for (const auto& entry : cases) {
        const QString folder = makeFolder(entry.name, entry.info);
        // An older copy is replaced by the newer unreadable file.
        ASSERT_TRUE(test::writeFile(folder + "/info.plist.unreadable", "older"));
        LibraryItem item(folder, QDateTime());
        item.setCanvasDictionary(canvas);
        EXPECT_EQ(PropertyList::read(folder + "/info.plist").toMap().value("canvas"), QVariant(canvas)) << entry.name;
        // "older" survives where nothing had to be kept, so a readable file does not displace an
        // earlier copy.
        EXPECT_EQ(fileContents(folder + "/info.plist.unreadable"), entry.keptAside ? entry.info : "older") << entry.name;
        // Once: the next write replaces the file it wrote itself.
        item.setTitle("Again");
        // A second copy here would overwrite the kept bytes with the item's own output and lose
        // them for good.
        EXPECT_EQ(fileContents(folder + "/info.plist.unreadable"), entry.keptAside ? entry.info : "older") << entry.name;
        EXPECT_EQ(LibraryItem(folder, QDateTime()).title(), "Again") << entry.name;
    }
}

TEST_F(LibraryItemTest, TheStoredDateWinsOverTheGivenOne)
{
    const QDateTime stored = test::newYorkTime(2014, 1, 2, 3, 4, 5);
    const QString folder = makeFolder("stored", PropertyList::xmlData(QVariantMap { { "date", stored } }));
    LibraryItem item(folder, now);
    EXPECT_EQ(item.date(), stored);

    // A missing file is written for a new item, never for one read back.
    const QString empty = makeFolder("empty", QByteArray());
    // The valid date is what marks the item as new: the constructor itself writes the file, with
    // no setter called.
    LibraryItem fresh(empty, now);
    EXPECT_EQ(PropertyList::read(empty + "/info.plist").toMap(), (QVariantMap { { "date", now } }));
}

TEST_F(LibraryItemTest, TitleOrDateStringFollowsTitleAndDateString)
{
    const auto item = LibraryItem::libraryItemInFolder(libraryFolder, now);
    int changes = 0;
    QObject::connect(item.get(), &LibraryItem::titleOrDateStringChanged, [&] { ++changes; });

    item->setDateString("2:05 PM");
    EXPECT_EQ(item->titleOrDateString(), "2:05 PM");
    EXPECT_EQ(changes, 1);

    item->setTitle("Tips");
    EXPECT_EQ(item->titleOrDateString(), "Tips");
    EXPECT_EQ(changes, 2);

    // The signal follows both parts, not the combined text: with a title set, a new date string
    // still counts as a change though titleOrDateString() stays "Tips".
    item->setDateString("Yesterday, 2:05 PM");
    EXPECT_EQ(item->titleOrDateString(), "Tips");
    EXPECT_EQ(item->dateString(), "Yesterday, 2:05 PM");
    EXPECT_EQ(changes, 3);

    item->setTitle(QString());
    EXPECT_EQ(item->titleOrDateString(), "Yesterday, 2:05 PM");
    EXPECT_EQ(changes, 4);

    item->setTitle(QString());
    item->setDateString("Yesterday, 2:05 PM");
    EXPECT_EQ(changes, 4);
}

TEST_F(LibraryItemTest, ValidOnlyWhileTheScreenshotFileExists)
{
    const auto item = LibraryItem::libraryItemInFolder(libraryFolder, now);
    EXPECT_FALSE(item->isValid());
    EXPECT_EQ(item->screenshot(), nullptr);

    ASSERT_TRUE(writeFile(item->screenshotPath(), test::pngBytes(30, 20, qRgb(200, 10, 10))));
    EXPECT_TRUE(item->isValid());
    const auto screenshot = item->screenshot();
    ASSERT_NE(screenshot, nullptr);
    EXPECT_EQ(screenshot->width(), 30u);
    EXPECT_EQ(screenshot->height(), 20u);

    ASSERT_TRUE(QFile::remove(item->screenshotPath()));
    // Without this the picture loaded above could still be handed out after its file is gone.
    Screenshot::clearCache();
    EXPECT_FALSE(item->isValid());
    EXPECT_EQ(item->screenshot(), nullptr);
}

TEST_F(LibraryItemTest, AFailedRewriteLeavesThePreviousInfoIntact)
{
    const auto item = LibraryItem::libraryItemInFolder(libraryFolder, now);
    item->setTitle("Before");
    const QByteArray before = fileContents(item->infoPath());
    ASSERT_FALSE(before.isEmpty());

    // A large canvas under a small file-size limit fails part-way through
    // the write, whoever runs the test.
    QVariantList rectangles;
    // Even at five bytes apiece these 2000 entries would pass the 8192 bytes allowed below.
    for (int index = 0; index < 2000; ++index)
        rectangles.append(QVariantMap { { "x", double(index) }, { "y", 0.5 } });
    const QVariantMap canvas { { "Rectangle", rectangles } };
    rlimit original {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error the item can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = original;
    // Lowers the soft limit alone; the hard one stays, so the old value can be set again without
    // privileges.
    small.rlim_cur = 8192;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    item->setCanvasDictionary(canvas);
    // The limit holds for the whole process, so it is lifted before any check can write output or
    // leave the test.
    setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(fileContents(item->infoPath()), before);
    EXPECT_EQ(test::entriesOf(item->basePath()), QStringList { "info.plist" });
    // The item keeps the new canvas in memory though saving it failed.
    EXPECT_EQ(item->canvasDictionary(), canvas);

    // A canvas holding something no property list can hold fails the same way.
    item->setCanvasDictionary(QVariantMap { { "bad", QVariant() } });
    EXPECT_EQ(fileContents(item->infoPath()), before);
}

// The thumbnail maker reads items on a worker thread while the main thread
// renames them and saves their canvas.
TEST_F(LibraryItemTest, ReadsFromAnotherThreadWhileTheItemChanges)
{
    const auto item = LibraryItem::libraryItemInFolder(libraryFolder, now);
    ASSERT_TRUE(writeFile(item->screenshotPath(), test::pngBytes(8, 8, qRgb(1, 2, 3))));
    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 };
    std::thread reader([&] {
        while (!done.load()) {
            const QString text = item->titleOrDateString();
            const auto canvas = item->canvasDictionary();
            // Counts only reads that make sense: text is null or filled, and a canvas is absent or
            // has its one entry, "Line".
            if (item->isValid() && item->screenshot() && item->date().isValid() && (text.isNull() || !text.isEmpty()) && (!canvas || canvas->size() == 1))
                ++reads;
        }
    });
    for (int round = 0; round < 200; ++round) {
        item->setTitle(QString("Title %1").arg(round));
        item->setDateString(QString("Date %1").arg(round));
        item->setCanvasDictionary(QVariantMap { { "Line", QVariantList { double(round) } } });
        // Even rounds clear the title, so the reader moves between title and date string. Round
        // 199 is odd, which leaves "Title 199" as the final title.
        if (round % 2 == 0)
            item->setTitle(QString());
    }
    // The 200 rounds can be over before the reader has started, so wait for one good read before
    // stopping it.
    test::processEventsUntil([&] { return reads.load() > 0; }, 5000);
    done = true;
    // Joined before any check: destroying a std::thread that is still joinable ends the program.
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(LibraryItem(item->basePath(), QDateTime()).title(), "Title 199");
}

} // namespace
} // namespace tarvel
