/*
 * Turns the start-at-login setting into the presence or absence of one desktop entry file.
 * setEnabled derives the path from the identifier, then either removes the file or composes the
 * text it should hold and writes it only when the file on disk differs. Nothing is remembered
 * between calls; the file system is asked each time.
 */
#include "system/LoginItem.h"

#include "platform/AtomicFile.h"
#include "platform/BuildInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace tarvel {

namespace {

// Started by the session at login: into the tray, without the screenshots.
const QString backgroundOption = QStringLiteral("--background");

} // namespace

QString LoginItem::autostartEntryPath(const QString& identifier)
{
    // The identifier becomes a file name, so a slash, which would lead into another folder, and a
    // leading dot, which would hide the entry, are refused. setEnabled reports the null path as
    // failure.
    if (identifier.isEmpty() || identifier.contains(u'/') || identifier.startsWith(u'.'))
        return {};
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (configFolder.isEmpty())
        return {};
    return configFolder + QStringLiteral("/autostart/") + identifier + QStringLiteral(".desktop");
}

// Escapes in two passes, whose order matters. The argument a$b first becomes "a\$b" with its
// quotes, then "a\\$b" once the backslash is doubled for the string value. The argument 100% needs
// no quotes and becomes 100%%.
QString LoginItem::quotedExecArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = argument.isEmpty();
    for (const QChar character : argument)
        needsQuotes = needsQuotes || reserved.contains(character);
    QString quoted;
    for (const QChar character : argument) {
        // Inside quotes these four are escaped with a backslash...
        if (needsQuotes && (character == u'"' || character == u'`' || character == u'$' || character == u'\\'))
            quoted += u'\\';
        // ...and a percent sign would start a field code.
        if (character == u'%')
            quoted += u'%';
        quoted += character;
    }
    if (needsQuotes)
        quoted = u'"' + quoted + u'"';
    // The line is itself a string value, whose own escapes come on top.
    QString value;
    for (const QChar character : quoted) {
        if (character == u'\\')
            value += QStringLiteral("\\\\");
        else if (character == u'\n')
            value += QStringLiteral("\\n");
        else if (character == u'\t')
            value += QStringLiteral("\\t");
        else
            value += character;
    }
    return value;
}

QByteArray LoginItem::autostartEntry(const QString& programPath, const QStringList& arguments)
{
    QStringList exec { quotedExecArgument(programPath) };
    for (const QString& argument : arguments)
        exec.append(quotedExecArgument(argument));
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Tarvel\n");
    text += QStringLiteral("Comment=Keeps Tarvel ready in the tray to measure things on the screen\n");
    text += QStringLiteral("Exec=") + exec.join(u' ') + u'\n';
    text += QStringLiteral("Icon=") + QString::fromLatin1(buildinfo::applicationIdentifier) + u'\n';
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("NoDisplay=true\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool LoginItem::setEnabled(const QString& identifier, bool enabled, const QString& programPath)
{
    const QString path = autostartEntryPath(identifier);
    if (path.isEmpty())
        return false;
    if (!enabled) {
        // exists() follows links and is false for a dangling one, so isSymLink() is asked too;
        // such a link is then removed like a file.
        const QFileInfo entry(path);
        if (!entry.exists() && !entry.isSymLink())
            return true;
        return QFile::remove(path);
    }
    // The session does not share this process's working directory, so only an absolute path is
    // sure to name the same program at login.
    if (programPath.isEmpty() || !QFileInfo(programPath).isAbsolute())
        return false;
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    const QByteArray entry = autostartEntry(programPath, { backgroundOption });
    // Every change of any setting asks again; an entry as it should be stays.
    const QFileInfo existing(path);
    // Reading one byte beyond the expected size makes a longer file that merely begins with the
    // right text compare unequal, without loading all of it.
    if (existing.isFile() && !existing.isSymLink()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.read(entry.size() + 1) == entry)
            return true;
    }
    return writeFileAtomically(path, entry);
}

} // namespace tarvel
