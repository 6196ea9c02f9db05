#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace tarvel {

class DateFormatting;
class LibraryItem;
class UserDefaults;

using LibraryItemList = QList<std::shared_ptr<LibraryItem>>;

// The stored captures: the item folders found in the library folder at
// start, in name order (which is the order of their dates), followed by the
// items added since. Used on the main thread.
//
// Observers follow the list through itemsInserted, itemsRemoved and
// itemsReset, sent after each change.
class Library final : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // The library over LibraryItem::libraryFolderPath() and the user's
    // defaults, made and populated on first use; it lives until the process
    // ends.
    static Library& sharedInstance();

    // A library over the given folder and defaults, populated at once.
    // Making a second one over the same folder and defaults is what a
    // restart does. The clock answers "now" for new items, date texts and
    // expiry; by default the current time.
    Library(const QString& folderPath, UserDefaults& userDefaults, Clock clock = {}, QObject* parent = nullptr);
    ~Library() override;

    QString folderPath() const { return m_folderPath; }

    LibraryItemList items() const { return m_items; }
    void setItems(const LibraryItemList& items);
    // Inserts items[i] at indexes[i], in ascending order of the indexes,
    // each one an index of the list as it is after the insertion. Indexes
    // out of order or out of range leave the list unchanged.
    void insertItems(const LibraryItemList& items, const QList<int>& indexes);
    // Removes the items at the indexes; those out of range are ignored.
    void removeItemsAtIndexes(const QList<int>& indexes);

    // Gives the item its date text and appends it. Null is ignored.
    void addItem(const std::shared_ptr<LibraryItem>& item);
    // Removes every occurrence of the item, then deletes its folder.
    void removeItem(const std::shared_ptr<LibraryItem>& item);
    // Deletes the item's folder and everything in it, without following
    // symbolic links and never outside the library folder (errors are
    // ignored), then drops the item from the list if it is there.
    void discardItem(const std::shared_ptr<LibraryItem>& item);

    // A new item in this library's folder, named after the clock's now; not
    // yet in the list.
    std::shared_ptr<LibraryItem> newItem() const;

    // A new item holding an unchanged copy of the image file at path, added
    // to the list; null, with nothing made, when the file cannot be read or
    // is not an image. The image is decoded once, here, and the item shows
    // it at once; the copy is written in the background. A copy that cannot
    // be stored removes the item again and sends importFailed.
    std::shared_ptr<LibraryItem> importedItemAtPath(const QString& path);
    // Waits for the copies under way and stores or removes their items, as
    // their ends would have; before quitting, so that nothing is lost.
    void finishPendingCopies();

    // Removes expired items with the screenshotExpiration setting: 0 keeps
    // everything; -1 removes everything, but only when terminating; N > 0
    // removes every item at least N whole days old. Items without a date
    // never expire.
    void cleanupLibrary(bool terminating);
    void removeExpiredItems(qint64 expiration, bool terminating);

    // The friendly date text of an item made at date, as seen at now.
    static QString friendlyDateString(const QDateTime& date, const QDateTime& now, const DateFormatting& formatting);

signals:
    // Indexes ascending, in the list after the change.
    void itemsInserted(const QList<int>& indexes);
    // Indexes ascending, in the list before the change; the removed items
    // in the same order.
    void itemsRemoved(const QList<int>& indexes, const tarvel::LibraryItemList& items);
    void itemsReset();
    // The copy of the file at path could not be stored; its item is gone.
    void importFailed(const QString& path);

private:
    struct PendingCopy;

    void _populateItems();
    void _finishCopy(quint64 identifier);
    void _calculateFriendlyNamesForItems(const LibraryItemList& items) const;
    void _addTipsItem();
    QString _itemPath(const QString& name) const;
    QDateTime _now() const;

    const QString m_folderPath;
    UserDefaults& m_userDefaults;
    Clock m_clock;
    LibraryItemList m_items;
    std::map<quint64, std::unique_ptr<PendingCopy>> m_pendingCopies;
    quint64 m_nextCopyIdentifier = 0;
};

} // namespace tarvel
