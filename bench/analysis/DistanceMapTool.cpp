// tarvel-distance-map IMAGE DIR [--grapple X Y [--threshold T]]
//
// Reads IMAGE as the application reads a capture, builds its distance
// planes and writes them into DIR as "vertical.tiff" and "horizontal.tiff",
// the files the canvas's debugging dump writes. With --grapple it also
// prints the grapple's vertical and horizontal runs at pixel (X, Y).

#include "analysis/GrappleCalculatorRegistry.h"
#include "analysis/GrappleCalculatorProtocol.h"
#include "analysis/ImageDistanceMap.h"
#include "analysis/Screenshot.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <limits>
#include <optional>

namespace {

using namespace tarvel;

// An empty grapple means that no scan was asked for. The threshold has a meaning only together
// with it, which parse enforces.
struct Arguments {
    QString image;
    QString folder;
    std::optional<std::pair<quint64, quint64>> grapple;
    quint8 threshold = 0;
};

constexpr const char* usage = "usage: tarvel-distance-map IMAGE DIR [--grapple X Y [--threshold T]]\n";

int fail(const QString& message)
{
    std::fprintf(stderr, "tarvel-distance-map: %s\n", qPrintable(message));
    return 1;
}

// Accepts a whole decimal number from 0 to limit, the limit included. With a limit of 255, "255"
// gives 255, while "256", "-1", "abc" and an empty text give no value.
std::optional<quint64> parseUnsigned(const QString& text, quint64 limit)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    if (!ok || value > limit)
        return std::nullopt;
    return value;
}

// Walks the list once, taking the values after an option along with it, and returns nothing with
// error set at the first problem. Options may stand before, between or after the two paths, and a
// repeated option overrides its earlier value.
std::optional<Arguments> parse(const QStringList& list, QString& error)
{
    Arguments arguments;
    QStringList positional;
    for (qsizetype index = 0; index < list.size(); ++index) {
        const QString& argument = list[index];
        if (argument == "--grapple") {
            // Both values must exist before they are read. In a list of five with the option at
            // index 2, 2 + 2 = 4 is still a valid index; with four entries it is not.
            if (index + 2 >= list.size()) {
                error = "--grapple needs X and Y";
                return std::nullopt;
            }
            const auto x = parseUnsigned(list[index + 1], std::numeric_limits<int>::max());
            const auto y = parseUnsigned(list[index + 2], std::numeric_limits<int>::max());
            if (!x || !y) {
                error = QString("invalid grapple point %1 %2").arg(list[index + 1], list[index + 2]);
                return std::nullopt;
            }
            arguments.grapple = std::pair { *x, *y };
            // Skips X and Y; the loop's own increment then moves past them, so they are not taken
            // for paths.
            index += 2;
        } else if (argument == "--threshold") {
            const auto threshold = index + 1 < list.size() ? parseUnsigned(list[index + 1], 255) : std::nullopt;
            if (!threshold) {
                error = "--threshold needs a number from 0 to 255";
                return std::nullopt;
            }
            arguments.threshold = quint8(*threshold);
            ++index;
        } else if (argument.startsWith("--")) {
            error = QString("unknown option %1").arg(argument);
            return std::nullopt;
        } else {
            positional << argument;
        }
    }
    if (positional.size() != 2) {
        error = "expected an image and a folder";
        return std::nullopt;
    }
    // Checked after the loop so that the two options can come in either order. The list is
    // searched because the stored threshold cannot tell an explicit 0 from the default.
    if (list.contains("--threshold") && !arguments.grapple) {
        error = "--threshold needs --grapple";
        return std::nullopt;
    }
    arguments.image = positional[0];
    arguments.folder = positional[1];
    return arguments;
}

} // namespace

// Exits with 0 on success, 1 when reading, building the folder or writing fails, and 2 for a wrong
// command line.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList list = application.arguments();
    list.removeFirst();
    // Looked for before parsing, so help is given even when the other arguments are incomplete.
    if (list.contains("-h") || list.contains("--help")) {
        std::fputs(usage, stdout);
        return 0;
    }
    QString error;
    const std::optional<Arguments> arguments = parse(list, error);
    if (!arguments) {
        std::fputs(usage, stderr);
        // fail returns 1, and the addition makes it the 2 that marks a usage error.
        return fail(error) + 1;
    }

    const auto screenshot = Screenshot::screenshotWithContentsOfFile(arguments->image);
    if (!screenshot)
        return fail(QString("cannot read an image from %1").arg(arguments->image));
    // Coordinates count from 0, so in an image 100 pixels wide 99 is the last valid x. This has to
    // precede the scan, which indexes the planes at the point.
    if (arguments->grapple
        && (arguments->grapple->first >= screenshot->width() || arguments->grapple->second >= screenshot->height()))
        return fail(QString("the point %1 %2 is outside the %3 × %4 image")
                        .arg(arguments->grapple->first)
                        .arg(arguments->grapple->second)
                        .arg(screenshot->width())
                        .arg(screenshot->height()));
    if (!QDir().mkpath(arguments->folder))
        return fail(QString("cannot make the folder %1").arg(arguments->folder));

    const auto map = ImageDistanceMap::create(screenshot->image());
    // The observer is registered before the build starts, so the notification cannot be missed.
    // The token is kept in a variable that lives until main ends, past the event loop that needs
    // it.
    const NotificationToken ready = NotificationCenter::defaultCenter().addObserver(
        ImageDistanceMapReadyNotification, map.get(), [](const Notification&) { QCoreApplication::quit(); });
    map->buildMaps();
    // Blocks until the ready notification makes the observer quit the loop. Writing and scanning
    // come after it because both need finished planes.
    application.exec();

    if (!map->writePlanes(arguments->folder))
        return fail(QString("cannot write the planes into %1").arg(arguments->folder));

    if (arguments->grapple) {
        const GrappleCalculatorProtocol* calculator = GrappleCalculatorRegistry::shared().lastRegistered();
        const auto [x, y] = *arguments->grapple;
        quint64 y1 = 0, y2 = 0, x1 = 0, x2 = 0;
        // Each direction reads its own plane; the results are the two ends of the run, printed
        // below in the same order.
        calculator->calculateVerticalGrapple(map->verticalPlane(), map->width(), map->height(), x, y,
            arguments->threshold, &y1, &y2);
        calculator->calculateHorizontalGrapple(map->horizontalPlane(), map->width(), map->height(), x, y,
            arguments->threshold, &x1, &x2);
        std::printf("vertical %llu %llu\n", static_cast<unsigned long long>(y1), static_cast<unsigned long long>(y2));
        std::printf("horizontal %llu %llu\n", static_cast<unsigned long long>(x1), static_cast<unsigned long long>(x2));
    }
    return 0;
}
