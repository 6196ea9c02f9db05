// A developer program that shows the dark controls and the canvas window's
// chrome, to look at them and try their behaviour. It is built, not
// installed.
//
//   tarvel-chrome-demo controls    the dark controls on a dark window
//   tarvel-chrome-demo overlay     the overlay window over the first screen
//   tarvel-chrome-demo windowed    the ordinary window with its toolbar
//
// Escape (or a click on the dimmed shroud) quits the overlay; Ctrl+W closes
// the windows.

#include "style/DarkStyle.h"
#include "canvasview/LayerView.h"
#include "canvasview/RulerView.h"
#include "style/UserFont.h"
#include "controls/BlackButton.h"
#include "controls/BlackScroller.h"
#include "controls/BlackSegmentedControl.h"
#include "controls/BlackSlider.h"
#include "controls/BlackSquare.h"
#include "controls/BlackTextField.h"
#include "window/BottomShadowView.h"
#include "window/CanvasWindow.h"
#include "window/CenteringClipView.h"
#include "window/ContentView.h"
#include "window/ScrollView.h"
#include "window/ShadowView.h"
#include "window/WindowImages.h"
#include "window/WindowResizerKnob.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTextStream>

#include <algorithm>
#include <cmath>

using namespace tarvel;

namespace {

constexpr double rulerThickness = 18;
constexpr double stripHeight = 96;
constexpr double topBarSpacing = 8;

// A stand-in for a capture: a made-up window with text lines and buttons.
class FakeScreenshot final : public QWidget {
public:
    FakeScreenshot(QSize size, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        resize(size);
        // The first fill in paintEvent() covers the whole widget, which this attribute requires:
        // Qt no longer clears the background beforehand.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(236, 236, 236));
        painter.fillRect(QRect(0, 0, width(), 28), QColor(214, 214, 214));
        painter.setPen(QColor(180, 180, 180));
        painter.drawLine(0, 28, width(), 28);
        const QColor dots[] = { QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64) };
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 3; ++i) {
            painter.setBrush(dots[i]);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPointF(14 + i * 20, 14), 6, 6);
        }
        // Off again so that the outline drawn at the end stays a sharp single pixel.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRect(0, 29, 180, height() - 29), QColor(224, 226, 230));
        // The remainder makes the lengths uneven without random numbers, so that each repaint
        // draws the same rows: 120, 103, 86, 119 and so on.
        for (int i = 0; i < 12; ++i)
            painter.fillRect(QRect(16, 48 + i * 26, 120 - (i * 17) % 50, 10), QColor(150, 156, 166));
        for (int i = 0; i < 16; ++i)
            painter.fillRect(QRect(210, 52 + i * 22, width() - 260 - (i * 53) % 220, 9), QColor(120, 120, 120));
        painter.fillRect(QRect(width() - 200, height() - 60, 160, 32), QColor(10, 120, 250));
        painter.fillRect(QRect(width() - 380, height() - 60, 160, 32), QColor(255, 255, 255));
        painter.setPen(QColor(190, 190, 190));
        // The pen's outline reaches one pixel past a rectangle's width and height, so 159 × 31
        // traces the edge of the 160 × 32 button.
        painter.drawRect(QRect(width() - 380, height() - 60, 159, 31));
    }
};

// The stand-in for the library strip: a few blank thumbnails.
class StripPlaceholder final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Draws six frames at a pitch of 148, the second in the selected look: a blue border, the
    // colour ThumbnailView::frameColor() gives for a selected view, and a caption at full opacity
    // instead of half.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DarkBackgroundColor());
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 6; ++i) {
            const QRectF frame(24 + i * 148, 14, 104, 56);
            painter.fillRect(frame.adjusted(-2, -2, 2, 2), i == 1 ? ColorWithRGB(0x0D72FE) : Qt::white);
            painter.fillRect(frame, QColor(200, 204, 210));
            painter.setPen(QColor(255, 255, 255, i == 1 ? 255 : 128));
            painter.setFont(UserFontOfSize(11));
            painter.drawText(QRectF(frame.x() - 20, frame.bottom() + 4, frame.width() + 40, 16), Qt::AlignCenter,
                QString("Today, 10:%1").arg(10 + i * 7));
        }
    }
};

// Returned without a parent, like the other make functions for bar parts; the caller has to give
// it one. names and tips are matched by index, so both need an entry for each of the seven
// segments.
BlackSegmentedControl* makeToolPicker()
{
    auto* picker = new BlackSegmentedControl;
    const char* names[] = { "ToolbarArrow", "ToolbarHand", "ToolbarMarquee", "ToolbarRectangle", "ToolbarLine",
        "ToolbarGrapple", "ToolbarZoom" };
    const char* tips[] = { "Move", "Hand", "Marquee", "Rectangle", "Line", "Grapple", "Zoom" };
    picker->setSegmentCount(7);
    for (int i = 0; i < 7; ++i) {
        picker->setTemplateImage(WindowImages::imageNamed(names[i]), i);
        picker->setWidth(34, i);
        picker->setToolTip(tips[i], i);
    }
    picker->setSelectedSegment(3);
    // Done after the images and widths are set, since they may decide the size hint; makeTopBar()
    // and makeControlsGallery() place neighbours by the resulting width.
    picker->resize(picker->sizeHint());
    return picker;
}

BlackSegmentedControl* makeScalePicker()
{
    auto* picker = new BlackSegmentedControl;
    picker->setSegmentCount(4);
    const char* names[] = { "Toolbar1x", "Toolbar2x", "Toolbar3x", "ToolbarCx" };
    for (int i = 0; i < 4; ++i) {
        picker->setTemplateImage(WindowImages::imageNamed(names[i]), i);
        picker->setWidth(i == 3 ? 40 : 34, i);
    }
    // Segments 1 to 3 get a selected gradient of their own; segment 0 keeps the control's default.
    // Selecting segment 1 below makes one of the custom gradients visible at the start.
    picker->setSelectedGradient(Gradient { ColorWithRGB(0xFFFFA0), ColorWithRGB(0xFFFFE0) }, 1);
    picker->setSelectedGradient(Gradient { ColorWithRGB(0xA0FFA0), ColorWithRGB(0xE0FFE0) }, 2);
    picker->setSelectedGradient(Gradient { ColorWithRGB(0xA0FFFF), ColorWithRGB(0xE0FFFF) }, 3);
    picker->setSelectedSegment(1);
    picker->resize(picker->sizeHint());
    return picker;
}

// The options of the zoom tool, as a stand-in for the inspector.
QWidget* makeInspector()
{
    auto* inspector = new QWidget;
    inspector->resize(260, 25);
    auto* group = new QButtonGroup(inspector);
    auto* in = new BlackButton(BlackButton::Type::Radio, "Zoom in", inspector);
    auto* out = new BlackButton(BlackButton::Type::Radio, "Zoom out", inspector);
    in->setGeometry(0, 2, in->sizeHint().width(), 20);
    out->setGeometry(in->width() + 12, 2, out->sizeHint().width(), 20);
    group->addButton(in);
    group->addButton(out);
    in->setChecked(true);
    auto* slider = new BlackSlider(Qt::Horizontal, inspector);
    slider->setRange(0, 66);
    slider->setValue(3);
    // right() is the last pixel inside a rectangle, x + width - 1, so adding 14 leaves a gap of
    // 13, and adding 1 below gives the width that just holds the slider.
    slider->setGeometry(out->geometry().right() + 14, 2, 100, 21);
    inspector->resize(slider->geometry().right() + 1, 25);
    return inspector;
}

// The top bar: tool picker, inspector and scale picker in a row.
QWidget* makeTopBar(double left, double right, double top, double bottom)
{
    // The four arguments are margins around the row. With makeTopBar(8, 8, 9, 6) the tools start
    // at (8, 9) and the bar is 15 taller than the tool picker, whose height alone counts.
    auto* bar = new QWidget;
    QWidget* tools = makeToolPicker();
    QWidget* inspector = makeInspector();
    QWidget* scale = makeScalePicker();
    // setParent() puts a widget at (0, 0) of its new parent, so the moves must come after it.
    for (QWidget* part : { tools, inspector, scale })
        part->setParent(bar);
    const int height = tools->height();
    tools->move(int(left), int(top));
    inspector->move(int(left + tools->width() + topBarSpacing), int(top));
    scale->move(int(left + tools->width() + topBarSpacing + inspector->width() + topBarSpacing), int(top));
    bar->setMinimumSize(int(scale->geometry().right() + 1 + right), int(top + height + bottom));
    // OverlayDemo::_layOutPanel() reads this height back, so the bar must have its full size when
    // returned.
    bar->resize(bar->minimumSize());
    return bar;
}

// The bottom view: the rulers, the canvas scroll view and the strip.
class BottomView final : public LayerView {
public:
    BottomView(QSize documentSize, QWidget* parent = nullptr)
        : LayerView(parent)
    {
        horizontalRuler = new RulerView(this);
        verticalRuler = new RulerView(this);
        verticalRuler->setVertical(true);
        scrollView = new ScrollView(this);
        scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scrollView->setDocumentView(new FakeScreenshot(documentSize));
        scrollView->contentView()->setHorizontalRulerView(horizontalRuler);
        scrollView->contentView()->setVerticalRulerView(verticalRuler);
        strip = new StripPlaceholder(this);
        // Made after the strip, so it is stacked above it and can shade its top edge.
        stripShadow = new BottomShadowView(this);
        corner = new BlackSquare(this);
    }

    RulerView* horizontalRuler;
    RulerView* verticalRuler;
    ScrollView* scrollView;
    StripPlaceholder* strip;
    BottomShadowView* stripShadow;
    BlackSquare* corner;

protected:
    // With bounds of 1000 × 700 the canvas gets 700 - 96 - 18 = 586: the corner and horizontal
    // ruler fill the top 18, the scroll view and vertical ruler run from 18 to 604, and the strip
    // takes the last 96. The places are whole-number widget coordinates, y down.
    void layoutSubviews() override
    {
        LayerView::layoutSubviews();
        const QRectF area = bounds();
        // An area lower than 114 would make this negative.
        const double canvasHeight = std::max(0.0, area.height() - stripHeight - rulerThickness);
        corner->setGeometry(0, 0, int(rulerThickness), int(rulerThickness));
        horizontalRuler->setGeometry(int(rulerThickness), 0, int(area.width() - rulerThickness), int(rulerThickness));
        verticalRuler->setGeometry(0, int(rulerThickness), int(rulerThickness), int(canvasHeight));
        scrollView->setGeometry(int(rulerThickness), int(rulerThickness), int(area.width() - rulerThickness), int(canvasHeight));
        strip->setGeometry(0, int(area.height() - stripHeight), int(area.width()), int(stripHeight));
        stripShadow->setGeometry(0, int(area.height() - stripHeight), int(area.width()), 6);
    }
};

// The overlay: shroud, shadow and rounded panel on a borderless window.
class OverlayDemo final : public QObject, public ContentViewDelegate, public WindowResizerKnobDelegate,
                          public CanvasWindowDelegate {
public:
    // Siblings are stacked in the order they are made, so the order here is shroud, shadow, panel.
    // Inside the panel, _layOutPanel() needs the top bar, bottom view and knob, and is called
    // last.
    OverlayDemo()
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect screenFrame = screen->geometry();
        window = new CanvasWindow(CanvasWindow::Style::Borderless, screenFrame);
        window->setDelegate(this);
        window->setFloatsAboveOtherWindows(true);

        auto* root = new LayerView;
        window->setContentView(root);
        root->resize(screenFrame.size());

        shroud = new ContentView(QRectF(QPointF(), QSizeF(screenFrame.size())), root);
        shroud->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.5));
        shroud->setDelegate(this);

        // The panel: the screen less 16 points on every side, at most 1920 wide.
        const QRect visible = screen->availableGeometry();
        // The larger of the two reserved margins counts for both sides, which keeps the panel
        // centred. On a 1440 × 900 screen with 24 reserved at the top only, the insets are 16 and
        // 40 and the panel is 1408 × 820.
        const double insetX = std::max(visible.left() - screenFrame.left(), screenFrame.right() - visible.right()) + 16;
        const double insetY = std::max(visible.top() - screenFrame.top(), screenFrame.bottom() - visible.bottom()) + 16;
        QRectF panel(insetX, insetY, screenFrame.width() - 2 * insetX, screenFrame.height() - 2 * insetY);
        // On a 2560-wide screen without side margins the width would be 2528; it becomes 1920,
        // starting at 320.
        if (panel.width() > 1920) {
            panel.setWidth(1920);
            panel.moveLeft(std::round((screenFrame.width() - 1920) * 0.5));
        }

        shadow = new ShadowView(panel, root);
        shadow->setBackgroundColor(DarkBackgroundColor());
        shadow->setCornerRadius(8);
        shadow->setShadow(ViewShadow { Qt::black, QPointF(0, 4), 16 });

        content = new ContentView(panel, root);
        content->setBackgroundColor(DarkBackgroundColor());
        content->setCornerRadius(8);
        content->setDelegate(this);

        topBar = makeTopBar(8, 8, 9, 6);
        topBar->setParent(content);
        bottom = new BottomView(QSize(2200, 1300), content);
        knob = new WindowResizerKnob(content);
        knob->setDelegate(this);
        _layOutPanel();
    }

    // The shroud and the panel share this delegate, so the sender decides: a click on the panel's
    // own surface leaves the window open.
    void contentViewClickedWithEvent(ContentView* view, QMouseEvent*) override
    {
        if (view == shroud)
            window->close();
    }

    bool windowCancelOperation(CanvasWindow* canvasWindow, QObject*) override
    {
        canvasWindow->close();
        return true;
    }

    // Taken anew for each drag, as the limits depend on the root's present size. For 1440 × 900
    // the maximum is 1376 × 836 at (32, 32) and the minimum 640 × 480 at (400, 210), both centred
    // like the panel.
    void windowResizerKnobWillStartDrag(WindowResizerKnob*) override
    {
        frameAtStart = content->frame();
        const QRectF area = window->contentView()->rect();
        maximum = area.adjusted(32, 32, -32, -32);
        minimum = QRectF(std::round((area.width() - 640) * 0.5), std::round((area.height() - 480) * 0.5), 640, 480);
    }

    // The panel grows about its centre, so each edge moves by the drag and the size changes by
    // twice that. Deltas are totals since the press and are applied to frameAtStart; adding them
    // to the current frame would count earlier movements again. From (100, 100, 800, 600), 10
    // right and 5 down arrive as 10 and -5 and give (90, 95, 820, 610).
    void windowResizerKnobDidDrag(WindowResizerKnob*, double deltaX, double deltaY) override
    {
        // The root is not flipped: y grows upward, as the knob reports it.
        QRectF frame(frameAtStart.x() - deltaX, frameAtStart.y() + deltaY, frameAtStart.width() + 2 * deltaX,
            frameAtStart.height() - 2 * deltaY);
        // Each axis is limited by itself. QRectF::setX() moves the left edge and keeps the right
        // one, which changes the width, so setWidth() has to follow it.
        if (frame.width() > maximum.width()) {
            frame.setX(maximum.x());
            frame.setWidth(maximum.width());
        }
        if (frame.height() > maximum.height()) {
            frame.setY(maximum.y());
            frame.setHeight(maximum.height());
        }
        // Checked after the maximum, so the minimum wins where they conflict: a root narrower than
        // 704 has a maximum width below 640.
        if (frame.width() < minimum.width()) {
            frame.setX(minimum.x());
            frame.setWidth(minimum.width());
        }
        if (frame.height() < minimum.height()) {
            frame.setY(minimum.y());
            frame.setHeight(minimum.height());
        }
        // The shadow takes the limited frame too, or it would show beside the panel; the children
        // are then fitted to the new bounds.
        content->setFrame(frame);
        shadow->setFrame(frame);
        _layOutPanel();
    }

    // Nothing is left to do, as the knob reports the release as a movement before this call.
    void windowResizerKnobWillEndDrag(WindowResizerKnob*) override { }

    CanvasWindow* window;
    ContentView* shroud;
    ShadowView* shadow;
    ContentView* content;
    QWidget* topBar;
    BottomView* bottom;
    WindowResizerKnob* knob;
    QRectF frameAtStart;
    QRectF maximum;
    QRectF minimum;

private:
    void _layOutPanel()
    {
        const QRectF area = content->bounds();
        const double top = topBar->height();
        // The content view is not flipped: the top bar sits at the top.
        topBar->setGeometry(0, 0, int(area.width()), int(top));
        // setFrame() measures y upward, so a y of 0 puts the bottom view on the panel's lower
        // edge, beneath the bar.
        bottom->setFrame(QRectF(0, 0, area.width(), area.height() - top));
        knob->setGeometry(int(area.width()) - 16, int(area.height()) - 16, 16, 16);
        // The bottom view covers the same corner, so the knob has to lie above it to be seen and
        // pressed.
        knob->raise();
    }
};

QWidget* makeControlsGallery()
{
    auto* window = new CanvasWindow(CanvasWindow::Style::Titled, QRect(40, 40, 760, 560));
    window->setWindowTitle("Dark controls");
    auto* root = new QWidget;
    window->setContentView(root);

    const auto label = [root](const QString& text, int x, int y) {
        auto* caption = new QLabel(text, root);
        caption->setFont(UserFontOfSize(11));
        QPalette colors = caption->palette();
        colors.setColor(QPalette::WindowText, QColor(140, 140, 140));
        caption->setPalette(colors);
        caption->move(x, y);
        caption->adjustSize();
    };

    label("Tool picker and scale picker (BlackSegmentedControl)", 20, 14);
    QWidget* tools = makeToolPicker();
    tools->setParent(root);
    tools->move(20, 34);
    QWidget* scale = makeScalePicker();
    scale->setParent(root);
    scale->move(tools->geometry().right() + 16, 34);

    label("Radio buttons, image buttons, slider (BlackButton, BlackSlider)", 20, 78);
    auto* group = new QButtonGroup(root);
    auto* horizontal = new BlackButton(BlackButton::Type::Radio, "Horizontal", root);
    auto* vertical = new BlackButton(BlackButton::Type::Radio, "Vertical", root);
    auto* disabled = new BlackButton(BlackButton::Type::Radio, "Disabled", root);
    // The disabled button is left out of the group, so it takes no part in the group's choice
    // between the other two.
    group->addButton(horizontal);
    group->addButton(vertical);
    horizontal->setGeometry(20, 98, horizontal->sizeHint().width(), 20);
    vertical->setGeometry(130, 98, vertical->sizeHint().width(), 20);
    disabled->setGeometry(230, 98, disabled->sizeHint().width(), 20);
    disabled->setEnabled(false);
    vertical->setChecked(true);
    auto* deleteButton = new BlackButton(BlackButton::Type::MomentaryPushIn, root);
    deleteButton->setImage(WindowImages::imageNamed("DeleteNormal"));
    deleteButton->setGeometry(340, 98, 17, 18);
    auto* pressedButton = new BlackButton(BlackButton::Type::MomentaryPushIn, root);
    pressedButton->setImage(WindowImages::imageNamed("DeletePressed"));
    pressedButton->setGeometry(366, 98, 17, 18);
    auto* slider = new BlackSlider(Qt::Horizontal, root);
    slider->setRange(0, 66);
    slider->setValue(20);
    slider->setGeometry(400, 97, 200, 21);
    auto* pressedSlider = new BlackSlider(Qt::Horizontal, root);
    pressedSlider->setRange(0, 66);
    pressedSlider->setValue(50);
    pressedSlider->setSliderDown(true);
    pressedSlider->setGeometry(620, 97, 120, 21);

    label("Text fields (BlackTextField): with background, without, being edited", 20, 134);
    auto* field = new BlackTextField("1200 × 800", root);
    field->setGeometry(20, 154, 160, 22);
    auto* plain = new BlackTextField("No background", root);
    plain->setDrawsBackground(false);
    plain->setGeometry(200, 154, 160, 22);
    auto* editing = new BlackTextField("Editing: selected", root);
    editing->setGeometry(380, 154, 200, 22);
    editing->setObjectName("editing");

    label("Scroll bars, corner squares, scroll views (BlackScroller, BlackSquare, ScrollView)", 20, 192);
    auto* verticalBar = new BlackScroller(Qt::Vertical, root);
    // Qt takes range plus page step as the document's length: 300 + 100 here, a quarter of it in
    // view, and 300 + 200 for the horizontal bar, two fifths in view.
    verticalBar->setRange(0, 300);
    verticalBar->setPageStep(100);
    verticalBar->setValue(80);
    verticalBar->setGeometry(20, 212, 15, 160);
    auto* horizontalBar = new BlackScroller(Qt::Horizontal, root);
    horizontalBar->setRange(0, 300);
    horizontalBar->setPageStep(200);
    horizontalBar->setValue(250);
    horizontalBar->setGeometry(50, 212, 200, 15);
    auto* looseSquare = new BlackSquare(root);
    looseSquare->setGeometry(50, 240, 30, 30);
    auto* emptyBar = new BlackScroller(Qt::Horizontal, root);
    emptyBar->setGeometry(50, 284, 200, 15);

    auto* big = new ScrollView(root);
    big->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    big->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    big->setDocumentView(new FakeScreenshot(QSize(900, 700)));
    big->setGeometry(280, 212, 220, 160);
    // A scroll bar limits a value to its range, so the document and the size are set first.
    big->horizontalScrollBar()->setValue(120);
    big->verticalScrollBar()->setValue(40);
    auto* small = new ScrollView(root);
    small->setDocumentView(new FakeScreenshot(QSize(140, 80)));
    small->setGeometry(520, 212, 220, 160);

    // The lowest samples end at 372, so 400 is enough; this replaces the height of 560 given
    // above.
    window->resize(760, 400);
    editing->setFocus();
    // Skips the nine characters of "Editing: " and selects the eight of "selected".
    editing->setSelection(9, 8);
    return window;
}

CanvasWindow* makeWindowed()
{
    auto* window = new CanvasWindow(CanvasWindow::Style::Titled, QRect(60, 60, 1000, 700));
    window->setWindowTitle("Tarvel");
    window->setMinimumSize(780, 320);
    window->setToolbarView(makeTopBar(0, 0, 9, 6));
    auto* bottom = new BottomView(QSize(1400, 900));
    window->setContentView(bottom);
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Read after QApplication is made, which removes the options it recognises from argc and argv,
    // so argv[1] is the mode even after one of those. Without an argument the controls are shown.
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("controls");
    if (mode == "overlay") {
        // Lives on the stack past exec(), because the window, shroud, panel and knob call it as
        // their delegate while events are handled.
        OverlayDemo demo;
        demo.window->makeKeyAndOrderFront();
        return application.exec();
    }
    if (mode == "windowed") {
        CanvasWindow* window = makeWindowed();
        window->makeKeyAndOrderFront();
        return application.exec();
    }
    // An unknown mode ends with status 2 before a window is made.
    if (mode != "controls") {
        QTextStream(stderr) << "usage: tarvel-chrome-demo [controls|overlay|windowed]\n";
        return 2;
    }
    QWidget* gallery = makeControlsGallery();
    gallery->show();
    return application.exec();
}
