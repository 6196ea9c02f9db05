#pragma once

#include <QByteArray>
#include <QString>

namespace tarvel {

// Writes contents to a temporary file beside path and renames it over path,
// so that readers see the old file or the new one, never half of either, and
// a failed write leaves the old file as it was.
bool writeFileAtomically(const QString& path, const QByteArray& contents);

} // namespace tarvel
