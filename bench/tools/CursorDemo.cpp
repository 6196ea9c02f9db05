// Shows the nine cursors, one per cell (hover a cell to get its cursor), and
// the cursor readout following the pointer with the text given on the command
// line. With --write-images DIR it writes every cursor's artwork at scale 1
// and 2 as PNG files, with its hot spot marked in red on a copy, and exits.

#include "system/Cursors.h"
#include "system/ScreenGeometry.h"
#include "readout/CursorInfo.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>

using namespace tarvel;

namespace {

constexpr Cursors::Kind allKinds[] = {
    Cursors::Kind::Wand,
    Cursors::Kind::GrappleHorizontal,
    Cursors::Kind::GrappleVertical,
    Cursors::Kind::ResizeNorthWestSouthEast,
    Cursors::Kind::ResizeNorthEastSouthWest,
    Cursors::Kind::ResizeNorthSouth,
    Cursors::Kind::ResizeEastWest,
    Cursors::Kind::ZoomIn,
    Cursors::Kind::ZoomOut,
};

// Each cursor large on a grey checkerboard, so both its outline and its
// transparency show, and beside it the same with the hot spot's point in red.
bool writeImages(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    for (const Cursors::Kind kind : allKinds) {
        for (const int ratio : { 1, 2 }) {
            const QImage image = Cursors::image(kind, ratio);
            const QString base = QStringLiteral("%1/%2@%3x").arg(folder, Cursors::imageName(kind)).arg(ratio);
            if (image.isNull() || !image.save(base + ".png"))
                return false;
            const int zoom = 16 / ratio;
            QImage sheet(image.width() * zoom * 2 + zoom, image.height() * zoom, QImage::Format_ARGB32);
            QPainter painter(&sheet);
            for (int y = 0; y < sheet.height(); y += zoom)
                for (int x = 0; x < sheet.width(); x += zoom)
                    painter.fillRect(x, y, zoom, zoom, ((x + y) / zoom) % 2 ? QColor(150, 150, 150) : QColor(200, 200, 200));
            QImage plain = image;
            plain.setDevicePixelRatio(1);
            const QImage large = plain.scaled(plain.size() * zoom);
            painter.drawImage(0, 0, large);
            const int offset = image.width() * zoom + zoom;
            painter.drawImage(offset, 0, large);
            const QPoint spot = Cursors::hotSpot(kind) * ratio * zoom;
            painter.fillRect(offset + spot.x(), spot.y(), zoom * ratio, zoom * ratio, QColor(255, 0, 0, 160));
            painter.end();
            if (!sheet.save(base + "-sheet.png"))
                return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption writeOption("write-images", "Write the cursor artwork into this folder and exit.", "folder");
    const QCommandLineOption textOption("text", "The readout's text under \"new-line\".", "text", QString::fromUtf8("1234 × 567"));
    const QCommandLineOption previewOption("preview", "A text under \"preview-grapple\".", "text");
    parser.addOptions({ writeOption, textOption, previewOption });
    parser.process(application);

    if (parser.isSet(writeOption)) {
        if (!writeImages(parser.value(writeOption))) {
            std::fprintf(stderr, "tarvel-cursor-demo: could not write the images\n");
            return 1;
        }
        return 0;
    }

    QWidget window;
    window.setWindowTitle("Cursors");
    auto* grid = new QGridLayout(&window);
    int index = 0;
    for (const Cursors::Kind kind : allKinds) {
        auto* cell = new QLabel(Cursors::imageName(kind));
        cell->setAlignment(Qt::AlignCenter);
        cell->setMinimumSize(160, 80);
        cell->setStyleSheet("background: #d8d8d8;");
        cell->setCursor(Cursors::cursor(kind, window.devicePixelRatioF()));
        grid->addWidget(cell, index / 3, index % 3);
        ++index;
    }
    window.show();

    for (QScreen* screen : ScreenGeometry::screens()) {
        const QRectF frame = ScreenGeometry::globalFrame(screen);
        std::printf("screen %s: %s at %g,%g id %u\n", qPrintable(screen->name()), qPrintable(ScreenGeometry::name(screen)),
            frame.x(), frame.y(), ScreenGeometry::CGDirectDisplayID(screen));
    }
    std::fflush(stdout);

    CursorInfo* info = CursorInfo::sharedInstance();
    info->setTextForKey(parser.value(textOption), CursorInfo::newLineKey());
    if (parser.isSet(previewOption))
        info->setTextForKey(parser.value(previewOption), CursorInfo::previewGrappleKey());
    info->setEnabled(true);
    return application.exec();
}
