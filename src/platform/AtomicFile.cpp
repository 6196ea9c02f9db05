/*
 * Replaces a file in one step: writeAtomically creates a new file in the target's folder, lets a
 * callback fill it, syncs it and renames it over the target. The two public functions differ only
 * in that callback, one writing bytes from memory and the other copying from an open descriptor.
 * Once the new file exists, a failure in any later step ends in its removal and a false result.
 */
#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <functional>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvel {
namespace {

constexpr int temporaryNameAttempts = 100;

// Owns one file descriptor and closes it on destruction; a negative number stands for none.
// Copying is deleted because two owners would close the same number twice.
class Descriptor final {
public:
    explicit Descriptor(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_descriptor; }
    bool isValid() const { return m_descriptor >= 0; }
    void reset(int descriptor)
    {
        close();
        m_descriptor = descriptor;
    }
    // Answers whether the close succeeded; having nothing to close counts as success. The number
    // is forgotten even after an error, since a second close could hit a descriptor the process
    // has opened meanwhile under the same number.
    bool close()
    {
        if (m_descriptor < 0)
            return true;
        const bool closed = ::close(m_descriptor) == 0;
        m_descriptor = -1;
        return closed;
    }

private:
    int m_descriptor;
};

bool writeAll(int descriptor, const char* data, std::size_t left)
{
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. A call
    // interrupted by a signal is repeated; a result of 0 counts as failure, which keeps the loop
    // from spinning.
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= std::size_t(written);
    }
    return true;
}

// The whole of the file open at source, from its start, whatever its
// position.
bool copyAll(int source, int destination)
{
    constexpr std::size_t bufferSize = std::size_t(1) << 20;
    const std::unique_ptr<char[]> buffer(new char[bufferSize]);
    off_t offset = 0;
    for (;;) {
        const ssize_t read = ::pread(source, buffer.get(), bufferSize, offset);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return false;
        if (read == 0)
            return true;
        if (!writeAll(destination, buffer.get(), std::size_t(read)))
            return false;
        // A short read is no end of file: after 4096 bytes the next read starts at 4096, and only
        // a read of 0 bytes ends the copy.
        offset += read;
    }
}

bool writeAtomically(const QString& path, const std::function<bool(int descriptor)>& writeContents)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.fileName());
    // A path ending in a slash has an empty file name, and "." and ".." name folders, so none of
    // them can be the target of a rename.
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    // Everything below happens relative to the folder as opened, and the
    // folder is not opened through a link, so no link can lead the write
    // elsewhere.
    const Descriptor folder(::open(QFile::encodeName(info.path()).constData(),
        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isValid())
        return false;

    struct stat existing {};
    // The entry itself is examined, not what a link there points to, so a link to a folder does
    // not count as a folder.
    const bool exists = ::fstatat(folder.get(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return false;

    QByteArray temporaryName;
    Descriptor file(-1);
    for (int attempt = 0; attempt < temporaryNameAttempts && !file.isValid(); ++attempt) {
        // The random number is written in base 36, so for "notes.txt" and the number 71 the name
        // is ".notes.txt.1z".
        temporaryName = '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        // O_EXCL refuses a name already taken, and only that error leads to another try. errno
        // still belongs to openat in the check below, because reset has no open descriptor to
        // close at this point.
        file.reset(::openat(folder.get(), temporaryName.constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.isValid() && errno != EEXIST)
            return false;
    }
    if (!file.isValid())
        return false;

    // A regular file that is replaced keeps its permissions.
    bool written = !exists || !S_ISREG(existing.st_mode) || ::fchmod(file.get(), existing.st_mode & 07777) == 0;
    // The order matters: the contents must reach the disk before the rename makes them visible
    // under the final name. An earlier failure skips the steps after it.
    written = written && writeContents(file.get()) && ::fsync(file.get()) == 0;
    // close stands first so that it runs even after a failure, and its own error also prevents the
    // rename.
    written = file.close() && written;
    // renameat replaces the entry itself: a link or anything else at the
    // name is replaced by the new regular file, never written through.
    if (!written || ::renameat(folder.get(), temporaryName.constData(), folder.get(), name.constData()) != 0) {
        ::unlinkat(folder.get(), temporaryName.constData(), 0);
        return false;
    }
    return true;
}

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& contents)
{
    return writeAtomically(path, [&](int descriptor) { return writeAll(descriptor, contents.constData(), std::size_t(contents.size())); });
}

bool copyFileAtomically(int sourceDescriptor, const QString& path)
{
    // Refused before any temporary file is made. A valid source stays open and remains the
    // caller's to close.
    if (sourceDescriptor < 0)
        return false;
    return writeAtomically(path, [&](int descriptor) { return copyAll(sourceDescriptor, descriptor); });
}

} // namespace tarvel
