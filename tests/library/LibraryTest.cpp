/*
 * Runs the screenshot library against files on disk in a temporary folder, with a clock the tests
 * set, and checks both the item list and what remains in the folders. start() builds a Library
 * over the fixture's folder, defaults and clock; calling it again plays a later start of the
 * program. Folders laid out by hand must be there before start(), since the list is read while the
 * library is constructed, whereas capture() adds items to a running library. The deletion tests at
 * the end compare a folder outside the library before and after each removal.
 */
#include "library/Library.h"

#include "LibraryTestSupport.h"
#include "analysis/Screenshot.h"
#include "library/LibraryItem.h"
#include "platform/PropertyList.h"
#include "platform/RegularFile.h"
#include "settings/Preferences.h"

#include <QColor>
#include <QDirIterator>
#include <QFileInfo>

#include <mutex>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace tarvel {
namespace {

using test::fileContents;
using test::newYorkTime;
using test::writeFile;

// Set once the tips item was stored. A test that sets it before the first start gets no tips item.
const char* const didAddTipsKey = "did-add-tips";

// Gives an empty array when the resource cannot be opened. A caller has to rule that out before
// comparing, or two empty arrays would pass as equal.
QByteArray tipsResource()
{
    QFile resource(":/library/Tips.png");
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}

// Adds the builders for items to the fixture. Two kinds of item are needed: captures that go
// through newItem() and addItem(), and folders written by hand that a later start has to find.
class LibraryTest : public test::LibraryFixture {
protected:
    // Each call makes an independent library over the same folder, so nothing carries over from an
    // earlier one except what is on disk or in the defaults.
    std::unique_ptr<Library> start() { return std::make_unique<Library>(libraryFolder, *defaults, clock()); }

    // A first start whose tips item is already gone, so that tests see only
    // their own items.
    std::unique_ptr<Library> startWithoutTips()
    {
        defaults->setBool(didAddTipsKey, true);
        return start();
    }

    // A capture of the given time, as the capture manager makes one.
    std::shared_ptr<LibraryItem> capture(Library& library, const QDateTime& date)
    {
        // The clock is moved only around newItem(), which dates the item by it. addItem() runs at
        // the test's own time again, so the date text is the one a user would see now: a capture
        // of 60 seconds ago, added at 14:05, reads 2:04 PM.
        const QDateTime saved = now;
        now = date;
        auto item = library.newItem();
        now = saved;
        // newItem() has already made the folder, so the picture can be written straight into it.
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_TRUE(writeFile(item->screenshotPath(), test::pngBytes(4, 4, qRgb(1, 2, 3))));
        library.addItem(item);
        return item;
    }

    // An invalid info, as from QVariant(), leaves info.plist out, while an empty QVariantMap
    // writes one that has no date. The helper does not tell a running library about the folder.
    QString makeItemFolder(const QString& name, const QVariant& info, bool withScreenshot = true)
    {
        const QString folder = libraryFolder + "/" + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        if (info.isValid()) {
            EXPECT_TRUE(PropertyList::write(info, folder + "/info.plist"));
        }
        if (withScreenshot) {
            // The bytes are PNG in spite of the suffix. The library shows such items, so it goes
            // by the contents and not by the name.
            EXPECT_TRUE(writeFile(folder + "/screenshot.tiff", test::pngBytes(4, 4, qRgb(1, 2, 3))));
        }
        return folder;
    }
};

// Reduces items to their folder paths, because two libraries over one folder hold different item
// objects that can only be matched by path.
QStringList basePaths(const LibraryItemList& items)
{
    QStringList paths;
    for (const auto& item : items)
        paths.append(item->basePath());
    return paths;
}

// Plays three starts: the first adds the item and sets the flag, the second finds the item on disk
// and adds no other, and the third comes after the removal, when only the stored flag keeps the
// tips away.
TEST_F(LibraryTest, FirstStartAddsTheTipsItemOnce)
{
    const auto library = start();
    ASSERT_EQ(library->items().size(), 1);
    const auto tips = library->items().first();
    EXPECT_EQ(tips->title(), "Tips");
    EXPECT_EQ(tips->titleOrDateString(), "Tips");
    EXPECT_EQ(tips->date(), now);
    EXPECT_EQ(tips->dateString(), QString::fromUtf8("2:05\u202FPM"));
    // The whole map is compared, so an additional key in the file fails the test as well.
    EXPECT_EQ(PropertyList::read(tips->infoPath()).toMap(), (QVariantMap { { "title", QString("Tips") }, { "date", now } }));

    const QByteArray resource = tipsResource();
    ASSERT_FALSE(resource.isEmpty());
    // The hex escape ends at P, which is no hex digit, so the literal is four bytes: 0x89 and the
    // letters PNG.
    EXPECT_TRUE(resource.startsWith("\x89PNG"));
    EXPECT_EQ(fileContents(tips->screenshotPath()), resource);
    const auto screenshot = tips->screenshot();
    ASSERT_NE(screenshot, nullptr);
    EXPECT_EQ(screenshot->width(), 720u);
    EXPECT_EQ(screenshot->height(), 450u);
    EXPECT_TRUE(defaults->boolForKey(didAddTipsKey));

    // Sends the flag through the settings file, so that the next start depends on what was stored
    // and not on a value still in memory.
    restartDefaults();
    now = now.addDays(1);
    const auto second = start();
    EXPECT_EQ(basePaths(second->items()), QStringList { tips->basePath() });

    // Once the user deleted it, it stays deleted.
    second->removeItem(second->items().first());
    restartDefaults();
    EXPECT_TRUE(start()->items().isEmpty());
}

// The flag may be set only after the item was stored. Set any earlier, a single failed first start
// would cost the user the tips for good.
TEST_F(LibraryTest, TipsAreTriedAgainWhenTheyCouldNotBeStored)
{
    // A plain file at this path makes creating the folder fail for every user. Taking away
    // permissions would not stop a test run as root.
    ASSERT_TRUE(writeFile(libraryFolder, "a file where the folder should be"));
    EXPECT_TRUE(start()->items().isEmpty());
    EXPECT_FALSE(defaults->boolForKey(didAddTipsKey));

    ASSERT_TRUE(QFile::remove(libraryFolder));
    const auto library = start();
    ASSERT_EQ(library->items().size(), 1);
    EXPECT_EQ(library->items().first()->title(), "Tips");
    EXPECT_TRUE(defaults->boolForKey(didAddTipsKey));
}

// The numbers in the names are compared as numbers: plain character order would put the suffix 10
// before 9. The folders are made in the order 10, none, 9, so the expected order cannot come from
// the order of creation either.
TEST_F(LibraryTest, ListsOnlyItemFoldersWithAScreenshotInNameOrder)
{
    defaults->setBool(didAddTipsKey, true);
    const QDateTime first = newYorkTime(2015, 3, 1, 8, 0);
    makeItemFolder("2015-03-01 at 08.00.00 10", QVariantMap { { "date", first.addSecs(2) } });
    makeItemFolder("2015-03-01 at 08.00.00", QVariantMap { { "date", first } });
    makeItemFolder("2015-03-01 at 08.00.00 9", QVariantMap { { "date", first.addSecs(1) } });
    // This folder has a date but no picture and stays off the list. The next one has a picture but
    // no info.plist and is listed, so the picture alone decides.
    makeItemFolder("no screenshot", QVariantMap { { "date", first } }, false);
    makeItemFolder("no info", QVariant());
    ASSERT_TRUE(writeFile(libraryFolder + "/stray.txt", "not an item"));
    ASSERT_TRUE(writeFile(libraryFolder + "/.hidden", "not an item"));

    const auto library = start();
    EXPECT_EQ(basePaths(library->items()),
        (QStringList {
            libraryFolder + "/2015-03-01 at 08.00.00",
            libraryFolder + "/2015-03-01 at 08.00.00 9",
            libraryFolder + "/2015-03-01 at 08.00.00 10",
            libraryFolder + "/no info",
        }));
    // March 1 is six days before the clock's March 7, too far back for a weekday name, so the
    // short date is shown.
    EXPECT_EQ(library->items().first()->dateString(), QString::fromUtf8("3/1/15, 8:00\u202FAM"));
    // An item without info.plist keeps an invalid date and gets no date text; the library does not
    // fill in another time for it.
    EXPECT_FALSE(library->items().last()->date().isValid());
    EXPECT_TRUE(library->items().last()->dateString().isNull());
}

TEST_F(LibraryTest, AMissingOrUnlistableFolderGivesAnEmptyLibrary)
{
    defaults->setBool(didAddTipsKey, true);
    EXPECT_TRUE(start()->items().isEmpty());
    // A start that only reads leaves the folder missing. It is created when newItem() first needs
    // it, which is why capture() works after startWithoutTips().
    EXPECT_FALSE(QFileInfo::exists(libraryFolder));

    // These are static because qInstallMessageHandler() takes a plain function pointer, and a
    // lambda converts to one only when it captures nothing. The mutex is needed since Qt calls the
    // handler on whichever thread logs a message.
    static std::mutex messagesMutex;
    static QStringList messages;
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        std::lock_guard lock(messagesMutex);
        // Messages from elsewhere are dropped, so an unrelated warning cannot upset the count of
        // one.
        if (message.startsWith("[Library]"))
            messages.append(message);
    });
    ASSERT_TRUE(writeFile(libraryFolder, "a file where the folder should be"));
    EXPECT_TRUE(start()->items().isEmpty());
    // The old handler has to be back before the mutex is locked below. A message logged by this
    // thread while it holds the lock would otherwise enter the handler and lock the same mutex
    // again.
    qInstallMessageHandler(previous);

    std::lock_guard lock(messagesMutex);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith("[Library]: _populateItems error: ")) << messages.first().toStdString();
}

// The function under test gets the date, the present time and the formatting as arguments, so the
// rows can vary all of them without building a library.
TEST_F(LibraryTest, FriendlyDateTexts)
{
    const DateFormatting english("en_US", test::libraryTimeZone);
    // Seen from March 7, four days back (March 3) is the last day shown by weekday and five days
    // back (March 2) the first with a short date. The row of a year earlier has the same month and
    // day, so comparing those alone would take it for today. Weekday names stop at the turn of the
    // year: December 31 seen on January 3 is three days back but reads 12/31/14. Yesterday does
    // reach across it.
    const struct {
        QDateTime now;
        QDateTime date;
        const char* expected;
    } cases[] = {
        { newYorkTime(2015, 3, 7, 14, 0), newYorkTime(2015, 3, 7, 9, 5), "9:05\u202FAM" },
        { newYorkTime(2015, 3, 7, 14, 0), newYorkTime(2015, 3, 7, 0, 0), "12:00\u202FAM" },
        { newYorkTime(2015, 3, 7, 14, 0), newYorkTime(2015, 3, 6, 21, 30), "Yesterday, 9:30\u202FPM" },
        { newYorkTime(2015, 3, 7, 14, 0), newYorkTime(2015, 3, 5, 9, 5), "Thursday, 9:05\u202FAM" },
        { newYorkTime(2015, 3, 7, 14, 0), newYorkTime(2015, 3, 4, 9, 5), "Wednesday, 9:05\u202FAM" },
        { newYorkTime(2015, 3, 7, 14, 0), newYorkTime(2015, 3, 3, 9, 5), "Tuesday, 9:05\u202FAM" },
        { newYorkTime(2015, 3, 7, 14, 0), newYorkTime(2015, 3, 2, 9, 5), "3/2/15, 9:05\u202FAM" },
        { newYorkTime(2015, 3, 7, 14, 0), newYorkTime(2015, 2, 25, 9, 5), "2/25/15, 9:05\u202FAM" },
        { newYorkTime(2015, 3, 7, 14, 0), newYorkTime(2014, 3, 7, 9, 5), "3/7/14, 9:05\u202FAM" },
        // A later day of the year, as after the clock was set back.
        { newYorkTime(2015, 3, 7, 14, 0), newYorkTime(2015, 3, 8, 9, 5), "Sunday, 9:05\u202FAM" },
        // Early January: the days before today count back from day 1.
        { newYorkTime(2015, 1, 3, 10, 0), newYorkTime(2015, 1, 1, 9, 5), "Thursday, 9:05\u202FAM" },
        { newYorkTime(2015, 1, 6, 10, 0), newYorkTime(2015, 1, 2, 9, 5), "Friday, 9:05\u202FAM" },
        { newYorkTime(2015, 1, 6, 10, 0), newYorkTime(2015, 1, 1, 9, 5), "1/1/15, 9:05\u202FAM" },
        { newYorkTime(2015, 1, 1, 10, 0), newYorkTime(2014, 12, 31, 23, 0), "Yesterday, 11:00\u202FPM" },
        { newYorkTime(2015, 1, 3, 10, 0), newYorkTime(2014, 12, 31, 23, 0), "12/31/14, 11:00\u202FPM" },
        // Days are counted in the user's time zone: 03:30 UTC is still the
        // evening before in New York.
        { QDateTime(QDate(2015, 3, 7), QTime(15, 0), Qt::UTC), QDateTime(QDate(2015, 3, 7), QTime(3, 30), Qt::UTC), "Yesterday, 10:30\u202FPM" },
    };
    for (const auto& entry : cases) {
        // Both times are added to the failure text, since the line number is the same for each row
        // of the table.
        EXPECT_EQ(Library::friendlyDateString(entry.date, entry.now, english), QString::fromUtf8(entry.expected))
            << entry.date.toString(Qt::ISODate).toStdString() << " seen at " << entry.now.toString(Qt::ISODate).toStdString();
    }
    // isNull() asks for more than isEmpty(): without a valid date there is no text at all, not an
    // empty one.
    EXPECT_TRUE(Library::friendlyDateString(QDateTime(), newYorkTime(2015, 3, 7, 14, 0), english).isNull());
}

// Items enter the list by two ways, the reading of the folder at start and addItem(), and both
// have to provide the date text.
TEST_F(LibraryTest, ItemsGetTheirDateTextWhenListedAndWhenAdded)
{
    defaults->setBool(didAddTipsKey, true);
    makeItemFolder("old", QVariantMap { { "date", newYorkTime(2015, 3, 6, 9, 5) } });
    makeItemFolder("titled", QVariantMap { { "date", newYorkTime(2015, 3, 4, 9, 5) }, { "title", QString("Named") } });
    const auto library = start();
    ASSERT_EQ(library->items().size(), 2);
    EXPECT_EQ(library->items()[0]->titleOrDateString(), QString::fromUtf8("Yesterday, 9:05\u202FAM"));
    // A title does not stop the date text from being worked out; titleOrDateString() merely
    // prefers the title.
    EXPECT_EQ(library->items()[1]->dateString(), QString::fromUtf8("Wednesday, 9:05\u202FAM"));
    EXPECT_EQ(library->items()[1]->titleOrDateString(), "Named");

    const auto added = capture(*library, now.addSecs(-60));
    EXPECT_EQ(library->items().last(), added);
    EXPECT_EQ(added->titleOrDateString(), QString::fromUtf8("2:04\u202FPM"));
}

// Takes one list through insertion, removal and reset. The views that follow these signals depend
// on the indexes, so the arguments are checked exactly and refused calls must emit nothing.
TEST_F(LibraryTest, ObserversSeeEveryChangeOfTheList)
{
    const auto library = startWithoutTips();
    // One entry is kept for each signal, which shows how changes were grouped as well as what they
    // were.
    QList<QList<int>> inserted;
    QList<QList<int>> removedIndexes;
    QList<LibraryItemList> removedItems;
    int resets = 0;
    QObject::connect(library.get(), &Library::itemsInserted, [&](const QList<int>& indexes) { inserted.append(indexes); });
    QObject::connect(library.get(), &Library::itemsRemoved, [&](const QList<int>& indexes, const LibraryItemList& items) {
        removedIndexes.append(indexes);
        removedItems.append(items);
    });
    QObject::connect(library.get(), &Library::itemsReset, [&] { ++resets; });

    const auto first = capture(*library, now);
    const auto second = capture(*library, now);
    EXPECT_EQ(inserted, (QList<QList<int>> { { 0 }, { 1 } }));

    // An index equal to the size, here 2, appends. The same item may stand in the list more than
    // once.
    library->insertItems({ first }, { 2 });
    EXPECT_EQ(library->items(), (LibraryItemList { first, second, first }));
    // Of the refused calls, one has index 5 in a list of three, one has indexes that do not
    // ascend, and two have a null item. Each is dropped whole, so the count of signals stays at
    // three: two captures and the insertion above.
    library->insertItems({ first }, { 5 });
    library->insertItems({ first, second }, { 1, 0 });
    library->insertItems({ nullptr }, { 0 });
    library->addItem(nullptr);
    EXPECT_EQ(inserted.size(), 3);
    EXPECT_EQ(library->items().size(), 3);

    // Every occurrence goes, and with it the folder.
    library->removeItem(first);
    // A single signal carries both positions, and they are those before the removal: first,
    // second, first gives 0 and 2.
    EXPECT_EQ(removedIndexes, (QList<QList<int>> { { 0, 2 } }));
    EXPECT_EQ(removedItems, (QList<LibraryItemList> { { first, first } }));
    EXPECT_EQ(library->items(), (LibraryItemList { second }));
    EXPECT_FALSE(QFileInfo::exists(first->basePath()));

    // Null entries are filtered out while duplicates are kept, and the exchange of the list is
    // told by one reset, not by insertions and removals.
    library->setItems({ second, nullptr, second });
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(library->items(), (LibraryItemList { second, second }));
    // Index 7 is out of range and ignored, and the repeated 1 counts once. Removal by index takes
    // just that entry; the same item at index 0 stays in the list.
    library->removeItemsAtIndexes({ 7, 1, 1 });
    EXPECT_EQ(removedIndexes.last(), (QList<int> { 1 }));
    EXPECT_EQ(library->items(), (LibraryItemList { second }));
}

// newItem() creates the folder before there is a picture or a list entry. A capture that is given
// up has to be discarded, or its folder would stay behind.
TEST_F(LibraryTest, DiscardingAnItemThatWasNeverAddedDeletesItsFolder)
{
    const auto library = startWithoutTips();
    const auto item = library->newItem();
    ASSERT_TRUE(QFileInfo(item->basePath()).isDir());
    library->discardItem(item);
    EXPECT_FALSE(QFileInfo::exists(item->basePath()));
    EXPECT_TRUE(library->items().isEmpty());
}

TEST_F(LibraryTest, ARemovedItemTakesNoMoreThumbnailWrites)
{
    // A background thumbnail job may finish after the item's folder was
    // deleted; its write must not bring the folder's contents back.
    const auto library = startWithoutTips();
    const auto item = library->newItem();
    library->addItem(item);
    const QByteArray png = test::pngBytes(4, 2, qRgb(1, 2, 3));
    // This write has to succeed first, so that the refusal further down can only be due to the
    // removal and not to the data.
    ASSERT_TRUE(item->writeThumbnailData(png));
    EXPECT_EQ(fileContents(item->thumbnailPath()), png);

    library->removeItem(item);
    EXPECT_FALSE(QFileInfo::exists(item->basePath()));
    // The folder is put back by hand, because a missing folder would make the write fail anyway.
    // With it in place, the refusal has to rest on the removal itself.
    QDir().mkpath(item->basePath());
    EXPECT_FALSE(item->writeThumbnailData(png));
    EXPECT_FALSE(QFileInfo::exists(item->thumbnailPath()));
}

TEST_F(LibraryTest, ExpiryRemovesItemsOfTheGivenAgeWithTheirFolders)
{
    const auto library = startWithoutTips();
    // One hour short of seven days, so it stays. The next capture is exactly seven days old and
    // goes, which means that the limit itself already counts as expired.
    const auto young = capture(*library, now.addSecs(-(6 * 86400 + 23 * 3600)));
    const auto sevenDays = capture(*library, now.addSecs(-7 * 86400));
    const auto older = capture(*library, now.addDays(-30));
    const auto future = capture(*library, now.addDays(2));
    const QString undated = makeItemFolder("undated", QVariantMap {});
    // The folder was made after the list had been read, so its item is built by hand. Without a
    // valid date it has no age, and a limit in days never removes it.
    library->addItem(std::make_shared<LibraryItem>(undated, QDateTime()));

    // Zero turns expiry off, and the second argument makes no difference to that, even though one
    // item is 30 days old.
    library->removeExpiredItems(0, true);
    EXPECT_EQ(library->items().size(), 5);

    library->removeExpiredItems(7, false);
    // The capture dated two days ahead has a negative age and is kept.
    EXPECT_EQ(basePaths(library->items()), (QStringList { young->basePath(), future->basePath(), undated }));
    EXPECT_FALSE(QFileInfo::exists(sevenDays->basePath()));
    EXPECT_FALSE(QFileInfo::exists(older->basePath()));
    EXPECT_TRUE(QFileInfo::exists(young->screenshotPath()));

    // An hour later the young one is seven days old, too.
    now = now.addSecs(3600);
    library->removeExpiredItems(7, false);
    EXPECT_EQ(basePaths(library->items()), (QStringList { future->basePath(), undated }));
}

// The value -1 means removal at quit: it acts only when the second argument is true, and then
// takes items of whatever age, the undated one included. Other negative values such as -2 do
// nothing even then.
TEST_F(LibraryTest, ExpiryAtQuitRemovesEverythingOnlyWhenTerminating)
{
    const auto library = startWithoutTips();
    const auto first = capture(*library, now);
    const auto second = capture(*library, now.addDays(-400));
    const QString undated = makeItemFolder("undated", QVariantMap {});
    library->addItem(std::make_shared<LibraryItem>(undated, QDateTime()));

    library->removeExpiredItems(-1, false);
    library->removeExpiredItems(-2, true);
    EXPECT_EQ(library->items().size(), 3);

    library->removeExpiredItems(-1, true);
    EXPECT_TRUE(library->items().isEmpty());
    EXPECT_TRUE(test::entriesOf(libraryFolder).isEmpty());
}

// An import has two phases. importedItemAtPath() returns an item that is already listed and shows
// the decoded source, while the file is copied in the background; finishPendingCopies() waits for
// the copy. Checks of the stored file must come after that call.
TEST_F(LibraryTest, ImportKeepsTheImageFileUnchanged)
{
    const auto library = startWithoutTips();
    const QString source = root + "/picture.png";
    const QByteArray png = test::pngBytes(64, 48, qRgb(10, 200, 30));
    ASSERT_TRUE(writeFile(source, png));

    const auto item = library->importedItemAtPath(source);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(library->items(), LibraryItemList { item });
    // The item shows its image while the copy is still being written.
    EXPECT_TRUE(item->isValid());
    // Kept in order to compare pointers later: after the copy the item has to return this same
    // Screenshot object.
    const auto shownAtOnce = item->screenshot();
    ASSERT_NE(shownAtOnce, nullptr);
    EXPECT_EQ(shownAtOnce->width(), 64u);

    library->finishPendingCopies();
    EXPECT_FALSE(item->isBeingImported());
    // The stored file equals the source byte for byte, so it is a copy and not the decoded picture
    // encoded anew.
    EXPECT_EQ(fileContents(item->screenshotPath()), png);
    // The stored file is not decoded again.
    const quint64 decodes = Screenshot::decodeCount();
    EXPECT_EQ(item->screenshot(), shownAtOnce);
    EXPECT_EQ(Screenshot::decodeCount(), decodes);
    EXPECT_EQ(item->date(), now);
    EXPECT_EQ(item->titleOrDateString(), QString::fromUtf8("2:05\u202FPM"));
    const auto screenshot = item->screenshot();
    ASSERT_NE(screenshot, nullptr);
    EXPECT_EQ(screenshot->width(), 64u);
    EXPECT_EQ(screenshot->height(), 48u);
    EXPECT_EQ(QColor(screenshot->image().pixel(5, 5)), QColor(10, 200, 30));

    restartDefaults();
    // The new library knows nothing of the import, so finding the item shows that its folder alone
    // is enough to bring it back.
    const auto restarted = start();
    EXPECT_EQ(basePaths(restarted->items()), QStringList { item->basePath() });
}

// A copy that cannot be written (here: the process may write no file that
// large) takes its item away again, folder and all, and says which file it was.
TEST_F(LibraryTest, ImportWhoseCopyCannotBeStoredRemovesTheItemAndSaysSo)
{
    const auto library = startWithoutTips();
    const QString source = root + "/picture.png";
    const QByteArray png = test::pngBytes(300, 200, qRgb(90, 20, 200));
    ASSERT_TRUE(writeFile(source, png));
    QStringList failed;
    QObject::connect(library.get(), &Library::importFailed, [&](const QString& path) { failed << path; });
    QList<int> removed;
    QObject::connect(library.get(), &Library::itemsRemoved, [&](const QList<int>& indexes, const LibraryItemList&) { removed << indexes; });

    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // A write beyond the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with an ordinary error that the library can handle.
    const auto previousSignal = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // A quarter of the picture's size lets the copy begin but never finish. Only the soft limit is
    // lowered, because a process without privileges could not raise its hard limit again.
    small.rlim_cur = rlim_t(png.size() / 4);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto item = library->importedItemAtPath(source);
    // The wait belongs inside the limited stretch. If the limit were lifted first, the background
    // copy might still succeed.
    library->finishPendingCopies();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previousSignal);

    // The checks wait until limit and signal handling are restored, since a failing ASSERT leaves
    // the function at once and would pass both on to later tests. The item is not null: the source
    // decoded well, and the failure came only with the copy.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(failed, QStringList { source });
    // The item did enter the list at index 0, so observers that saw it arrive have to be told that
    // it left.
    EXPECT_EQ(removed, QList<int> { 0 });
    EXPECT_TRUE(library->items().isEmpty());
    // The caller may still hold the item after the failure. It therefore has to turn invalid and
    // give up the picture it showed from memory.
    EXPECT_FALSE(item->isValid());
    EXPECT_EQ(item->screenshot(), nullptr);
    EXPECT_TRUE(test::entriesOf(libraryFolder).isEmpty());
    EXPECT_EQ(fileContents(source), png);
}

TEST_F(LibraryTest, ImportTakesImagesLargerThanQtsDefaultLimit)
{
    // 8200 × 8200 pixels decode to about 269 MB, beyond the 256 MB that Qt
    // allows by default; captures of several large screens get there.
    const auto library = startWithoutTips();
    // At four bytes a pixel this is 268,960,000 bytes, and 256 × 1,048,576 is 268,435,456, so the
    // picture lies just above the limit. Filling it with one color keeps the PNG file small.
    QImage large(8200, 8200, QImage::Format_RGB32);
    large.fill(qRgb(40, 80, 120));
    const QString source = root + "/large.png";
    ASSERT_TRUE(large.save(source, "png"));
    // Frees the pixels before the import decodes its own, so that the two large pictures are not
    // in memory together.
    large = QImage();

    const auto item = library->importedItemAtPath(source);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(library->items(), LibraryItemList { item });
}

// Each refusal has to come before anything is made: the answer is null, the list stays empty and
// no folder is left in the library.
TEST_F(LibraryTest, ImportOfWhatIsNotAnImageMakesNothing)
{
    const auto library = startWithoutTips();
    ASSERT_TRUE(writeFile(root + "/notes.txt", "not an image"));
    QByteArray truncated = test::pngBytes(64, 48, qRgb(1, 2, 3));
    // The opening half is intact, signature included, so a look at the first bytes would accept
    // this file. It is refused only when the picture is really decoded.
    truncated.truncate(truncated.size() / 2);
    ASSERT_TRUE(writeFile(root + "/truncated.png", truncated));
    ASSERT_TRUE(writeFile(root + "/empty.png", ""));

    // Besides the bad files, the list has a path with nothing there, a folder, and a null path.
    for (const QString& path : { root + "/notes.txt", root + "/truncated.png", root + "/empty.png", root + "/missing.png", root, QString() }) {
        EXPECT_EQ(library->importedItemAtPath(path), nullptr) << path.toStdString();
    }
    EXPECT_TRUE(library->items().isEmpty());
    EXPECT_TRUE(test::entriesOf(libraryFolder).isEmpty());
}

// Opening a FIFO for reading waits until somebody writes to it, and the two devices never come to
// an end. The kind of file has to be known before the first read; without that check this test
// would hang, not just fail.
TEST_F(LibraryTest, ImportOfDevicesFifosAndSocketsNeitherBlocksNorReadsOnAndMakesNothing)
{
    const auto library = startWithoutTips();
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/fifo").constData(), 0600), 0);
    // The name ends in .png and the entry is a link, so neither the suffix nor the link itself may
    // decide.
    ASSERT_TRUE(QFile::link(root + "/fifo", root + "/link to fifo.png"));
    for (const QString& path : { QString("/dev/zero"), QString("/dev/urandom"), root + "/fifo", root + "/link to fifo.png" }) {
        EXPECT_EQ(library->importedItemAtPath(path), nullptr) << path.toStdString();
    }
    EXPECT_TRUE(library->items().isEmpty());
    EXPECT_TRUE(test::entriesOf(libraryFolder).isEmpty());

    // A link to a real image is the image, as the user meant it.
    ASSERT_TRUE(writeFile(root + "/image.png", test::pngBytes(4, 4, qRgb(1, 2, 3))));
    ASSERT_TRUE(QFile::link(root + "/image.png", root + "/link.png"));
    // The check therefore applies to what the link leads to. Refusing links altogether would fail
    // here.
    EXPECT_NE(library->importedItemAtPath(root + "/link.png"), nullptr);
}

// Replaces parts of item folders by links and FIFOs, one kind to a folder, with link targets in a
// folder outside that has to stay as it was. An unusable info.plist or thumbnail leaves the item
// in the list, while a screenshot that is not a regular file keeps the folder out.
TEST_F(LibraryTest, ItemPartsThatAreLinksOrSpecialFilesAreNeitherFollowedNorWaitedFor)
{
    const QString outside = root + "/outside";
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(writeFile(outside + "/precious.png", "keep me"));
    ASSERT_TRUE(writeFile(outside + "/screenshot.tiff", test::pngBytes(4, 4, qRgb(9, 9, 9))));
    const auto fifo = [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; };

    defaults->setBool(didAddTipsKey, true);
    const QString linkedParts = makeItemFolder("2015-03-01 at 10.00.00", QVariant());
    ASSERT_TRUE(QFile::link(outside + "/precious.png", linkedParts + "/thumbnail.png"));
    ASSERT_TRUE(QFile::link(outside + "/precious.png", linkedParts + "/info.plist"));
    const QString dangling = makeItemFolder("2015-03-02 at 10.00.00", QVariant());
    // The targets do not exist. A write that followed such a link would create them, and the
    // listing of the outside folder at the end would show it.
    ASSERT_TRUE(QFile::link(outside + "/created", dangling + "/thumbnail.png"));
    ASSERT_TRUE(QFile::link(outside + "/created too", dangling + "/info.plist"));
    const QString fifos = makeItemFolder("2015-03-03 at 10.00.00", QVariant());
    ASSERT_TRUE(fifo(fifos + "/info.plist"));
    ASSERT_TRUE(fifo(fifos + "/thumbnail.png"));
    const QString fifoScreenshot = makeItemFolder("2015-03-04 at 10.00.00", QVariant(), false);
    ASSERT_TRUE(fifo(fifoScreenshot + "/screenshot.tiff"));
    const QString linkedScreenshot = makeItemFolder("2015-03-05 at 10.00.00", QVariant(), false);
    ASSERT_TRUE(QFile::link(outside + "/screenshot.tiff", linkedScreenshot + "/screenshot.tiff"));
    // The folder behind this link does contain a proper screenshot.tiff, so nothing but the link
    // itself can keep it off the list.
    ASSERT_TRUE(QFile::link(outside, libraryFolder + "/2015-03-06 at 10.00.00"));

    const auto library = start();
    EXPECT_EQ(basePaths(library->items()), (QStringList { linkedParts, dangling, fifos }));
    for (const auto& item : library->items()) {
        // A link or a FIFO in place of info.plist counts as no info at all. Reading the FIFO would
        // block the test here.
        EXPECT_FALSE(item->canvasDictionary().has_value());
        EXPECT_NE(item->screenshot(), nullptr);
        // The write has to replace the entry in the folder. Opening the existing name would write
        // through the link or wait for a reader of the FIFO.
        EXPECT_TRUE(item->writeThumbnailData("thumbnail")) << item->basePath().toStdString();
        item->setCanvasDictionary(QVariantMap { { "rects", QVariantList {} } });
        EXPECT_EQ(fileContents(item->thumbnailPath()), "thumbnail");
        // Reading the values back would also work through a link, so the kind of the entry is
        // checked separately.
        EXPECT_TRUE(RegularFile::isRegularFileEntry(item->infoPath()));
        EXPECT_EQ(PropertyList::read(item->infoPath()).toMap().value("canvas"), QVariant(QVariantMap { { "rects", QVariantList {} } }));
    }
    EXPECT_EQ(fileContents(outside + "/precious.png"), "keep me");
    EXPECT_EQ(test::entriesOf(outside), (QStringList { "precious.png", "screenshot.tiff" }));

    // A folder that is a link is no item, and nothing reaches the folder it
    // leads to.
    const LibraryItem linkedFolder(libraryFolder + "/2015-03-06 at 10.00.00", QDateTime());
    EXPECT_FALSE(linkedFolder.isValid());
    EXPECT_FALSE(linkedFolder.writeThumbnailData("thumbnail"));
    EXPECT_EQ(test::entriesOf(outside), (QStringList { "precious.png", "screenshot.tiff" }));
}

// cleanupLibrary() takes the number of days from the shared Preferences and passes on whether the
// program is ending; the rules are those of removeExpiredItems().
TEST_F(LibraryTest, CleanupReadsTheExpirySetting)
{
    const auto library = startWithoutTips();
    capture(*library, now.addDays(-3));
    capture(*library, now);
    Preferences* preferences = Preferences::sharedInstance();
    // Preferences is one object for the whole process, so the value is put back at the end for the
    // tests that follow.
    const qint64 saved = preferences->screenshotExpiration();

    // The older capture is exactly three days old and goes. After that, -1 spares the remaining
    // one in an ordinary cleanup and takes it in the one at quit.
    preferences->setScreenshotExpiration(3);
    library->cleanupLibrary(false);
    EXPECT_EQ(library->items().size(), 1);
    preferences->setScreenshotExpiration(-1);
    library->cleanupLibrary(false);
    EXPECT_EQ(library->items().size(), 1);
    library->cleanupLibrary(true);
    EXPECT_TRUE(library->items().isEmpty());

    preferences->setScreenshotExpiration(saved);
}

// sharedInstance() takes no arguments, so the fixture's folder and defaults play no part here; the
// library works in the folder that LibraryItem names.
TEST_F(LibraryTest, TheSharedLibraryLivesInTheApplicationSupportFolder)
{
    Library& shared = Library::sharedInstance();
    EXPECT_EQ(&shared, &Library::sharedInstance());
    EXPECT_EQ(shared.folderPath(), LibraryItem::libraryFolderPath());
    // ASSERT stops the test here, because the next lines read the first item and an empty list has
    // none.
    ASSERT_FALSE(shared.items().isEmpty());
    EXPECT_EQ(shared.items().first()->title(), "Tips");
    EXPECT_TRUE(shared.items().first()->basePath().startsWith(LibraryItem::libraryFolderPath() + "/"));
}

// Places files next to the library folder that have to survive every removal, and lists them
// beforehand. A removal that follows a link or a path with ".." changes that listing.
class LibraryDeletionTest : public LibraryTest {
protected:
    void SetUp() override
    {
        // The base class has to go first, since it sets root, from which the paths below are
        // built.
        LibraryTest::SetUp();
        outside = root + "/outside";
        ASSERT_TRUE(QDir().mkpath(outside + "/folder"));
        ASSERT_TRUE(writeFile(outside + "/screenshot.tiff", test::pngBytes(4, 4, qRgb(9, 9, 9))));
        ASSERT_TRUE(writeFile(outside + "/precious.txt", "keep me"));
        ASSERT_TRUE(writeFile(outside + "/folder/also precious.txt", "keep me too"));
        // Taken last, when all the files exist, because the tests use it as the reference.
        outsideEntries = everythingUnder(outside);
    }

    // Unlike entriesOf(), this goes down into subfolders. Links are listed but not entered, as the
    // iterator is not told to follow them, and the result is sorted because the iterator promises
    // no order.
    static QStringList everythingUnder(const QString& folder)
    {
        QStringList paths;
        QDirIterator iterator(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (iterator.hasNext())
            paths.append(iterator.next());
        paths.sort();
        return paths;
    }

    QString outside;
    QStringList outsideEntries;
};

TEST_F(LibraryDeletionTest, ASymbolicallyLinkedItemFolderLosesOnlyTheLink)
{
    defaults->setBool(didAddTipsKey, true);
    ASSERT_TRUE(QDir().mkpath(libraryFolder));
    ASSERT_TRUE(QFile::link(outside, libraryFolder + "/linked item"));
    const auto library = start();
    // A linked folder is no item, so nothing is written into it; it stays.
    EXPECT_TRUE(library->items().isEmpty());
    // isSymLink() looks at the entry itself. exists() would follow the link and answer for its
    // target.
    EXPECT_TRUE(QFileInfo(libraryFolder + "/linked item").isSymLink());

    // Should one be removed all the same, only the link goes.
    const auto item = std::make_shared<LibraryItem>(libraryFolder + "/linked item", QDateTime());
    // addItem() accepts the linked folder although a start does not list it, so the removal does
    // meet a link.
    library->addItem(item);
    library->removeItem(item);
    EXPECT_FALSE(QFileInfo(libraryFolder + "/linked item").isSymLink());
    EXPECT_TRUE(test::entriesOf(libraryFolder).isEmpty());
    EXPECT_EQ(everythingUnder(outside), outsideEntries);
}

TEST_F(LibraryDeletionTest, LinksInsideAnItemFolderAreRemovedNotFollowed)
{
    const auto library = startWithoutTips();
    const auto item = capture(*library, now);
    ASSERT_TRUE(QFile::link(outside, item->basePath() + "/to folder"));
    ASSERT_TRUE(QFile::link(outside + "/precious.txt", item->basePath() + "/to file"));
    // exists() is false for a link that leads nowhere. A removal that relied on it would pass over
    // the entry and then fail to delete the folder around it.
    ASSERT_TRUE(QFile::link(root + "/nowhere", item->basePath() + "/dangling"));
    ASSERT_TRUE(QDir().mkpath(item->basePath() + "/nested/deeper"));
    // Two levels down, so that the rule about links has to hold throughout the tree and not only
    // at the top.
    ASSERT_TRUE(QFile::link(outside + "/folder", item->basePath() + "/nested/deeper/to folder"));
    // A listing without the hidden entries misses this file, and a folder that still contains it
    // cannot be removed.
    ASSERT_TRUE(writeFile(item->basePath() + "/nested/deeper/.hidden", "x"));

    library->removeItem(item);
    EXPECT_FALSE(QFileInfo::exists(item->basePath()));
    // A dangling link at this path would also pass the check above, so it is ruled out separately.
    EXPECT_FALSE(QFileInfo(item->basePath()).isSymLink());
    EXPECT_EQ(everythingUnder(outside), outsideEntries);
    EXPECT_EQ(fileContents(outside + "/precious.txt"), "keep me");
}

TEST_F(LibraryDeletionTest, ItemsOutsideTheLibraryFolderAreNeverDeleted)
{
    const auto library = startWithoutTips();
    // This folder has to exist for the system to resolve the path that leads through it and back.
    // It also serves as a marker for the last check.
    ASSERT_TRUE(QDir().mkpath(libraryFolder + "/inner"));
    // This path and the next begin with the library folder's path, so comparing the beginning of
    // the text would accept them. Resolved, both are the outside folder: inner/../.. goes up from
    // Screenshots/inner to root.
    const QString sneaky = libraryFolder + "/../outside";
    const QString nested = libraryFolder + "/inner/../../outside";
    // The library folder itself and its parent are no item folders either, and deleting one of
    // them would take every item along.
    for (const QString& basePath : { outside, sneaky, nested, libraryFolder, libraryFolder + "/.", root }) {
        const auto item = std::make_shared<LibraryItem>(basePath, QDateTime());
        library->addItem(item);
        library->removeItem(item);
        // The entry leaves the list even though its folder is left alone.
        EXPECT_TRUE(library->items().isEmpty()) << basePath.toStdString();
        EXPECT_EQ(everythingUnder(outside), outsideEntries) << basePath.toStdString();
    }
    // The outside listing cannot show whether the library folder itself was emptied; this marker
    // can.
    EXPECT_TRUE(QFileInfo(libraryFolder + "/inner").isDir());
}

} // namespace
} // namespace tarvel
