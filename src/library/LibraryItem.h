#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

namespace tarvel {

class Screenshot;

// One stored capture: a folder in the library folder holding the image
// ("screenshot.tiff", whatever its real format), its thumbnail and an
// "info.plist" with the item's title, date and stored canvas.
//
// Items are held in std::shared_ptr and may be read from any thread; the
// title, canvas dictionary, validity and screenshot are served under one
// lock per item, the date and date text atomically.
class LibraryItem final : public QObject {
    Q_OBJECT

public:
    // A new item in a folder named after the current time inside the
    // library folder; an item without a folder (null paths, never valid)
    // when there is no library folder or no free name.
    static std::shared_ptr<LibraryItem> libraryItem();
    // The same in the given library folder, named after now.
    static std::shared_ptr<LibraryItem> libraryItemInFolder(const QString& libraryFolder, const QDateTime& now);

    // The application-support folder followed by "Screenshots"; null when
    // there is no application-support folder. It is not created here.
    static QString libraryFolderPath();

    // The item for an existing or new folder: reads its "info.plist", and
    // when date is given (a new item) and there is no "info.plist" yet,
    // writes one. A null basePath gives an item without a folder.
    LibraryItem(const QString& basePath, const QDateTime& date);
    ~LibraryItem() override;

    QString basePath() const { return m_basePath; }

    // The creation time: the date of "info.plist" when it holds one, else
    // the date given at creation; null for a folder read back without one.
    QDateTime date() const;

    // An optional name; a null string when there is none. Setting it
    // rewrites "info.plist".
    QString title() const;
    void setTitle(const QString& title);

    // The stored canvas; none until the canvas window first saves the item.
    // Setting it rewrites "info.plist".
    std::optional<QVariantMap> canvasDictionary() const;
    void setCanvasDictionary(const std::optional<QVariantMap>& canvasDictionary);

    // The friendly date text the library computes.
    QString dateString() const;
    void setDateString(const QString& dateString);
    // Lets the first dateString() make the text from the date, so that only
    // the texts someone shows are made; setDateString replaces it.
    using DateStringMaker = std::function<QString(const QDateTime& date)>;
    void setDateStringMaker(DateStringMaker maker);

    // What "info.plist" in an item folder holds, read without making an
    // item, so that many folders can be read on several threads at once.
    struct StoredInfo {
        QString title;
        qint64 date = std::numeric_limits<qint64>::min();
        std::optional<QVariantMap> canvasDictionary;
        bool needsKeepingAside = false;
        bool isValid = false;
    };
    static StoredInfo readStoredInfo(const QString& basePath);
    // The item of an existing folder from what was read there.
    LibraryItem(const QString& basePath, const StoredInfo& info);

    // The title when there is one, else the date text. titleOrDateStringChanged
    // tells of every change of either.
    QString titleOrDateString() const;

    QString screenshotPath() const;
    QString thumbnailPath() const;
    QString infoPath() const;

    // Whether a file exists at screenshotPath(), or is being copied there.
    bool isValid() const;
    // The decoded image when the item is valid, else null.
    std::shared_ptr<const Screenshot> screenshot() const;

    // The image of a file that is being copied into the item in the
    // background, answered by screenshot() meanwhile; null once the copy is
    // stored (or has failed).
    void setImportedScreenshot(const std::shared_ptr<const Screenshot>& screenshot);
    bool isBeingImported() const;

    // Writes the reduced picture as "thumbnail.png", atomically. Nothing is
    // written once the item has been discarded, so a background writer can
    // never put a file back into a folder that is being deleted.
    bool writeThumbnailData(const QByteArray& pngData) const;
    // Called by the library before it deletes the item's folder; waits for
    // a thumbnail write that is under way.
    void markDiscarded();

signals:
    void titleOrDateStringChanged();

private:
    void _applyInfo(const StoredInfo& info);
    void _writeInfo() const;
    void _keepUnreadableInfoAside() const;
    bool _isValid() const;
    QString _pathInFolder(const QString& name) const;

    const QString m_basePath;

    mutable std::mutex m_mutex; // guards title, canvas and the info file
    QString m_title;
    std::optional<QVariantMap> m_canvasDictionary;
    bool m_discarded = false;
    std::shared_ptr<const Screenshot> m_importedScreenshot;
    // "info.plist" exists but could not be read whole; it is renamed to
    // "info.plist.unreadable" before the first write replaces it.
    mutable bool m_infoNeedsKeepingAside = false;

    // Milliseconds since the epoch; noDate for none. Written only while the
    // item is made.
    static constexpr qint64 noDate = std::numeric_limits<qint64>::min();
    std::atomic<qint64> m_date { noDate };

    mutable std::mutex m_dateStringMutex;
    mutable QString m_dateString;
    mutable DateStringMaker m_dateStringMaker;
};

} // namespace tarvel
