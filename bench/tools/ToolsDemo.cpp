// tarvel-tools-demo: the seven tools on a canvas of a desktop-like picture
// (or of an image file), in a window that plays the canvas window: the tool
// shortcuts (v, h, m, r, l, g, z), the space bar's temporary hand, option
// for the grapple's orientation and the zoom's direction, and the cursor
// readout while drawing. A few guides and a rectangle stop the grapple.
//
//   tarvel-tools-demo [--tool NAME] [--image PATH] [--magnification M] [--quit-after MS]

#include "ToolsTestController.h"
#include "TestImages.h"

#include "readout/CursorInfo.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace tarvel;

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The measuring tools on a canvas."));
    parser.addHelpOption();
    const QCommandLineOption toolOption(QStringLiteral("tool"),
        QStringLiteral("The tool selected at start: move, hand, marquee, rectangle, line, grapple or zoom."),
        QStringLiteral("name"), QStringLiteral("grapple"));
    const QCommandLineOption imageOption(QStringLiteral("image"), QStringLiteral("An image file to measure on."),
        QStringLiteral("path"));
    const QCommandLineOption magnificationOption(QStringLiteral("magnification"),
        QStringLiteral("The zoom factor at start."), QStringLiteral("factor"), QStringLiteral("1"));
    const QCommandLineOption quitOption(QStringLiteral("quit-after"),
        QStringLiteral("Quits after this many milliseconds."), QStringLiteral("ms"));
    parser.addOptions({ toolOption, imageOption, magnificationOption, quitOption });
    parser.process(application);

    QImage image;
    if (parser.isSet(imageOption)) {
        image = QImage(parser.value(imageOption));
        if (image.isNull()) {
            std::fprintf(stderr, "tarvel-tools-demo: cannot read the image %s\n", qPrintable(parser.value(imageOption)));
            return 1;
        }
    } else {
        image = test::userInterfaceImage(1400, 900, 3);
    }
    bool magnificationIsNumber = false;
    const double magnification = parser.value(magnificationOption).toDouble(&magnificationIsNumber);
    if (!magnificationIsNumber || magnification <= 0) {
        std::fprintf(stderr, "tarvel-tools-demo: the magnification must be a positive number\n");
        return 1;
    }

    QTemporaryDir folder;
    test::ToolsTestController controller(folder.filePath(QStringLiteral("defaults.ini")), QSize(1200, 800));
    QScrollArea* window = controller.scrollArea();
    window->setWindowTitle(QStringLiteral("Tarvel tools"));
    window->move(QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(20, 20));
    window->show();
    controller.showScreenshot(Screenshot::screenshotWithImage(image), magnification);

    Canvas& canvas = *controller.canvas();
    canvas.addCanvasObject(Guide::guideWithOffset(std::round(image.height() * 0.3), false));
    canvas.addCanvasObject(Guide::guideWithOffset(std::round(image.width() * 0.7), true));
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(std::round(image.width() * 0.05), std::round(image.height() * 0.75), 160, 60));
    canvas.addCanvasObject(rectangle);

    // Tells of every change of the tool, so that a script driving the demo
    // can follow the shortcuts.
    QObject::connect(&controller.toolbox(), &Toolbox::selectedToolChanged, &application, [](Tool* tool) {
        std::printf("selected tool: %s\n", tool ? qPrintable(tool->name()) : "none");
        std::fflush(stdout);
    });
    controller.toolbox().setSelectedToolName(parser.value(toolOption));
    if (!controller.selectedTool()) {
        std::fprintf(stderr, "tarvel-tools-demo: no tool is called %s\n", qPrintable(parser.value(toolOption)));
        return 1;
    }
    CursorInfo::sharedInstance()->setEnabled(true);
    window->setFocus();
    window->activateWindow();

    if (parser.isSet(quitOption))
        QTimer::singleShot(parser.value(quitOption).toInt(), &application, &QApplication::quit);
    const int status = application.exec();
    CursorInfo::sharedInstance()->setEnabled(false);
    return status;
}
