#pragma once

#include <QString>

namespace tarvel {

// The one log line format: "[tag]: message", on the platform log.
void logMessage(const QString& tag, const QString& message);

} // namespace tarvel
