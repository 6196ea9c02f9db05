/*
 * Opens and reads files through a descriptor that is checked after opening, so the checks and the
 * later reads concern the same file. read() builds on open() and keeps its own count against the
 * limit, while the two entry tests look only at the path and open nothing.
 */
#include "platform/RegularFile.h"

#include <QFile>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvel {
namespace {

bool entryHasType(const QString& path, mode_t type)
{
    if (path.isEmpty())
        return false;
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && (status.st_mode & S_IFMT) == type;
}

} // namespace

bool RegularFile::open(QFile& file, const QString& path, qint64 maximumSize, Links links)
{
    if (path.isEmpty())
        return false;
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (links == Links::Refuse)
        flags |= O_NOFOLLOW;
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags);
    if (descriptor < 0)
        return false;
    struct stat status {};
    // Clearing O_NONBLOCK once the type is known gives later reads ordinary blocking behaviour.
    const bool usable = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= maximumSize
        && ::fcntl(descriptor, F_SETFL, O_RDONLY) == 0;
    if (!usable) {
        ::close(descriptor);
        return false;
    }
    // Once this succeeds, file owns the descriptor and closes it; before that, each failure path
    // must close it here.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

std::optional<QByteArray> RegularFile::read(const QString& path, qint64 maximumSize, Links links)
{
    QFile file;
    if (!open(file, path, maximumSize, links))
        return std::nullopt;
    // A file that grows while it is read is refused at the limit rather
    // than read on.
    constexpr qint64 chunkSize = 1 << 20;
    QByteArray contents;
    contents.reserve(qsizetype(std::min(file.size(), maximumSize)));
    for (;;) {
        // Asking for one byte past the limit tells a full file from an oversized one: with a
        // maximum of 10, a 10-byte file ends in an empty chunk, while an 11th byte fails the size
        // check.
        const QByteArray chunk = file.read(std::min(chunkSize, maximumSize + 1 - contents.size()));
        if (file.error() != QFileDevice::NoError)
            return std::nullopt;
        if (chunk.isEmpty())
            break;
        contents.append(chunk);
        if (contents.size() > maximumSize)
            return std::nullopt;
    }
    return contents;
}

bool RegularFile::isRegularFileEntry(const QString& path)
{
    return entryHasType(path, S_IFREG);
}

bool RegularFile::isFolderEntry(const QString& path)
{
    return entryHasType(path, S_IFDIR);
}

} // namespace tarvel
