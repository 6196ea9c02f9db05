#pragma once

#include <QByteArray>
#include <QString>

namespace tarvel {

// Writes contents to a temporary file beside path and renames it over path,
// so that readers see the old file or the new one, never half of either, and
// a failed write leaves the old file as it was.
//
// Links are never followed: the write fails when the folder holding path is
// a link, and a link (or FIFO, device, ...) at path is replaced by the new
// regular file rather than written through. A folder at path is left alone.
bool writeFileAtomically(const QString& path, const QByteArray& contents);

// The same with the whole contents of the file open for reading at
// sourceDescriptor, read from its start without moving its position; safe
// on any thread.
bool copyFileAtomically(int sourceDescriptor, const QString& path);

} // namespace tarvel
