/*
 * Finds the program's folder under the user's generic data location, creating it when needed, and
 * answers an empty string on failure.
 */
#include "ApplicationSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarvel {

QString ApplicationSupport::folderPath()
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataFolder.isEmpty())
        return {};
    const QString path = QDir::cleanPath(dataFolder + QStringLiteral("/tarvel"));
    // mkpath also succeeds for an existing folder, so repeated calls work.
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
        return {};
    return path;
}

} // namespace tarvel
