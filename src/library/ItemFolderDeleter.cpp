#include "ItemFolderDeleter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarvel {
namespace {

// Item folders are flat; anything deeper than this is not ours to walk.
constexpr int maximumDepth = 64;

class FileDescriptor final {
public:
    explicit FileDescriptor(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~FileDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_descriptor; }
    bool isValid() const { return m_descriptor >= 0; }

private:
    int m_descriptor;
};

// Every step works relative to an open folder and opens nothing through a
// symbolic link (O_NOFOLLOW, AT_SYMLINK_NOFOLLOW), so neither a link in the
// folder nor one swapped in while we delete leads outside it.
bool removeEntry(int parent, dev_t parentDevice, const char* name, int depth);

bool removeContents(int folder, dev_t device, int depth)
{
    const int listing = ::dup(folder);
    if (listing < 0)
        return false;
    DIR* directory = ::fdopendir(listing);
    if (!directory) {
        ::close(listing);
        return false;
    }
    bool removedAll = true;
    while (const dirent* entry = ::readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        removedAll = removeEntry(folder, device, entry->d_name, depth + 1) && removedAll;
    }
    ::closedir(directory);
    return removedAll;
}

bool removeEntry(int parent, dev_t parentDevice, const char* name, int depth)
{
    struct stat status {};
    if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(status.st_mode))
        return ::unlinkat(parent, name, 0) == 0;
    if (depth > maximumDepth)
        return false;
    const FileDescriptor folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isValid())
        return false;
    // A folder swapped in between the two looks, or another file system
    // mounted here, is not walked.
    struct stat opened {};
    if (::fstat(folder.get(), &opened) != 0 || opened.st_dev != status.st_dev || opened.st_ino != status.st_ino
        || opened.st_dev != parentDevice)
        return false;
    const bool removedContents = removeContents(folder.get(), opened.st_dev, depth);
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 && removedContents;
}

} // namespace

bool ItemFolderDeleter::deleteItemFolder(const QString& itemFolder, const QString& libraryFolder)
{
    if (itemFolder.isEmpty() || libraryFolder.isEmpty())
        return false;
    const QString item = QDir::cleanPath(QDir(libraryFolder).absoluteFilePath(itemFolder));
    const QString library = QDir::cleanPath(QDir(libraryFolder).absolutePath());
    const QFileInfo itemInfo(item);
    const QString name = itemInfo.fileName();
    if (itemInfo.path() != library || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;

    const FileDescriptor libraryDescriptor(::open(QFile::encodeName(library).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat libraryStatus {};
    if (!libraryDescriptor.isValid() || ::fstat(libraryDescriptor.get(), &libraryStatus) != 0)
        return false;
    return removeEntry(libraryDescriptor.get(), libraryStatus.st_dev, QFile::encodeName(name).constData(), 0);
}

} // namespace tarvel
