/*
 * Parses the command line strictly: options first, then exactly one path. Parsing stops at the
 * first problem and returns a result with only its error text set. Validity is derived from that
 * text being empty, so each failure has to set a message.
 */
#include "capturetool/CaptureArguments.h"

namespace tarvel {

namespace {

const QStringList RequiredOptions = { "-s", "-x", "-i", "-ttiff" };

} // namespace

CaptureArguments CaptureArguments::parse(const QStringList& arguments)
{
    CaptureArguments result;
    // Starts full and shrinks as options are seen, so one list detects both repeats and omissions.
    QStringList missing = RequiredOptions;
    qsizetype index = 0;
    // The four options, in any order, each once; then "--" may end them.
    for (; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
        if (argument == QLatin1String("--")) {
            // Steps past "--" so that the path may begin with a dash: "-- -a.tiff" after the four
            // options gives "-a.tiff".
            ++index;
            break;
        }
        // A lone "-" is taken as the path, and an empty argument also ends the options, to be
        // refused below.
        if (!argument.startsWith('-') || argument.size() == 1)
            break;
        if (!RequiredOptions.contains(argument)) {
            result.m_error = QStringLiteral("unknown option \"%1\"").arg(argument);
            return result;
        }
        if (!missing.removeOne(argument)) {
            result.m_error = QStringLiteral("option %1 given twice").arg(argument);
            return result;
        }
    }
    if (!missing.isEmpty()) {
        result.m_error = QStringLiteral("missing option %1").arg(missing.join(' '));
        return result;
    }
    if (index >= arguments.size()) {
        result.m_error = QStringLiteral("missing PATH");
        return result;
    }
    if (arguments.at(index).isEmpty()) {
        result.m_error = QStringLiteral("PATH is empty");
        return result;
    }
    if (index + 1 < arguments.size()) {
        result.m_error = QStringLiteral("unexpected argument \"%1\" after PATH").arg(arguments.at(index + 1));
        return result;
    }
    result.m_path = arguments.at(index);
    return result;
}

QString CaptureArguments::usage()
{
    return QStringLiteral(
        "usage: tarvel-screencapture -s -x -i -ttiff PATH\n"
        "Freezes the screens, lets you drag a rectangle with the mouse and writes its pixels\n"
        "to PATH as TIFF; prints the press and release points. Escape or a right click cancels.\n"
        "Exit status: 0 written, 1 cancelled, 2 bad command line, 3 failed.\n");
}

} // namespace tarvel
