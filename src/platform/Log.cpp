/*
 * Sends tagged messages to Qt's info log, without quotation marks around them.
 */
#include "Log.h"

#include <QDebug>

namespace tarvel {

void logMessage(const QString& tag, const QString& message)
{
    qInfo().noquote() << QStringLiteral("[%1]: %2").arg(tag, message);
}

} // namespace tarvel
