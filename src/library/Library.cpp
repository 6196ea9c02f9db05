/*
 * Keeps an ordered list of items in step with their folders on disk and signals changes to the
 * list. Construction adds a tips item if none was recorded, reads the folders in parallel and
 * installs the sorted result. An import enters the list at once while a thread copies its file;
 * _finishCopy then either settles the item or discards it. List changes pass through setItems,
 * insertItems and removeItemsAtIndexes, which also emit the signals.
 */
#include "Library.h"

#include "ItemFolderDeleter.h"
#include "LibraryItem.h"
#include "analysis/Screenshot.h"
#include "platform/AtomicFile.h"
#include "platform/DateFormatting.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/RegularFile.h"
#include "platform/WorkerPool.h"
#include "platform/UserDefaults.h"
#include "settings/Preferences.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <future>
#include <mutex>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// Qt resources of a static library must be registered by name from the
// global namespace before their first use.
static void initializeLibraryResources()
{
    static const bool initialized = [] {
        Q_INIT_RESOURCE(library);
        return true;
    }();
    (void)initialized;
}

namespace tarvel {
namespace {

const QString didAddTipsKey = QStringLiteral("did-add-tips");
const QString tipsResourcePath = QStringLiteral(":/library/Tips.png");

// Name order with digit runs compared by value, so that a folder "… 10"
// follows "… 9" and the date-named folders come in the order of their dates.
// Start-up sorts every folder name of the library, so the common ASCII
// characters are told apart without QChar's tables.
bool isDigit(QChar character)
{
    const char16_t code = character.unicode();
    return code < 0x80 ? code >= u'0' && code <= u'9' : character.isDigit();
}

// Meaningful only for characters that isDigit accepts; the ASCII branch does not check.
int digitValue(QChar character)
{
    const char16_t code = character.unicode();
    return code < 0x80 ? int(code - u'0') : character.digitValue();
}

// Walks both names together, comparing two digit runs as numbers and other characters by their
// code. Used as the ordering for std::sort, so it must stay strict: equal names give false both
// ways.
bool naturalLess(const QString& left, const QString& right)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < left.size() && j < right.size()) {
        if (isDigit(left[i]) && isDigit(right[j])) {
            qsizetype leftEnd = i;
            qsizetype rightEnd = j;
            while (leftEnd < left.size() && isDigit(left[leftEnd]))
                ++leftEnd;
            while (rightEnd < right.size() && isDigit(right[rightEnd]))
                ++rightEnd;
            // Skips leading zeros but stops at the last digit, so that "000" still counts as the
            // number 0.
            while (i < leftEnd - 1 && digitValue(left[i]) == 0)
                ++i;
            while (j < rightEnd - 1 && digitValue(right[j]) == 0)
                ++j;
            // Without leading zeros the longer run is the larger number, as 10 is against 9.
            // Comparing digits instead of converting them means that no run is too long.
            if (leftEnd - i != rightEnd - j)
                return leftEnd - i < rightEnd - j;
            // Both runs now have the same length, so the first differing digit decides.
            for (; i < leftEnd; ++i, ++j) {
                if (digitValue(left[i]) != digitValue(right[j]))
                    return digitValue(left[i]) < digitValue(right[j]);
            }
            continue;
        }
        if (left[i] != right[j])
            return left[i] < right[j];
        ++i;
        ++j;
    }
    // At least one name is used up here, and the one with nothing left comes first.
    if (left.size() - i != right.size() - j)
        return left.size() - i < right.size() - j;
    // Names equal by value, such as "a 01" and "a 1", fall back to plain string order, so only
    // identical names tie.
    return left < right;
}

// Compares pointers, not contents, and returns every position in ascending order, so an item
// listed twice is removed completely.
QList<int> indexesOf(const LibraryItemList& items, const std::shared_ptr<LibraryItem>& item)
{
    QList<int> indexes;
    for (int index = 0; index < items.size(); ++index) {
        if (items[index] == item)
            indexes.append(index);
    }
    return indexes;
}

} // namespace

Library& Library::sharedInstance()
{
    // The first call constructs the library, and so reads the whole folder on the calling thread.
    static Library library(LibraryItem::libraryFolderPath(), UserDefaults::standardUserDefaults());
    return library;
}

Library::Library(const QString& folderPath, UserDefaults& userDefaults, Clock clock, QObject* parent)
    : QObject(parent)
    , m_folderPath(folderPath)
    , m_userDefaults(userDefaults)
    , m_clock(std::move(clock))
{
    _populateItems();
}

Library::~Library()
{
    // Waits for running copies, so that each import is settled or discarded while the members
    // still exist.
    finishPendingCopies();
}

void Library::setItems(const LibraryItemList& items)
{
    m_items.clear();
    // Null entries are dropped here and refused by insertItems, because other methods dereference
    // the list's items without a check.
    for (const auto& item : items) {
        if (item)
            m_items.append(item);
    }
    emit itemsReset();
}

void Library::insertItems(const LibraryItemList& items, const QList<int>& indexes)
{
    if (items.isEmpty() || items.size() != indexes.size())
        return;
    // The indexes are positions in the finished list, strictly ascending. The upper limit grows
    // with each insertion: a list of 3 accepts 3 and 4 together. All pairs are checked before the
    // first insertion, so a bad request changes nothing.
    for (qsizetype position = 0; position < indexes.size(); ++position) {
        const int index = indexes[position];
        const bool ascending = position == 0 || index > indexes[position - 1];
        if (!items[position] || !ascending || index < 0 || index > m_items.size() + position)
            return;
    }
    for (qsizetype position = 0; position < indexes.size(); ++position)
        m_items.insert(indexes[position], items[position]);
    emit itemsInserted(indexes);
}

void Library::removeItemsAtIndexes(const QList<int>& indexes)
{
    // Out-of-range indexes are ignored and repeated ones merged; if none remain, no signal is
    // sent.
    QList<int> sorted;
    for (int index : indexes) {
        if (index >= 0 && index < m_items.size())
            sorted.append(index);
    }
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.isEmpty())
        return;
    LibraryItemList removed;
    for (int index : sorted)
        removed.append(m_items[index]);
    // Goes from the back, so that a removal does not shift the positions still to be removed.
    for (auto index = sorted.crbegin(); index != sorted.crend(); ++index)
        m_items.removeAt(*index);
    // The indexes are those from before the removal, in the same order as the removed items.
    emit itemsRemoved(sorted, removed);
}

void Library::addItem(const std::shared_ptr<LibraryItem>& item)
{
    if (!item)
        return;
    // Done before the insertion, so that receivers of itemsInserted find the item's date text
    // ready to be made.
    _calculateFriendlyNamesForItems({ item });
    insertItems({ item }, { static_cast<int>(m_items.size()) });
}

void Library::removeItem(const std::shared_ptr<LibraryItem>& item)
{
    if (!item)
        return;
    removeItemsAtIndexes(indexesOf(m_items, item));
    // discardItem searches the list once more, finds no index there and so sends no second signal.
    discardItem(item);
}

// Also works for an item that is not in the list: its folder is deleted and the list stays as it
// is.
void Library::discardItem(const std::shared_ptr<LibraryItem>& item)
{
    if (!item)
        return;
    if (!item->basePath().isEmpty()) {
        item->markDiscarded();
        ItemFolderDeleter::deleteItemFolder(item->basePath(), m_folderPath);
    }
    removeItemsAtIndexes(indexesOf(m_items, item));
}

std::shared_ptr<LibraryItem> Library::newItem() const
{
    return LibraryItem::libraryItemInFolder(m_folderPath, _now());
}

// An import whose file is still being written. The decoded screenshot is held so that it can be
// remembered under the stored path afterwards, and stored carries the thread's result, which can
// be fetched only once.
struct Library::PendingCopy {
    std::shared_ptr<LibraryItem> item;
    std::shared_ptr<const Screenshot> screenshot;
    QString sourcePath;
    std::future<bool> stored;
};

std::shared_ptr<LibraryItem> Library::importedItemAtPath(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    // Only regular files are read: a FIFO would block and a device would
    // never end. The copy is made from the same opened file, so what is
    // stored is what was checked.
    QFile source;
    if (!RegularFile::open(source, path, Screenshot::maximumFileSize))
        return nullptr;
    // The image that will be shown must decode, not merely the first.
    std::shared_ptr<const Screenshot> screenshot = Screenshot::screenshotWithOpenedFile(source);
    if (!screenshot)
        return nullptr;
    // The thread needs a descriptor of its own, since source closes its one when this function
    // returns. From here on it must be closed by hand: by the early return below or by the thread.
    const int sourceDescriptor = ::fcntl(source.handle(), F_DUPFD_CLOEXEC, 0);
    if (sourceDescriptor < 0)
        return nullptr;

    auto item = newItem();
    if (item->basePath().isEmpty()) {
        ::close(sourceDescriptor);
        return nullptr;
    }
    // The item holds the decoded image itself until _finishCopy takes it away, because the file at
    // screenshotPath may not exist yet.
    item->setImportedScreenshot(screenshot);

    const quint64 identifier = ++m_nextCopyIdentifier;
    auto copy = std::make_unique<PendingCopy>();
    copy->item = item;
    copy->screenshot = screenshot;
    copy->sourcePath = path;
    // Becomes null when the library is destroyed, so a notice arriving later does nothing.
    QPointer<Library> library(this);
    copy->stored = std::async(std::launch::async, [sourceDescriptor, destination = item->screenshotPath(), library, identifier] {
        const bool stored = copyFileAtomically(sourceDescriptor, destination);
        ::close(sourceDescriptor);
        runOnMainThread([library, identifier] {
            if (library)
                library->_finishCopy(identifier);
        });
        return stored;
    });
    // The thread may already be done, but its _finishCopy runs on the main thread; with this
    // function called there too, the entry is in place first.
    m_pendingCopies.emplace(identifier, std::move(copy));
    addItem(item);
    return item;
}

void Library::finishPendingCopies()
{
    // _finishCopy erases its entry before anything else, so every round shortens the map and the
    // loop ends.
    while (!m_pendingCopies.empty())
        _finishCopy(m_pendingCopies.begin()->first);
}

void Library::_finishCopy(quint64 identifier)
{
    // A copy already settled by finishPendingCopies still sends its notice, which then finds no
    // entry.
    const auto found = m_pendingCopies.find(identifier);
    if (found == m_pendingCopies.end())
        return;
    // Taken out of the map before any signal is sent, so that a receiver calling
    // finishPendingCopies does not meet this copy again.
    const std::unique_ptr<PendingCopy> copy = std::move(found->second);
    m_pendingCopies.erase(found);
    // Blocks until the thread has finished. When called from the thread's own notice, little is
    // left to wait for.
    const bool stored = copy->stored.get();
    copy->item->setImportedScreenshot(nullptr);
    if (stored) {
        // The decoded image stands for the stored file, which need not be
        // read again.
        Screenshot::rememberScreenshot(copy->item->screenshotPath(), copy->screenshot);
        return;
    }
    // An item whose image could not be stored would only be an empty
    // folder, so it goes again.
    logMessage(QStringLiteral("Library"),
        QStringLiteral("could not store a copy of %1 in %2").arg(copy->sourcePath, copy->item->basePath()));
    discardItem(copy->item);
    emit importFailed(copy->sourcePath);
}

void Library::cleanupLibrary(bool terminating)
{
    removeExpiredItems(Preferences::sharedInstance()->screenshotExpiration(), terminating);
}

// The expiration is in days. 0 keeps everything, -1 removes all items but only when terminating,
// and other negative values do nothing.
void Library::removeExpiredItems(qint64 expiration, bool terminating)
{
    if (expiration == 0)
        return;
    // A copy, because removeItem changes m_items while the loops run.
    const LibraryItemList items = m_items;
    if (expiration < 0) {
        if (expiration != -1 || !terminating)
            return;
        for (const auto& item : items)
            removeItem(item);
        return;
    }
    const QDateTime now = _now();
    for (const auto& item : items) {
        const QDateTime date = item->date();
        // An item without a valid date never expires by age.
        if (!date.isValid())
            continue;
        // Counts full periods of 24 hours, not calendar days: an item 47 hours old counts as 1 day
        // and outlives an expiration of 2 until it reaches 48 hours.
        const double seconds = static_cast<double>(date.msecsTo(now)) / 1000.0;
        const double days = std::trunc(seconds / 86400.0);
        if (days >= static_cast<double>(expiration))
            removeItem(item);
    }
}

QString Library::friendlyDateString(const QDateTime& date, const QDateTime& now, const DateFormatting& formatting)
{
    if (!date.isValid())
        return {};
    const DateFormatting::CalendarDay day = formatting.calendarDay(date);
    const DateFormatting::CalendarDay today = formatting.calendarDay(now);
    const QString time = formatting.shortTimeString(date);
    // An item from today shows only its time.
    if (day.year == today.year && day.dayOfYear == today.dayOfYear)
        return time;

    QString prefix;
    // Seen from day 100 of the same year, day 99 and days up to 95 get the relative date, while 96
    // to 98 get the weekday. A different year always takes the relative date, even for 31 December
    // seen from 2 January.
    if (day.year != today.year)
        prefix = formatting.relativeDateString(date, now);
    else if (day.dayOfYear == today.dayOfYear - 1 || day.dayOfYear <= today.dayOfYear - 5)
        prefix = formatting.relativeDateString(date, now);
    else
        prefix = formatting.weekdayString(date);
    if (prefix.isEmpty())
        return time;
    return QStringLiteral("%1, %2").arg(prefix, time);
}

void Library::_populateItems()
{
    // Comes before the listing, so that the new folder is found by it like any other.
    if (!m_userDefaults.boolForKey(didAddTipsKey))
        _addTipsItem();

    QStringList names;
    if (!m_folderPath.isEmpty() && QFileInfo(m_folderPath).exists()) {
        std::error_code error;
        std::filesystem::directory_iterator entry(QFile::encodeName(m_folderPath).toStdString(), error);
        for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error))
            names.append(QFile::decodeName(entry->path().filename().c_str()));
        // A listing that breaks off midway is dropped whole, not shown in part.
        if (error) {
            logMessage(QStringLiteral("Library"),
                QStringLiteral("_populateItems error: %1").arg(QString::fromStdString(error.message())));
            names.clear();
        }
    }
    std::sort(names.begin(), names.end(), naturalLess);

    // Reading the folders is most of the start-up time of a large library;
    // they are read on every core, the items made here on the main thread.
    std::vector<LibraryItem::StoredInfo> infos(std::size_t(names.size()));
    // Each range writes only its own elements of infos, whose size is already fixed, so the
    // threads need no lock among themselves.
    WorkerPool::shared().parallelFor(infos.size(), 32, [&](std::size_t begin, std::size_t end) {
        for (std::size_t index = begin; index < end; ++index)
            infos[index] = LibraryItem::readStoredInfo(_itemPath(names[qsizetype(index)]));
    });
    LibraryItemList kept;
    for (qsizetype index = 0; index < names.size(); ++index) {
        if (infos[std::size_t(index)].isValid)
            kept.append(std::make_shared<LibraryItem>(_itemPath(names[index]), infos[std::size_t(index)]));
    }
    setItems(kept);
    _calculateFriendlyNamesForItems(m_items);
}

void Library::_calculateFriendlyNamesForItems(const LibraryItemList& items) const
{
    // The texts are made when a cell first shows them: a strip shows about
    // ten of a library's thousands. All are made as seen from now.
    struct DateTexts {
        // One formatting object serves the whole batch, so its use is serialised whichever thread
        // asks for a text.
        std::mutex mutex;
        DateFormatting formatting;
        QDateTime now;
    };
    auto texts = std::make_shared<DateTexts>();
    texts->now = _now();
    for (const auto& item : items) {
        // Each maker shares ownership of texts, which therefore lives until the last item of the
        // batch lets go of its maker.
        item->setDateStringMaker([texts](const QDateTime& date) {
            std::lock_guard lock(texts->mutex);
            return friendlyDateString(date, texts->now, texts->formatting);
        });
    }
}

QString Library::_itemPath(const QString& name) const
{
    return m_folderPath + QLatin1Char('/') + name;
}

void Library::_addTipsItem()
{
    initializeLibraryResources();
    QFile resource(tipsResourcePath);
    // A resource that cannot be opened gives an empty array, which is handled below like a failed
    // write.
    const QByteArray image = resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();

    auto item = newItem();
    if (item->basePath().isEmpty())
        return;
    item->setTitle(tr("Tips"));
    // The picture is a PNG file; it is stored unchanged under the capture's
    // name, and readers tell the format from the contents.
    if (image.isEmpty() || !writeFileAtomically(item->screenshotPath(), image)) {
        // Takes the new folder away again, so that no item without a picture is left behind.
        ItemFolderDeleter::deleteItemFolder(item->basePath(), m_folderPath);
        return;
    }
    // Set only once the picture is stored, so a failed attempt is repeated the next time a library
    // is constructed.
    m_userDefaults.setBool(didAddTipsKey, true);
    m_userDefaults.synchronize();
}

QDateTime Library::_now() const
{
    // A clock given to the constructor replaces the system time for new items, expiry and date
    // texts alike.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

} // namespace tarvel
