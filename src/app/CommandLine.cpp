/*
 * Turns the arguments into a single action with its files or an error, and supplies the texts
 * about usage, version and files that would not open. The parser reads the line once from left to
 * right, looks options up in a table, and stops at the first mistake or at a request for help or
 * the version. Whether files go with the chosen command is settled after the last argument, since
 * they may stand on either side of it. Parsing leaves the file system alone; just the explanation
 * of a failed opening looks at the file.
 */
#include "app/CommandLine.h"

#include "analysis/Screenshot.h"
#include "platform/BuildInfo.h"

#include <QFileInfo>

namespace tarvel {

namespace {

struct Option {
    const char* name;
    CommandLine::Action action;
};

// Two spellings may share an action, as those for help do. The usage text is written out
// separately, so a new row needs its line there too.
constexpr Option options[] = {
    { "--capture", CommandLine::Action::Capture },
    { "--show", CommandLine::Action::ToggleScreenshots },
    { "--preferences", CommandLine::Action::ShowPreferences },
    { "--quit", CommandLine::Action::Quit },
    { "--background", CommandLine::Action::Background },
    { "--help", CommandLine::Action::Help },
    { "-h", CommandLine::Action::Help },
    { "--version", CommandLine::Action::Version },
};

// Matches the whole argument, case included: "--Show" and "--show=1" are both unknown. The result
// points into the constant table, so it stays valid after the search.
const Option* optionNamed(const QString& argument)
{
    for (const Option& option : options) {
        if (argument == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments)
{
    CommandLine commandLine;
    bool optionsEnded = false;
    // The command option seen last, kept for its name in error messages; null while the line holds
    // files alone.
    const Option* command = nullptr;
    const auto invalid = [&commandLine](const QString& error) {
        commandLine.m_action = Action::Invalid;
        commandLine.m_error = error;
        // Files gathered before the mistake are dropped, so an invalid result never carries paths.
        commandLine.m_paths.clear();
        return commandLine;
    };
    for (const QString& argument : arguments) {
        // Just the first "--" is a separator. In "-- --show" the second argument is a file named
        // "--show", and a second "--" would be a file as well.
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // "-" alone is a file's name here, as a file cannot be read from
        // standard input.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            commandLine.m_paths.append(argument);
            continue;
        }
        // Order matters between mistakes and help: "--help --bogus" answers with the help, while
        // "--bogus --help" is invalid because the unknown option is met first.
        const Option* option = optionNamed(argument);
        if (!option)
            return invalid(QStringLiteral("unknown option %1").arg(argument));
        // Asking for help or the version answers at once, whatever else is
        // on the line.
        if (option->action == Action::Help || option->action == Action::Version) {
            commandLine.m_action = option->action;
            commandLine.m_paths.clear();
            return commandLine;
        }
        // Actions are compared, so repeating "--show" is accepted, while "--show --capture" fails
        // with "--show and --capture cannot be combined".
        if (command && command->action != option->action)
            return invalid(QStringLiteral("%1 and %2 cannot be combined").arg(QLatin1String(command->name), argument));
        command = option;
        commandLine.m_action = option->action;
    }
    // Checked after the loop so that "a.png --quit" and "--quit a.png" fail alike.
    if (command && !commandLine.m_paths.isEmpty())
        return invalid(QStringLiteral("files cannot be given with %1").arg(QLatin1String(command->name)));
    // With no option on the line the action is still the default Open, and an empty list of paths
    // is a valid result.
    return commandLine;
}

QString CommandLine::usage()
{
    // The exit status 2 is typed into this text, so it has to change together with
    // usageExitStatus.
    return QStringLiteral(
        "Usage: tarvel [FILE...]\n"
        "       tarvel --capture | --show | --preferences | --quit | --background\n"
        "       tarvel --help | --version\n"
        "\n"
        "Measures things on the screen. Tarvel keeps running in the background,\n"
        "with an icon in the tray; a further start hands its work to the running copy.\n"
        "\n"
        "  FILE...        import PNG or TIFF images into the library and show the\n"
        "                 last one; without files, show the newest capture\n"
        "  --capture      capture a part of the screen: drag a rectangle (Escape\n"
        "                 cancels); it opens in the canvas window\n"
        "  --show         show the screenshots, or hide them when they are shown\n"
        "  --preferences  show the settings\n"
        "  --quit         save what is shown and quit the running copy\n"
        "  --background   start without showing anything (as at login)\n"
        "  -h, --help     show this text\n"
        "  --version      show the version\n"
        "\n"
        "Exit status: 0 when done, 1 when a file could not be opened or the\n"
        "running copy could not do what was asked, 2 for a mistake on the line.\n"
        "\n"
        "Bind --capture and --show to keys in your desktop's keyboard settings where\n"
        "Tarvel's own global shortcuts cannot reach (Wayland desktops).\n");
}

// Meant for a file whose opening has already failed: the last answer is reached by elimination,
// and a good image would get it too. The tests run from general to specific, as a missing file
// would otherwise be reported as "not a file".
QString CommandLine::reasonFileCannotBeOpened(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("%1: no such file").arg(path);
    // A directory exists but stops here.
    if (!info.isFile())
        return QStringLiteral("%1: not a file").arg(path);
    if (!info.isReadable())
        return QStringLiteral("%1: not readable").arg(path);
    if (const QSize size = Screenshot::headerImageSizeOfFileAtPath(path); Screenshot::isTooLargeToShow(size))
        return QStringLiteral("%1: the image is too large (%2 x %3 pixels)").arg(path).arg(size.width()).arg(size.height());
    return QStringLiteral("%1: not an image Tarvel can read").arg(path);
}

QString CommandLine::versionText()
{
    return QStringLiteral("tarvel %1\n").arg(QString::fromLatin1(buildinfo::version));
}

} // namespace tarvel
