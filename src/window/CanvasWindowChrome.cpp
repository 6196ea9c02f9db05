/*
 * Builds the canvas window's long-lived views once, then puts them into a succession of windows. A
 * rebuild takes two calls in order: replaceWindow() pulls the reusable views out of the old window
 * and makes a new one, and assembleWindow() fills it for the mode recorded in m_overlay. An
 * overlay gets a stack of backdrop, shroud, shadow and panel sized through setPanelFrame(), which
 * the knob's drags also use; a windowed one gets a toolbar, a menu bar and its stored frame. Views
 * are held in QPointers, which turn null when Qt deletes a view along with its parent, hence the
 * null tests throughout.
 */
#include "window/CanvasWindowChrome.h"

#include "canvasview/CanvasView.h"
#include "style/DarkStyle.h"
#include "model/Canvas.h"
#include "platform/CompositingManager.h"
#include "platform/ScreenPicture.h"
#include "canvasview/RulerView.h"
#include "platform/UserDefaults.h"
#include "controls/BlackScroller.h"
#include "controls/BlackSegmentedControl.h"
#include "controls/ImageButton.h"
#include "settings/MeasurementText.h"
#include "settings/Preferences.h"
#include "system/ScreenGeometry.h"
#include "tools/GrappleTool.h"
#include "tools/GrappleToolOptionsView.h"
#include "tools/MagnificationManager.h"
#include "tools/ToolRegistry.h"
#include "tools/Toolbox.h"
#include "tools/ZoomTool.h"
#include "tools/ZoomToolOptionsView.h"
#include "window/BottomShadowView.h"
#include "window/CanvasBottomView.h"
#include "window/CanvasTopBarView.h"
#include "window/CanvasWindow.h"
#include "window/CanvasWindowBackdropView.h"
#include "window/CanvasWindowMenu.h"
#include "window/CanvasWindowRootView.h"
#include "window/CaptureUnavailableView.h"
#include "window/CenteringClipView.h"
#include "window/ContentView.h"
#include "window/ControllerResources.h"
#include "window/DebuggerEnvironment.h"
#include "window/GrappleHelpPopover.h"
#include "window/LibraryCollectionView.h"
#include "window/OverlayPanelGeometry.h"
#include "window/PendingResizeEvents.h"
#include "window/ScrollView.h"
#include "window/ShadowView.h"
#include "window/StoredWindowFrame.h"
#include "window/ToolInspectorView.h"
#include "window/WindowImages.h"
#include "window/WindowResizerKnob.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarvel {

namespace {

// Shared by the two pickers and the inspector, so that the controls of the top bar have one
// height.
constexpr double pickerHeight = 25;
constexpr double inspectorWidth = 260;
constexpr QSize windowedDefaultSize(800, 600);
// Used both as the root view's minimum and as the minimum for a frame read back from the defaults,
// so that the two agree.
constexpr QSize windowedMinimumContentSize(780, 320);

// Written by saveWindowFrame() and read by restoreWindowFrame(); under another key, frames already
// stored are no longer found.
const QString windowFrameKey = QStringLiteral("NSWindow Frame CanvasWindow");

// The empty document shown while there is no canvas. Each call makes a new widget, which the
// caller hands to the scroll view; the attribute keeps Qt from filling it with a background.
QWidget* plainDocumentView()
{
    auto* view = new QWidget;
    view->setAttribute(Qt::WA_NoSystemBackground);
    return view;
}

} // namespace

// Makes the views but no window: until replaceWindow() has run, canvasWindow() is null and
// assembleWindow() returns at once.
CanvasWindowChrome::CanvasWindowChrome(Toolbox& toolbox, MagnificationManager& magnificationManager, Preferences& preferences,
    Library& library, UserDefaults& defaults, RulerViewDelegate* rulerDelegate, QObject* parent)
    : QObject(parent)
    , m_toolbox(toolbox)
    , m_magnificationManager(magnificationManager)
    , m_preferences(preferences)
    , m_library(library)
    , m_defaults(defaults)
{
    _buildViews(rulerDelegate);
}

CanvasWindowChrome::~CanvasWindowChrome()
{
    // The views the window description made live as long as the chrome.
    _detachReusableViews();
    // The detached top and bottom views are no longer children of the window, so deleting it
    // leaves them alone and the two deletes below do not free them twice.
    delete m_canvasWindow.data();
    delete m_topView.data();
    delete m_bottomView.data();
}

// The window description: the views the window is assembled from. They
// outlive each window, which is rebuilt when the mode changes.
void CanvasWindowChrome::_buildViews(RulerViewDelegate* rulerDelegate)
{
    auto* toolPicker = new BlackSegmentedControl;
    const std::vector<ToolRegistration>& tools = ToolRegistry::tools();
    // A segment's number is its tool's index in ToolRegistry::tools(). The same number goes to
    // setSelectedToolIndex() on a click and comes back through showSelectedTool(), so the picker
    // has to keep the registry's order.
    toolPicker->setSegmentCount(int(tools.size()));
    for (int segment = 0; segment < int(tools.size()); ++segment) {
        const ToolDescription& tool = tools[size_t(segment)].description;
        toolPicker->setTemplateImage(WindowImages::imageNamed(QString::fromLatin1(tool.imageName)), segment);
        // The tool tip is translated here, at run time, under the context tarvel::Tool; the
        // translations have to use that same context.
        toolPicker->setToolTip(QCoreApplication::translate("tarvel::Tool", tool.toolTip), segment);
    }
    // A click on the picker then leaves the keyboard focus where it was, and key presses go on
    // reaching the window.
    toolPicker->setFocusPolicy(Qt::NoFocus);
    toolPicker->resize(toolPicker->sizeHint().width(), int(pickerHeight));
    connect(toolPicker, &BlackSegmentedControl::segmentActivated, this,
        [this](int segment) { m_toolbox.setSelectedToolIndex(segment); });
    m_toolPicker = toolPicker;

    auto* scalePicker = new BlackSegmentedControl;
    scalePicker->setSegmentCount(3);
    const char* scaleImages[] = { "Toolbar1x", "Toolbar2x", "Toolbar3x" };
    const QString scaleToolTips[] = { tr("Measure in pixels (1)"), tr("Measure halved, for 2× screens (2)"),
        tr("Measure in thirds, for 3× screens (3)") };
    for (int segment = 0; segment < 3; ++segment) {
        scalePicker->setTemplateImage(WindowImages::imageNamed(QString::fromLatin1(scaleImages[segment])), segment);
        scalePicker->setToolTip(scaleToolTips[segment], segment);
    }
    // Each scale past the first has its own selection colour: yellow for halves, green for thirds,
    // cyan for the custom multiplier. Segment 0 keeps the control's own.
    scalePicker->setSelectedGradient(Gradient { ColorWithRGB(0xFFFFA0), ColorWithRGB(0xFFFFE0) }, 1);
    scalePicker->setSelectedGradient(Gradient { ColorWithRGB(0xA0FFA0), ColorWithRGB(0xE0FFE0) }, 2);
    // Measured while there are three segments; the fourth, if it comes, is added to the width by
    // hand below.
    int scalePickerWidth = scalePicker->sizeHint().width();
    // The multiplier is read only here: one entered later shows after the
    // next start.
    if (ScaleMultiplierValue(m_preferences.customScaleMultiplier()) != 0) {
        scalePicker->setSegmentCount(4);
        scalePicker->setSelectedGradient(Gradient { ColorWithRGB(0xA0FFFF), ColorWithRGB(0xE0FFFF) }, 3);
        scalePicker->setTemplateImage(WindowImages::imageNamed(QStringLiteral("ToolbarCx")), 3);
        scalePicker->setWidth(40, 3);
        scalePicker->setToolTip(tr("Measure times %1").arg(m_preferences.customScaleMultiplier()), 3);
        // Has to match the width given to segment 3 above, or the picker is resized too narrow or
        // too wide for its segments.
        scalePickerWidth += 40;
    }
    scalePicker->setFocusPolicy(Qt::NoFocus);
    scalePicker->resize(scalePickerWidth, int(pickerHeight));
    // Segments 0 to 2 stand for scale modes 1 to 3, and segment 3 for mode 0: a click on the
    // second stores 1 + 1 = 2, one on the fourth stores 0. showScaleMode() is the inverse, so the
    // two have to change together.
    connect(scalePicker, &BlackSegmentedControl::segmentActivated, this,
        [this](int segment) { m_preferences.setScaleMode(segment == 3 ? 0 : segment + 1); });
    m_scalePicker = scalePicker;

    // Takes all the tools at once, not just the selected one, because grappleToolView() and
    // zoomToolView() look up their options views in it by tool, whichever tool is selected.
    auto* inspector = new ToolInspectorView(m_toolbox.allTools(), ToolOptionsContext { m_magnificationManager });
    inspector->resize(int(inspectorWidth), int(pickerHeight));
    m_inspectorContainer = inspector;

    auto* menuButton = new ImageButton(VectorImage::fromSvgFile(ControllerResources::path(QStringLiteral("ControllerMenuButton.svg"))),
        VectorImage::fromSvgFile(ControllerResources::path(QStringLiteral("ControllerMenuButtonPressed.svg"))));
    menuButton->setFocusPolicy(Qt::NoFocus);
    menuButton->setToolTip(tr("Menu"));
    m_menuButton = menuButton;

    auto* horizontalRuler = new RulerView;
    horizontalRuler->setVertical(false);
    horizontalRuler->setDelegate(rulerDelegate);
    auto* verticalRuler = new RulerView;
    verticalRuler->setVertical(true);
    verticalRuler->setDelegate(rulerDelegate);
    m_horizontalRuler = horizontalRuler;
    m_verticalRuler = verticalRuler;
    // Each ruler is handed to three users: the magnification manager here, the scroll view's
    // content view and the bottom view below. A replaced ruler would have to be given to all of
    // them.
    m_magnificationManager.setHorizontalRuler(horizontalRuler);
    m_magnificationManager.setVerticalRuler(verticalRuler);

    auto* scrollView = new ScrollView;
    scrollView->setBackgroundColor(DarkBackgroundColor());
    scrollView->contentView()->setHorizontalRulerView(horizontalRuler);
    scrollView->contentView()->setVerticalRulerView(verticalRuler);
    scrollView->horizontalScroller()->setForcesLegacyScrollers(true);
    scrollView->verticalScroller()->setForcesLegacyScrollers(true);
    // Gives the scroll view a document until setCanvasView() brings the first canvas.
    scrollView->setDocumentView(plainDocumentView());
    m_canvasScrollView = scrollView;

    auto* strip = new LibraryCollectionView;
    strip->setBackgroundColor(DarkBackgroundColor());
    strip->setLibrary(&m_library);
    // Keys always reach the window's commands, never the strip.
    strip->setFocusPolicy(Qt::NoFocus);
    // The viewport is a widget of its own with its own focus policy, so it is set there too.
    strip->viewport()->setFocusPolicy(Qt::NoFocus);
    m_libraryCollectionView = strip;

    auto* bottomShadow = new BottomShadowView;
    m_bottomShadow = bottomShadow;
    auto* knob = new WindowResizerKnob;
    // The knob's drags come back to the three windowResizerKnob methods, which resize the overlay
    // panel.
    knob->setDelegate(this);
    m_resizerKnob = knob;

    // Made last, since the two containers are built from the views above. They are also the only
    // two views that are moved from window to window; the others travel inside them.
    m_bottomView = new CanvasBottomView(scrollView, horizontalRuler, verticalRuler, strip, bottomShadow, knob);
    m_topView = new CanvasTopBarView(toolPicker, inspector, scalePicker, menuButton);
    // Makes Qt emit customContextMenuRequested, which the controller answers with the window's
    // menu.
    m_topView->setContextMenuPolicy(Qt::CustomContextMenu);
}

// A QWidget deletes its children, so this has to run before a window is destroyed, or the reusable
// views die with it. Views that are already gone are skipped.
void CanvasWindowChrome::_detachReusableViews()
{
    for (QWidget* view : { static_cast<QWidget*>(m_topView.data()), static_cast<QWidget*>(m_bottomView.data()) }) {
        if (!view)
            continue;
        // Without a parent a widget counts as a window of its own, so it must not stay visible.
        // assembleWindow() shows the views again in their new place.
        view->hide();
        view->setParent(nullptr);
    }
}

CanvasWindow* CanvasWindowChrome::replaceWindow(bool overlay)
{
    // Stands in only for the first window, when there is no old one to take the rectangle from.
    QRect contentRect(0, 0, 640, 400);
    if (CanvasWindow* old = m_canvasWindow) {
        contentRect = old->contentRect();
        old->orderOut();
        // Comes before the deletion is scheduled. deleteLater() then lets handlers of the old
        // window that are still running return before it is destroyed.
        _detachReusableViews();
        old->deleteLater();
    }
    // The old panel and shroud live on until the deferred deletion runs; without a delegate, a
    // late click on them is not reported.
    if (m_contentView)
        m_contentView->setDelegate(nullptr);
    if (m_shroudView)
        m_shroudView->setDelegate(nullptr);
    // The pointers would turn null by themselves only once the old window is deleted. Cleared now,
    // they make setPanelFrame() and the knob's methods do nothing until an overlay is assembled,
    // and throughout windowed mode.
    m_contentView = nullptr;
    m_shroudView = nullptr;
    m_shadowView = nullptr;

    auto* window = new CanvasWindow(overlay ? CanvasWindow::Style::Borderless : CanvasWindow::Style::Titled, contentRect);
    window->setWindowTitle(tr("Tarvel"));
    m_canvasWindow = window;
    // Read by assembleWindow() to choose its branch and by saveWindowFrame() to leave the
    // overlay's geometry out.
    m_overlay = overlay;
    return window;
}

// Call it once after each replaceWindow(). The root view and the overlay's own views are made anew
// for each window, while the top and bottom views are moved in. The overlay branch returns early;
// what follows it is windowed mode only.
void CanvasWindowChrome::assembleWindow(CanvasWindowMenu& menu, ContentViewDelegate* clickDelegate)
{
    CanvasWindow* window = m_canvasWindow;
    if (!window)
        return;
    const bool overlay = m_overlay;
    const QRect contentRect = window->contentRect();
    auto* root = new CanvasWindowRootView;
    window->setContentView(root);
    m_rootView = root;

    // The insets differ between the modes, so the row is laid out again before its natural size is
    // read here and further down.
    m_topView->layoutRow(overlay ? CanvasTopBarView::overlayInsets() : CanvasTopBarView::windowedInsets(), overlay);
    // Rounded up so that no fraction of the row is cut off: a height of 43.2 gives 44.
    m_topView->resize(int(std::ceil(m_topView->naturalSize().width())), int(std::ceil(m_topView->naturalSize().height())));

    if (overlay) {
        // Sibling widgets stack in the order they are added, so the order here is the picture from
        // back to front: backdrop, shroud, shadow, panel.
        auto* backdrop = new CanvasWindowBackdropView(root);
        root->addFillingSubview(backdrop);
        m_backdropView = backdrop;
        auto* shroud = new ContentView(root);
        // Black at half opacity darkens what lies behind it by half: a white channel value of 255
        // comes out at about 128.
        shroud->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.5f));
        // The shroud and the panel report to the same delegate, which tells them apart by the view
        // it is passed.
        shroud->setDelegate(clickDelegate);
        root->addFillingSubview(shroud);
        // A sibling under the panel, not a child of it. It has the panel's colour and corner
        // radius, and setPanelFrame() gives both the same frame, so only the shadow shows around
        // the edge.
        auto* shadow = new ShadowView(root);
        shadow->setBackgroundColor(DarkBackgroundColor());
        shadow->setCornerRadius(8);
        // Offset (0, 4) with y up: 4 points above, in painting's y down.
        shadow->setShadow(ViewShadow { QColor(0, 0, 0), QPointF(0, -4), 16 });
        auto* content = new ContentView(root);
        content->setBackgroundColor(DarkBackgroundColor());
        content->setCornerRadius(8);
        content->setDelegate(clickDelegate);
        m_topView->setParent(content);
        m_bottomView->setParent(content);
        // Changing a widget's parent hides it, so both have to be shown again.
        m_topView->show();
        m_bottomView->show();
        m_shroudView = shroud;
        m_shadowView = shadow;
        m_contentView = content;
        // The knob is reused between windows, and a windowed one before this has hidden it.
        m_resizerKnob->show();
        // Under a debugger the overlay does not float, since a process stopped at a breakpoint
        // would leave it covering the debugger.
        window->setFloatsAboveOtherWindows(!DebuggerEnvironment::isRunningInDebugger());
        // Gives the panel a first frame from the window's content rectangle and, through it, lays
        // out the top bar and the canvas area.
        setPanelFrame(OverlayPanelGeometry::panelFrame(QRectF(contentRect), QRectF(contentRect), std::nullopt));
        return;
    }
    // The toolbar owns what it shows; the top bar sits in a holder of its
    // own so that it can leave with the next rebuild.
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topView);
    holder->setFixedHeight(int(std::ceil(m_topView->naturalSize().height())));
    m_topView->show();
    window->setToolbarView(holder);
    menu.installInMenuBar(window->menuBar());
    QPalette colors = window->menuBar()->palette();
    colors.setColor(QPalette::Window, DarkBackgroundColor());
    colors.setColor(QPalette::Button, DarkBackgroundColor());
    colors.setColor(QPalette::WindowText, ColorWithRGB(0xD8D8D8));
    colors.setColor(QPalette::ButtonText, ColorWithRGB(0xD8D8D8));
    window->menuBar()->setPalette(colors);
    root->setMinimumSize(windowedMinimumContentSize);
    // The knob's methods work on the overlay panel, which does not exist here; the window's own
    // frame does the resizing.
    m_resizerKnob->hide();
    root->addFillingSubview(m_bottomView);
    m_bottomView->show();

    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect visible = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    window->setGeometry(QRect(visible.topLeft(), windowedDefaultSize));
    // Centres the window by moving its corner by the difference of the two centres. In an
    // available area of 1920×1040 at the origin that is (959, 519) minus (399, 299), so (560,
    // 220).
    window->move(visible.center() - QRect(QPoint(), windowedDefaultSize).center());
    // Comes last so that a stored frame replaces the default one; with none stored, the window
    // stays centred.
    restoreWindowFrame();
}

// Does nothing in windowed mode, where there is no panel or shadow. The overlay's size changes
// should come through here, or the shadow and the contents keep their old frames.
void CanvasWindowChrome::setPanelFrame(const QRectF& frame)
{
    if (!m_contentView || !m_shadowView)
        return;
    m_contentView->setFrame(frame);
    m_shadowView->setFrame(frame);
    _layoutPanelContents();
}

void CanvasWindowChrome::_layoutPanelContents()
{
    if (!m_contentView || !m_topView || !m_bottomView)
        return;
    const QRectF bounds = m_contentView->bounds();
    const double topHeight = m_topView->naturalSize().height();
    // The content view is not flipped: the top bar's frame is at the top.
    m_topView->setFrame(QRectF(bounds.x(), bounds.y() + bounds.height() - topHeight, bounds.width(), topHeight));
    // The canvas area takes what the top bar leaves. In a panel 400 high with a bar of 40, the bar
    // starts at y 360 and the area fills 0 to 360; in a panel of 30 the remainder of -10 becomes
    // 0.
    m_bottomView->setFrame(QRectF(bounds.x(), bounds.y(), bounds.width(), std::max(0.0, bounds.height() - topHeight)));
}

void CanvasWindowChrome::saveWindowFrame()
{
    // The visibility test also drops the moves and resizes from before the window first shows,
    // such as the default geometry set by assembleWindow(), which would otherwise overwrite the
    // stored frame.
    if (m_overlay || !m_canvasWindow || !m_canvasWindow->isVisible())
        return;
    m_defaults.setObject(windowFrameKey, StoredWindowFrame::text(m_canvasWindow->geometry()));
}

void CanvasWindowChrome::restoreWindowFrame()
{
    if (!m_rootView)
        return;
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    // The present screens and the minimum size go along with the text, since the screens may have
    // changed since it was stored. Without a usable frame the window stays where it is.
    const std::optional<QRect> frame = StoredWindowFrame::frameFromText(
        m_defaults.stringForKey(windowFrameKey), screens, windowedMinimumContentSize);
    if (!frame)
        return;
    if (QWidget* window = m_rootView->window())
        window->setGeometry(*frame);
}

// Only mirrors the toolbox's selection. The index and the tool have to belong together, as they
// are not checked against each other.
void CanvasWindowChrome::showSelectedTool(int index, const Tool* tool)
{
    if (m_toolPicker)
        m_toolPicker->setSelectedSegment(index);
    if (m_inspectorContainer)
        m_inspectorContainer->showOptionsOfTool(tool);
}

void CanvasWindowChrome::showGrappleHelp(QWidget* anchor)
{
    const QString text = GrappleHelpPopover::helpText();
    if (text.isEmpty())
        return;
    // The help button serves as the anchor only while the grapple options are on show; otherwise
    // the popover hangs from the inspector.
    GrappleToolOptionsView* grappleOptions = grappleToolView();
    if (!anchor && grappleOptions && grappleOptions->isVisible())
        anchor = grappleOptions->helpButton();
    if (!anchor)
        anchor = m_inspectorContainer;
    auto* popover = new GrappleHelpPopover(text, m_canvasWindow);
    popover->showRelativeToWidget(anchor);
}

void CanvasWindowChrome::setCanvasView(QWidget* canvasView)
{
    if (m_canvasScrollView)
        m_canvasScrollView->setDocumentView(canvasView ? canvasView : plainDocumentView());
}

void CanvasWindowChrome::showScaleMode(qint64 mode)
{
    if (!m_scalePicker)
        return;
    // -1 leaves no segment selected. Mode 2 gives segment 1; mode 0 gives segment 3, but only when
    // the picker was built with its fourth segment.
    int segment = -1;
    if (mode >= 1 && mode <= 3)
        segment = int(mode - 1);
    else if (mode == 0 && m_scalePicker->segmentCount() == 4)
        segment = 3;
    m_scalePicker->setSelectedSegment(segment);
}

void CanvasWindowChrome::updateBackdrop()
{
    if (!m_backdropView || !m_canvasWindow)
        return;
    // A null picture clears one left from a showing without compositing.
    if (CompositingManager::isCompositing()) {
        m_backdropView->setPicture(QPixmap());
        return;
    }
    // Taken while the overlay is away, so that the picture is of what lies
    // behind it; a showing over a visible overlay keeps the one it has.
    if (m_canvasWindow->isVisible())
        return;
    // screenAt() returns null when the window's centre lies on no screen, hence the fallback.
    QScreen* screen = QGuiApplication::screenAt(m_canvasWindow->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    m_backdropView->setPicture(ScreenPicture::grab(screen));
}

void CanvasWindowChrome::showCaptureUnavailable(const QString& screenshotPath)
{
    if (screenshotPath.isEmpty() || !m_canvasScrollView) {
        if (m_captureUnavailableView)
            m_captureUnavailableView->hide();
        return;
    }
    // Made on first need as a child of the scroll view, then only hidden and shown again.
    if (!m_captureUnavailableView)
        m_captureUnavailableView = new CaptureUnavailableView(m_canvasScrollView);
    m_captureUnavailableView->setReason(CaptureUnavailableView::reasonForScreenshotPath(screenshotPath));
    // Views added to the scroll view since the message was made would lie above it.
    m_captureUnavailableView->raise();
    m_captureUnavailableView->show();
}

// Settles the pending layouts first, then compares the scroll view's visible size with the canvas
// and sets a level from the slider's list.
void CanvasWindowChrome::fitMagnification(const Canvas* canvas, const CanvasView* canvasView)
{
    if (!canvas || !m_canvasScrollView)
        return;
    // Each layout may size views anew, whose own resizes then lay out theirs.
    PendingResizeEvents::send(m_canvasWindow);
    if (m_rootView)
        m_rootView->layoutIfNeeded();
    if (m_bottomView)
        m_bottomView->layoutIfNeeded();
    // Sent again because the two layouts above may have resized further views; tile() then works
    // with settled sizes.
    PendingResizeEvents::send(m_canvasWindow);
    m_canvasScrollView->tile();
    const QSizeF canvasSize = canvas->size();
    QSizeF visible = QSizeF(m_canvasScrollView->contentSize());
    // Before the window first shows, its views have their frames but the
    // scroll view may not have laid out its clip view yet.
    if (visible.isEmpty())
        visible = QSizeF(m_canvasScrollView->size());
    // Guards the divisions below; with nothing to measure, the magnification is plainly 1.
    if (canvasSize.isEmpty() || visible.isEmpty()) {
        m_magnificationManager.setMagnification(1);
        return;
    }
    // The window's screen decides when there is one; the canvas view's factor and then 1 stand in
    // for it.
    double backingScale = canvasView ? canvasView->backingScaleFactor() : 1;
    if (m_canvasWindow && m_canvasWindow->screen())
        backingScale = m_canvasWindow->screen()->devicePixelRatio();
    // The tighter direction wins. A visible area of 800×600 at ratio 2 holds 1600×1200 pixels, so
    // a canvas of 3200×1000 gives 0.5 across and 1.2 down, and the fit is 0.5.
    const double fit = std::min(visible.width() * backingScale / canvasSize.width(), visible.height() * backingScale / canvasSize.height());
    const std::vector<double>& levels = MagnificationManager::levelsForSlider();
    m_magnificationManager.setMagnification(levels.at(size_t(MagnificationManager::indexInArray(levels, fit))));
}

// MARK: - Views

CanvasWindow* CanvasWindowChrome::canvasWindow() const
{
    return m_canvasWindow.data();
}

CanvasWindowRootView* CanvasWindowChrome::rootView() const
{
    return m_rootView.data();
}

ContentView* CanvasWindowChrome::contentView() const
{
    return m_contentView.data();
}

CanvasWindowBackdropView* CanvasWindowChrome::backdropView() const
{
    return m_backdropView.data();
}

ContentView* CanvasWindowChrome::shroudView() const
{
    return m_shroudView.data();
}

ShadowView* CanvasWindowChrome::shadowView() const
{
    return m_shadowView.data();
}

CanvasTopBarView* CanvasWindowChrome::topView() const
{
    return m_topView.data();
}

CanvasBottomView* CanvasWindowChrome::bottomView() const
{
    return m_bottomView.data();
}

BlackSegmentedControl* CanvasWindowChrome::toolPicker() const
{
    return m_toolPicker.data();
}

ToolInspectorView* CanvasWindowChrome::inspectorContainer() const
{
    return m_inspectorContainer.data();
}

BlackSegmentedControl* CanvasWindowChrome::scalePicker() const
{
    return m_scalePicker.data();
}

ImageButton* CanvasWindowChrome::menuButton() const
{
    return m_menuButton.data();
}

ScrollView* CanvasWindowChrome::canvasScrollView() const
{
    return m_canvasScrollView.data();
}

RulerView* CanvasWindowChrome::horizontalRuler() const
{
    return m_horizontalRuler.data();
}

RulerView* CanvasWindowChrome::verticalRuler() const
{
    return m_verticalRuler.data();
}

WindowResizerKnob* CanvasWindowChrome::resizerKnob() const
{
    return m_resizerKnob.data();
}

LibraryCollectionView* CanvasWindowChrome::libraryCollectionView() const
{
    return m_libraryCollectionView.data();
}

// Null without an inspector, or when the options view found for the tool is of another type, so
// callers have to test it.
GrappleToolOptionsView* CanvasWindowChrome::grappleToolView() const
{
    return m_inspectorContainer ? qobject_cast<GrappleToolOptionsView*>(m_inspectorContainer->optionsViewOfTool(m_toolbox.grappleTool())) : nullptr;
}

ZoomToolOptionsView* CanvasWindowChrome::zoomToolView() const
{
    return m_inspectorContainer ? qobject_cast<ZoomToolOptionsView*>(m_inspectorContainer->optionsViewOfTool(m_toolbox.zoomTool())) : nullptr;
}

// MARK: - Resizer knob

void CanvasWindowChrome::windowResizerKnobWillStartDrag(WindowResizerKnob*)
{
    if (!m_contentView || !m_rootView)
        return;
    // The start frame and its limits are taken once per drag; each step is then computed from them
    // and not from the panel's current frame.
    m_contentViewFrameAtResizeStart = m_contentView->frame();
    const QSizeF rootSize = m_rootView->bounds().size();
    m_contentViewMaxFrameAtResizeStart = OverlayPanelGeometry::maximumFrame(rootSize);
    m_contentViewMinFrameAtResizeStart = OverlayPanelGeometry::minimumFrame(rootSize);
}

void CanvasWindowChrome::windowResizerKnobDidDrag(WindowResizerKnob*, double deltaX, double deltaY)
{
    if (!m_contentView)
        return;
    // The deltas count from the start of the drag: steps of 10 and then 25 end at the start frame
    // resized by 25, not by 35. Going through setPanelFrame() keeps the shadow and the contents in
    // step.
    setPanelFrame(OverlayPanelGeometry::resizedFrame(m_contentViewFrameAtResizeStart, m_contentViewMinFrameAtResizeStart,
        m_contentViewMaxFrameAtResizeStart, deltaX, deltaY));
}

void CanvasWindowChrome::windowResizerKnobWillEndDrag(WindowResizerKnob*)
{
    if (!m_contentView || !m_canvasWindow)
        return;
    const QScreen* screen = m_canvasWindow->screen();
    if (!screen)
        return;
    // Stored once, at the end of the drag, and separately for each display.
    OverlayPanelGeometry::rememberSize(m_defaults, ScreenGeometry::CGDirectDisplayID(screen), m_contentView->frame().size());
}

} // namespace tarvel
