#include "platform/AtomicFile.h"

#include <QSaveFile>

namespace tarvel {

bool writeFileAtomically(const QString& path, const QByteArray& contents)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(contents) != contents.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace tarvel
