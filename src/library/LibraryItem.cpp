#include "LibraryItem.h"

#include "analysis/Screenshot.h"
#include "platform/ApplicationSupport.h"
#include "platform/AtomicFile.h"
#include "platform/DateFormatting.h"
#include "platform/PropertyList.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace tarvel {
namespace {

const QString titleKey = QStringLiteral("title");
const QString dateKey = QStringLiteral("date");
const QString canvasKey = QStringLiteral("canvas");
const QString screenshotFileName = QStringLiteral("screenshot.tiff");
const QString infoFileName = QStringLiteral("info.plist");

QString pathInFolder(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

// Names up to the base name followed by " 999" are tried.
constexpr int folderNameAttempts = 1000;

bool entryExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Makes a new folder named base, else base followed by " 2", " 3" and so on;
// null when no name is free. mkdir fails on an existing folder, so a name
// taken by someone else meanwhile is never shared.
QString makeFreeFolder(const QString& base)
{
    for (int counter = 1; counter < folderNameAttempts; ++counter) {
        const QString candidate = counter == 1 ? base : base + QStringLiteral(" %1").arg(counter);
        if (!entryExists(candidate) && QDir().mkdir(candidate))
            return candidate;
    }
    return {};
}

} // namespace

std::shared_ptr<LibraryItem> LibraryItem::libraryItem()
{
    return libraryItemInFolder(libraryFolderPath(), QDateTime::currentDateTime());
}

std::shared_ptr<LibraryItem> LibraryItem::libraryItemInFolder(const QString& libraryFolder, const QDateTime& now)
{
    const QString name = DateFormatting().itemFolderName(now);
    QString folder;
    if (!libraryFolder.isEmpty() && !name.isEmpty() && QDir().mkpath(libraryFolder))
        folder = makeFreeFolder(QDir::cleanPath(libraryFolder) + QLatin1Char('/') + name);
    return std::make_shared<LibraryItem>(folder, now);
}

QString LibraryItem::libraryFolderPath()
{
    const QString support = ApplicationSupport::folderPath();
    if (support.isEmpty())
        return {};
    return support + QStringLiteral("/Screenshots");
}

LibraryItem::LibraryItem(const QString& basePath, const QDateTime& date)
    : m_basePath(basePath)
{
    if (date.isValid())
        m_date = date.toMSecsSinceEpoch();
    _applyInfo(readStoredInfo(m_basePath));
    if (date.isValid() && !m_basePath.isEmpty() && !entryExists(infoPath()))
        _writeInfo();
}

LibraryItem::LibraryItem(const QString& basePath, const StoredInfo& info)
    : m_basePath(basePath)
{
    _applyInfo(info);
}

LibraryItem::~LibraryItem() = default;

QDateTime LibraryItem::date() const
{
    const qint64 milliseconds = m_date.load();
    if (milliseconds == noDate)
        return {};
    // In UTC: a local time would pass every use through the C library's
    // time-zone conversion; texts are made in the user's zone by ICU.
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

QString LibraryItem::title() const
{
    std::lock_guard lock(m_mutex);
    return m_title;
}

void LibraryItem::setTitle(const QString& title)
{
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        changed = title != m_title || title.isNull() != m_title.isNull();
        m_title = title;
        _writeInfo();
    }
    if (changed)
        emit titleOrDateStringChanged();
}

std::optional<QVariantMap> LibraryItem::canvasDictionary() const
{
    std::lock_guard lock(m_mutex);
    return m_canvasDictionary;
}

void LibraryItem::setCanvasDictionary(const std::optional<QVariantMap>& canvasDictionary)
{
    std::lock_guard lock(m_mutex);
    m_canvasDictionary = canvasDictionary;
    _writeInfo();
}

QString LibraryItem::dateString() const
{
    std::lock_guard lock(m_dateStringMutex);
    if (m_dateStringMaker) {
        if (const QDateTime date = this->date(); date.isValid())
            m_dateString = m_dateStringMaker(date);
        m_dateStringMaker = nullptr;
    }
    return m_dateString;
}

void LibraryItem::setDateStringMaker(DateStringMaker maker)
{
    std::lock_guard lock(m_dateStringMutex);
    m_dateStringMaker = std::move(maker);
}

void LibraryItem::setDateString(const QString& dateString)
{
    bool changed = false;
    {
        std::lock_guard lock(m_dateStringMutex);
        m_dateStringMaker = nullptr;
        changed = dateString != m_dateString || dateString.isNull() != m_dateString.isNull();
        m_dateString = dateString;
    }
    if (changed)
        emit titleOrDateStringChanged();
}

QString LibraryItem::titleOrDateString() const
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_title.isNull())
            return m_title;
    }
    return dateString();
}

QString LibraryItem::screenshotPath() const
{
    return _pathInFolder(screenshotFileName);
}

QString LibraryItem::thumbnailPath() const
{
    return _pathInFolder(QStringLiteral("thumbnail.png"));
}

QString LibraryItem::infoPath() const
{
    return _pathInFolder(infoFileName);
}

bool LibraryItem::isValid() const
{
    std::lock_guard lock(m_mutex);
    return m_importedScreenshot || _isValid();
}

std::shared_ptr<const Screenshot> LibraryItem::screenshot() const
{
    std::lock_guard lock(m_mutex);
    if (m_importedScreenshot)
        return m_importedScreenshot;
    if (!_isValid())
        return nullptr;
    return Screenshot::screenshotWithContentsOfFile(screenshotPath());
}

void LibraryItem::setImportedScreenshot(const std::shared_ptr<const Screenshot>& screenshot)
{
    std::lock_guard lock(m_mutex);
    m_importedScreenshot = screenshot;
}

bool LibraryItem::isBeingImported() const
{
    std::lock_guard lock(m_mutex);
    return m_importedScreenshot != nullptr;
}

bool LibraryItem::writeThumbnailData(const QByteArray& pngData) const
{
    std::lock_guard lock(m_mutex);
    if (m_discarded || m_basePath.isEmpty() || pngData.isEmpty())
        return false;
    return writeFileAtomically(thumbnailPath(), pngData);
}

void LibraryItem::markDiscarded()
{
    std::lock_guard lock(m_mutex);
    m_discarded = true;
}

LibraryItem::StoredInfo LibraryItem::readStoredInfo(const QString& basePath)
{
    StoredInfo stored;
    if (basePath.isEmpty())
        return stored;
    const QString infoPath = pathInFolder(basePath, infoFileName);
    stored.isValid = RegularFile::isFolderEntry(basePath)
        && RegularFile::isRegularFileEntry(pathInFolder(basePath, screenshotFileName));
    const QVariant info = PropertyList::read(infoPath);
    // A file that is there but could not be read whole holds what only a
    // person can recover; it is kept aside before it is first replaced.
    stored.needsKeepingAside = entryExists(infoPath);
    if (info.typeId() != QMetaType::QVariantMap)
        return stored;
    const QVariantMap map = info.toMap();
    bool wholeRead = true;
    const QVariant title = map.value(titleKey);
    if (title.typeId() == QMetaType::QString)
        stored.title = title.toString();
    else
        wholeRead = wholeRead && !title.isValid();
    const QVariant date = map.value(dateKey);
    if (date.typeId() == QMetaType::QDateTime && date.toDateTime().isValid())
        stored.date = date.toDateTime().toMSecsSinceEpoch();
    else
        wholeRead = wholeRead && !date.isValid();
    const QVariant canvas = map.value(canvasKey);
    if (canvas.typeId() == QMetaType::QVariantMap)
        stored.canvasDictionary = canvas.toMap();
    else
        wholeRead = wholeRead && !canvas.isValid();
    stored.needsKeepingAside = !wholeRead;
    return stored;
}

void LibraryItem::_applyInfo(const StoredInfo& info)
{
    if (m_basePath.isEmpty())
        return;
    m_title = info.title;
    if (info.date != noDate)
        m_date = info.date;
    m_canvasDictionary = info.canvasDictionary;
    m_infoNeedsKeepingAside = info.needsKeepingAside;
}

void LibraryItem::_keepUnreadableInfoAside() const
{
    if (!m_infoNeedsKeepingAside)
        return;
    // Renaming moves the entry itself, even a link, and replaces an older
    // copy; a folder that is a link is not renamed in.
    if (RegularFile::isFolderEntry(m_basePath)
        && ::rename(QFile::encodeName(infoPath()).constData(), QFile::encodeName(infoPath() + QStringLiteral(".unreadable")).constData()) != 0
        && errno != ENOENT)
        return;
    m_infoNeedsKeepingAside = false;
}

// Errors are ignored: the values stay in memory, and the previous file
// stays whole because the write replaces it only once complete.
void LibraryItem::_writeInfo() const
{
    if (m_basePath.isEmpty())
        return;
    QVariantMap info;
    if (!m_title.isNull())
        info.insert(titleKey, m_title);
    if (const QDateTime date = this->date(); date.isValid())
        info.insert(dateKey, date);
    if (m_canvasDictionary)
        info.insert(canvasKey, *m_canvasDictionary);
    const QByteArray xml = PropertyList::xmlData(info);
    if (xml.isNull())
        return;
    _keepUnreadableInfoAside();
    if (!m_infoNeedsKeepingAside)
        writeFileAtomically(infoPath(), xml);
}

// Only a real folder holding a real file is an item: a folder or image that
// is a link leads outside the library, where Tarvel must not write.
bool LibraryItem::_isValid() const
{
    return !m_basePath.isEmpty() && RegularFile::isFolderEntry(m_basePath)
        && RegularFile::isRegularFileEntry(screenshotPath());
}

QString LibraryItem::_pathInFolder(const QString& name) const
{
    if (m_basePath.isEmpty())
        return {};
    return pathInFolder(m_basePath, name);
}

} // namespace tarvel
