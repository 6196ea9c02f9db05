#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

namespace tarvel {

// Reading files that may have been put there by anyone: only regular files
// are opened, never a FIFO, socket or device, whose reads could block for
// ever or never end, and only up to a size known before reading.
class RegularFile final {
public:
    RegularFile() = delete;

    enum class Links { Follow, Refuse };

    // Opens path for reading into file when it is a regular file (after
    // following links, unless they are refused) of at most maximumSize
    // bytes. The type is checked on the opened file, which is opened
    // without blocking, so nothing swapped in meanwhile can hang the caller.
    static bool open(QFile& file, const QString& path, qint64 maximumSize, Links links = Links::Follow);

    // The whole contents of such a file; none when it is not one, is
    // larger, or cannot be read.
    static std::optional<QByteArray> read(const QString& path, qint64 maximumSize, Links links = Links::Follow);

    // Whether the entry at path itself (a link is not followed) is a
    // regular file, or a folder.
    static bool isRegularFileEntry(const QString& path);
    static bool isFolderEntry(const QString& path);
};

} // namespace tarvel
