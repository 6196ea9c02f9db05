// tarvel-canvas-demo: a canvas view of an application-like screenshot with
// guides, lines (some crossing, with their labels), rectangles, a marquee
// and the knobs of a selected rectangle, between the two rulers, at the
// magnification given on the command line. Presses select and move objects
// as the move tool does.
//
//   tarvel-canvas-demo [--magnification M] [--center X,Y] [--quit-after MS]

#include "CanvasScene.h"

#include "analysis/Screenshot.h"
#include "canvasview/CanvasView.h"
#include "canvasview/RulerView.h"
#include "canvasview/ResizeKnobView.h"
#include "model/Canvas.h"
#include "model/Guide.h"
#include "model/Line.h"
#include "model/Marquee.h"
#include "model/Rectangle.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGridLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>

using namespace tarvel;

namespace {

void addObjects(Canvas& canvas)
{
    for (const double x : { 183.0, 620.0 })
        canvas.addCanvasObject(Guide::guideWithOffset(x, true));
    for (const double y : { 68.0, 440.0 })
        canvas.addCanvasObject(Guide::guideWithOffset(y, false));

    const auto addLine = [&](const QRectF& rect, bool vertical) {
        auto line = Line::lineVertical(vertical);
        line->setRect(rect);
        canvas.addCanvasObject(line);
    };
    // Around the first window's content: a vertical line crossed by two
    // horizontal ones below its middle, and a horizontal line crossed by a
    // vertical one.
    addLine(QRectF(420, 68, 1, 332), true);
    addLine(QRectF(220, 240, 380, 1), false);
    addLine(QRectF(220, 252, 380, 1), false);
    addLine(QRectF(250, 330, 300, 1), false);
    addLine(QRectF(300, 300, 1, 80), true);
    addLine(QRectF(700, 120, 1, 260), true);
    addLine(QRectF(640, 470, 520, 1), false);

    auto selected = Rectangle::rectangle();
    selected->setRect(QRectF(221, 171, 262, 23));
    canvas.addCanvasObject(selected);
    auto other = Rectangle::rectangle();
    other->setRect(QRectF(640, 510, 200, 120));
    canvas.addCanvasObject(other);
    canvas.selectObject(selected);

    auto marquee = std::make_shared<Marquee>();
    marquee->setRect(QRectF(880, 80, 180, 110));
    canvas.addCanvasObject(marquee);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption magnificationOption("magnification", "The canvas magnification.", "M", "1");
    const QCommandLineOption centerOption("center", "The canvas point to centre, as X,Y.", "X,Y", "410,246");
    const QCommandLineOption quitOption("quit-after", "Quit after this many milliseconds.", "MS");
    parser.addOptions({ magnificationOption, centerOption, quitOption });
    parser.process(application);

    bool valid = false;
    const double magnification = parser.value(magnificationOption).toDouble(&valid);
    if (!valid || magnification <= 0) {
        std::fprintf(stderr, "tarvel-canvas-demo: the magnification must be a positive number\n");
        return 1;
    }
    const QStringList center = parser.value(centerOption).split(',');
    bool validX = false;
    bool validY = false;
    const QPointF centerPoint(center.value(0).toDouble(&validX), center.value(1).toDouble(&validY));
    if (center.size() != 2 || !validX || !validY) {
        std::fprintf(stderr, "tarvel-canvas-demo: the centre must read X,Y\n");
        return 1;
    }

    scene::SceneEditor scene;
    CanvasView* view = scene.editImage(scene::makeApplicationScreenshot(1240, 800));
    const std::shared_ptr<Canvas> canvas = scene.editor().sharedCanvas();
    // The demo shows every kind at once, the marquee too.
    canvas->setGroupNameHidden(Marquee::groupName(), false);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Canvas view"));
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto* horizontalRuler = new RulerView;
    horizontalRuler->setFixedHeight(20);
    auto* verticalRuler = new RulerView;
    verticalRuler->setVertical(true);
    verticalRuler->setFixedWidth(20);
    auto* scrollArea = new QScrollArea;
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setAlignment(Qt::AlignCenter);
    scrollArea->setBackgroundRole(QPalette::Dark);
    auto* corner = new QWidget;
    corner->setAutoFillBackground(true);
    corner->setPalette(QPalette(QColor(25, 25, 25)));
    grid->addWidget(corner, 0, 0);
    grid->addWidget(horizontalRuler, 0, 1);
    grid->addWidget(verticalRuler, 1, 0);
    grid->addWidget(scrollArea, 1, 1);

    scrollArea->setWidget(view);
    addObjects(*canvas);
    // The selected rectangle's bottom-right knob stands for the window's
    // selected edge.
    scene.editor().setSelectedEdge(ResizeKnobView::BottomRight);

    const auto updateRulers = [=] {
        horizontalRuler->setOffset(view->x());
        verticalRuler->setOffset(view->y());
    };
    QObject::connect(scrollArea->horizontalScrollBar(), &QScrollBar::valueChanged, updateRulers);
    QObject::connect(scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, updateRulers);

    const QRect available = window.screen()->availableGeometry();
    window.resize(std::min(1200, available.width() - 40), std::min(800, available.height() - 40));
    window.move(available.topLeft() + QPoint(20, 20));
    window.show();

    // Zoom once the scroll area has its size, so that centring knows it.
    QTimer::singleShot(0, [=] {
        // Centring happens only with a change of magnification.
        if (view->magnification() == magnification)
            view->setMagnification(magnification * 2);
        view->setMagnificationCenteredAtCanvasPoint(magnification, centerPoint);
        horizontalRuler->setMagnification(magnification);
        verticalRuler->setMagnification(magnification);
        updateRulers();
    });
    if (parser.isSet(quitOption))
        QTimer::singleShot(parser.value(quitOption).toInt(), &application, &QApplication::quit);
    return application.exec();
}
