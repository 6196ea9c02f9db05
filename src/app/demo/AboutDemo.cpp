// A developer program that shows the About window, to look at it on screen
// (QT_SCALE_FACTOR=2 shows it at scale 2). It is built, not installed; web
// addresses are printed instead of opened.
//
//   tarvel-about-demo          the About window
//   tarvel-about-demo legal    the legal notices

#include "app/AboutWindowController.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    tarvel::AboutWindowController controller([](const QString& address) {
        std::printf("open %s\n", qPrintable(address));
        std::fflush(stdout);
        return true;
    });
    if (application.arguments().value(1) == u"legal")
        controller.viewAcknowledgements();
    else
        controller.showWindow();
    return application.exec();
}
