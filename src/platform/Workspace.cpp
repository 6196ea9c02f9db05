/*
 * Hands existing local paths and valid addresses to QDesktopServices, returning false otherwise.
 */
#include "Workspace.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace tarvel {

bool Workspace::openFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    // fromLocalFile keeps "#" or "%" in a file name literal.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool Workspace::openUrl(const QString& address)
{
    const QUrl url(address);
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace tarvel
