#pragma once

#include <QString>
#include <QStringList>

namespace tarvel {

// The command line of tarvel-screencapture. It takes the options of the
// screen-capture tool it stands in for, "-s -x -i -ttiff PATH" (mouse
// selection, no sound, interactive, TIFF), and only them: a capture that
// worked differently from what the caller asked for would mislead it, so
// anything else is refused.
class CaptureArguments final {
public:
    // The arguments after the program name. On success, isValid() is true
    // and path() names the file to write; otherwise error() says why.
    static CaptureArguments parse(const QStringList& arguments);

    bool isValid() const { return m_error.isEmpty(); }
    const QString& path() const { return m_path; }
    const QString& error() const { return m_error; }

    // The usage message, with a trailing newline.
    static QString usage();

private:
    QString m_path;
    QString m_error;
};

} // namespace tarvel
