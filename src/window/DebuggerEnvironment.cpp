#include "window/DebuggerEnvironment.h"

#include <QRegularExpression>
#include <QString>

namespace tarvel {

bool DebuggerEnvironment::isRunningInDebugger()
{
    // Read as a number's leading digits are read elsewhere: "2 please" is 2,
    // a text without leading digits is 0.
    static const QRegularExpression leadingInteger(QStringLiteral(R"(^\s*([+-]?\d+))"));
    const QRegularExpressionMatch match = leadingInteger.match(qEnvironmentVariable("TarvelInDebugger"));
    if (!match.hasMatch())
        return false;
    const QString digits = match.captured(1);
    bool fits = false;
    const qlonglong value = digits.toLongLong(&fits);
    // Too many digits for a number still says which side of 0 it is on.
    return fits ? value > 0 : !digits.startsWith(u'-');
}

} // namespace tarvel
