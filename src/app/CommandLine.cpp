/*
 * Turns the arguments into one action, a list of files and, for bad input, an error text. The
 * parser goes through the arguments once, from left to right, and stops at the first help option,
 * unknown option or conflict. The check of files against commands comes after the loop, because
 * files may stand before or after the option.
 */
#include "app/CommandLine.h"

namespace tarvel {

namespace {

// Sets known to tell a recognised option from the rest; the Invalid returned with false is only a
// filler, as parse() sets the error itself.
CommandLine::Action actionForOption(const QString& option, bool* known)
{
    *known = true;
    if (option == QLatin1String("--capture"))
        return CommandLine::Action::Capture;
    if (option == QLatin1String("--show"))
        return CommandLine::Action::ToggleScreenshots;
    if (option == QLatin1String("--help") || option == QLatin1String("-h"))
        return CommandLine::Action::Help;
    *known = false;
    return CommandLine::Action::Invalid;
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments)
{
    CommandLine commandLine;
    bool optionsEnded = false;
    bool hasCommand = false;
    for (const QString& argument : arguments) {
        // Only the first "--" is dropped. After it everything is a file, so "-- --capture" opens a
        // file named "--capture".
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
        bool known = false;
        const Action action = actionForOption(argument, &known);
        if (!known) {
            commandLine.m_action = Action::Invalid;
            commandLine.m_error = QStringLiteral("unknown option %1").arg(argument);
            return commandLine;
        }
        // Help wins over what came before it and hides what follows: "--capture --help --bogus" is
        // Help, but "--bogus --help" is Invalid.
        if (action == Action::Help) {
            commandLine.m_action = Action::Help;
            return commandLine;
        }
        // Repeating the same command is accepted; only two different ones conflict. hasCommand is
        // needed because m_action starts as Open, which would differ from any command.
        if (hasCommand && commandLine.m_action != action) {
            commandLine.m_action = Action::Invalid;
            commandLine.m_error = QStringLiteral("--capture and --show cannot be combined");
            return commandLine;
        }
        hasCommand = true;
        commandLine.m_action = action;
    }
    if (hasCommand && !commandLine.m_paths.isEmpty()) {
        commandLine.m_action = Action::Invalid;
        commandLine.m_error = QStringLiteral("files cannot be given with --capture or --show");
    }
    return commandLine;
}

QString CommandLine::usage()
{
    return QStringLiteral(
        "Usage: tarvel [FILE...]\n"
        "       tarvel --capture | --show | --help\n"
        "\n"
        "Measures things on the screen. Tarvel keeps running in the background;\n"
        "a further start hands its work to the running copy.\n"
        "\n"
        "  FILE...     import PNG or TIFF images into the library and show the last\n"
        "              one; without files, show the newest capture\n"
        "  --capture   capture a part of the screen: drag a rectangle (Escape\n"
        "              cancels); it opens in the canvas window\n"
        "  --show      show the screenshots, or hide them when they are shown\n"
        "  -h, --help  show this text\n"
        "\n"
        "Bind --capture and --show to keys in your desktop's keyboard settings where\n"
        "Tarvel's own global shortcuts cannot reach (Wayland desktops).\n");
}

} // namespace tarvel
