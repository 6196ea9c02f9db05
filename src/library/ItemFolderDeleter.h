#pragma once

#include <QString>

namespace tarvel {

// Deletes an item folder and everything in it without ever leaving the
// library folder: symbolic links are removed, never followed, and a folder
// that is not an entry of the library folder is left alone.
class ItemFolderDeleter final {
public:
    ItemFolderDeleter() = delete;

    // Deletes itemFolder when it is a direct entry of libraryFolder; an entry
    // that is a symbolic link or a file is removed itself. False when
    // itemFolder is not inside libraryFolder or anything could not be
    // deleted (what could be is deleted all the same).
    static bool deleteItemFolder(const QString& itemFolder, const QString& libraryFolder);
};

} // namespace tarvel
