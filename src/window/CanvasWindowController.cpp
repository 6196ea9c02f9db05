#include "window/CanvasWindowController.h"

#include "analysis/Screenshot.h"
#include "canvasview/CanvasView.h"
#include "canvasview/DarkStyle.h"
#include "canvasview/GuideObjectView.h"
#include "canvasview/LineObjectView.h"
#include "canvasview/MarqueeObjectView.h"
#include "canvasview/ObjectViewFactory.h"
#include "canvasview/RectangleObjectView.h"
#include "canvasview/ResizeKnobView.h"
#include "canvasview/RulerView.h"
#include "controls/BlackScroller.h"
#include "controls/BlackSegmentedControl.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "model/Canvas.h"
#include "model/Guide.h"
#include "model/Line.h"
#include "model/Marquee.h"
#include "model/Rectangle.h"
#include "platform/ApplicationSupport.h"
#include "platform/CompositingManager.h"
#include "platform/Log.h"
#include "platform/Pasteboard.h"
#include "platform/ScreenPicture.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "settings/MeasurementText.h"
#include "settings/Preferences.h"
#include "system/ScreenGeometry.h"
#include "tools/CursorInfo.h"
#include "tools/GrappleTool.h"
#include "tools/MagnificationManager.h"
#include "tools/Tool.h"
#include "tools/HandTool.h"
#include "tools/LineTool.h"
#include "tools/MarqueeTool.h"
#include "tools/MoveTool.h"
#include "tools/RectangleTool.h"
#include "tools/Toolbox.h"
#include "tools/ZoomTool.h"
#include "window/BottomShadowView.h"
#include "window/CanvasBottomView.h"
#include "window/CanvasTopBarView.h"
#include "window/CanvasWindow.h"
#include "window/CanvasWindowBackdropView.h"
#include "window/CanvasWindowMenu.h"
#include "window/CanvasWindowRootView.h"
#include "window/CanvasWindowTransitions.h"
#include "window/CaptureUnavailableView.h"
#include "window/CenteringClipView.h"
#include "window/ContentView.h"
#include "window/ControllerResources.h"
#include "window/DebuggerEnvironment.h"
#include "window/GrappleHelpPopover.h"
#include "window/GrappleToolOptionsView.h"
#include "window/ImageButton.h"
#include "window/KeyEventCharacters.h"
#include "window/LibraryCollectionView.h"
#include "window/OverlayPanelGeometry.h"
#include "window/PendingResizeEvents.h"
#include "window/ResponderChain.h"
#include "window/ScrollView.h"
#include "window/SelectionArrowKeys.h"
#include "window/StoredWindowFrame.h"
#include "window/ShadowView.h"
#include "window/WindowImages.h"
#include "window/WindowResizerKnob.h"
#include "window/ZoomToolOptionsView.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvel {

namespace {

constexpr double pickerHeight = 25;
constexpr double inspectorWidth = 260;
constexpr QSize windowedDefaultSize(800, 600);
constexpr QSize windowedMinimumContentSize(780, 320);
// Rendering more than this for an export would need more memory than a
// canvas view is ever worth.
constexpr qint64 maximumExportBytes = qint64(1) << 30;

const QString windowFrameKey = QStringLiteral("NSWindow Frame CanvasWindow");

struct ToolPickerSegment {
    const char* image;
    const char* toolTip;
};

constexpr ToolPickerSegment toolPickerSegments[] = {
    { "ToolbarArrow", QT_TRANSLATE_NOOP("tarvel::CanvasWindowController", "Move (V)") },
    { "ToolbarHand", QT_TRANSLATE_NOOP("tarvel::CanvasWindowController", "Hand (H, or hold Space)") },
    { "ToolbarMarquee", QT_TRANSLATE_NOOP("tarvel::CanvasWindowController", "Marquee (M)") },
    { "ToolbarRectangle", QT_TRANSLATE_NOOP("tarvel::CanvasWindowController", "Rectangle (R)") },
    { "ToolbarLine", QT_TRANSLATE_NOOP("tarvel::CanvasWindowController", "Line (L)") },
    { "ToolbarGrapple", QT_TRANSLATE_NOOP("tarvel::CanvasWindowController", "Grapple (G)") },
    { "ToolbarZoom", QT_TRANSLATE_NOOP("tarvel::CanvasWindowController", "Zoom (Z)") },
};

void beep()
{
    QApplication::beep();
}

QWidget* plainDocumentView()
{
    auto* view = new QWidget;
    view->setAttribute(Qt::WA_NoSystemBackground);
    return view;
}

} // namespace

CanvasWindowController::CanvasWindowController(QObject* parent)
    : CanvasWindowController(*Preferences::sharedInstance(), Library::sharedInstance(), UserDefaults::standardUserDefaults(), parent)
{
}

CanvasWindowController::CanvasWindowController(Preferences& preferences, Library& library, UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_liveMagnificationLevel(std::numeric_limits<double>::quiet_NaN())
    , m_preferences(&preferences)
    , m_library(&library)
    , m_defaults(&defaults)
{
    _initialize();
    // The copy of an imported file is stored after the window has shown it;
    // when that fails the capture is gone again, and the user is told.
    connect(m_library, &Library::importFailed, this, [this](const QString& path) {
        auto* box = new QMessageBox(QMessageBox::Warning, tr("Import"),
            tr("“%1” could not be stored in the library, so it was not kept.").arg(path), QMessageBox::Ok, m_canvasWindow);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}

CanvasWindowController::~CanvasWindowController()
{
    m_preferencesObservation.reset();
    if (m_transitions)
        m_transitions->cancelAnimation();
    if (m_canvasWindow) {
        m_canvasWindow->setDelegate(nullptr);
        m_canvasWindow->removeEventFilter(this);
    }
    // The views the window description made live as long as the controller.
    _detachReusableViews();
    delete m_canvasWindow.data();
    delete m_topView.data();
    delete m_bottomView.data();
    for (QWidget* view : { static_cast<QWidget*>(m_grappleToolView.data()), static_cast<QWidget*>(m_zoomToolView.data()) }) {
        if (view && !view->parentWidget())
            delete view;
    }
    if (CursorInfo* cursorInfo = CursorInfo::sharedInstance(); cursorInfo && m_shown)
        cursorInfo->setEnabled(false);
}

void CanvasWindowController::_initialize()
{
    // Every kind registers itself under its group name when first touched;
    // stored canvases name them before any is made here.
    (void)Line::groupName();
    (void)Guide::groupName();
    (void)Marquee::groupName();
    (void)Rectangle::groupName();

    m_toolbox = std::make_unique<Toolbox>(*m_defaults);
    for (Tool* tool : m_toolbox->allTools())
        tool->setOwner(this);
    connect(m_toolbox.get(), &Toolbox::selectedToolChanged, this, &CanvasWindowController::_handleSelectedToolChanged);
    m_magnificationManager = new MagnificationManager(this);

    connect(qApp, &QGuiApplication::applicationStateChanged, this, &CanvasWindowController::_handleApplicationStateChanged);
    m_preferencesObservation = NotificationCenter::defaultCenter().addObserver(PreferencesDidChangeNotification,
        [this](const Notification&) { _handlePreferencesDidChange(); });

    m_transitions = std::make_unique<CanvasWindowTransitions>(*this);
    _buildViews();
    _updateWindowsForOverlayMode();
    _updateInspector();
    // A first start names no tool; the move tool is the one that does no harm.
    if (!m_toolbox->selectedTool())
        m_toolbox->setSelectedTool(m_toolbox->moveTool());
    _updateToolPicker();
    _updateScalePicker();
}

// The window description: the views the window is assembled from. They
// outlive each window, which is rebuilt when the mode changes.
void CanvasWindowController::_buildViews()
{
    auto* toolPicker = new BlackSegmentedControl;
    toolPicker->setSegmentCount(Toolbox::toolCount);
    for (int segment = 0; segment < Toolbox::toolCount; ++segment) {
        toolPicker->setTemplateImage(WindowImages::imageNamed(QString::fromLatin1(toolPickerSegments[segment].image)), segment);
        toolPicker->setToolTip(tr(toolPickerSegments[segment].toolTip), segment);
    }
    toolPicker->setFocusPolicy(Qt::NoFocus);
    toolPicker->resize(toolPicker->sizeHint().width(), int(pickerHeight));
    connect(toolPicker, &BlackSegmentedControl::segmentActivated, this,
        [this](int segment) { m_toolbox->setSelectedToolIndex(segment); });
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
    scalePicker->setSelectedGradient(Gradient { ColorWithRGB(0xFFFFA0), ColorWithRGB(0xFFFFE0) }, 1);
    scalePicker->setSelectedGradient(Gradient { ColorWithRGB(0xA0FFA0), ColorWithRGB(0xE0FFE0) }, 2);
    int scalePickerWidth = scalePicker->sizeHint().width();
    // The multiplier is read only here: one entered later shows after the
    // next start.
    if (ScaleMultiplierValue(m_preferences->customScaleMultiplier()) != 0) {
        scalePicker->setSegmentCount(4);
        scalePicker->setSelectedGradient(Gradient { ColorWithRGB(0xA0FFFF), ColorWithRGB(0xE0FFFF) }, 3);
        scalePicker->setTemplateImage(WindowImages::imageNamed(QStringLiteral("ToolbarCx")), 3);
        scalePicker->setWidth(40, 3);
        scalePicker->setToolTip(tr("Measure times %1").arg(m_preferences->customScaleMultiplier()), 3);
        scalePickerWidth += 40;
    }
    scalePicker->setFocusPolicy(Qt::NoFocus);
    scalePicker->resize(scalePickerWidth, int(pickerHeight));
    connect(scalePicker, &BlackSegmentedControl::segmentActivated, this,
        [this](int segment) { m_preferences->setScaleMode(segment == 3 ? 0 : segment + 1); });
    m_scalePicker = scalePicker;

    auto* inspector = new QWidget;
    inspector->setFocusPolicy(Qt::NoFocus);
    inspector->resize(int(inspectorWidth), int(pickerHeight));
    m_inspectorContainer = inspector;

    m_grappleToolView = new GrappleToolOptionsView(m_toolbox->grappleTool());
    connect(m_grappleToolView, &GrappleToolOptionsView::helpRequested, this, [this](QWidget* anchor) { showGrappleHelp(anchor); });
    m_zoomToolView = new ZoomToolOptionsView(m_toolbox->zoomTool(), m_magnificationManager);

    auto* menuButton = new ImageButton(VectorImage::fromSvgFile(ControllerResources::path(QStringLiteral("ControllerMenuButton.svg"))),
        VectorImage::fromSvgFile(ControllerResources::path(QStringLiteral("ControllerMenuButtonPressed.svg"))));
    menuButton->setFocusPolicy(Qt::NoFocus);
    menuButton->setToolTip(tr("Menu"));
    connect(menuButton, &QAbstractButton::pressed, this, [this, menuButton] {
        m_menu->validate();
        m_menu->popupMenu()->popup(menuButton->mapToGlobal(QPoint(menuButton->width() - m_menu->popupMenu()->sizeHint().width(), menuButton->height())));
    });
    m_menuButton = menuButton;

    auto* horizontalRuler = new RulerView;
    horizontalRuler->setVertical(false);
    horizontalRuler->setDelegate(this);
    auto* verticalRuler = new RulerView;
    verticalRuler->setVertical(true);
    verticalRuler->setDelegate(this);
    m_horizontalRuler = horizontalRuler;
    m_verticalRuler = verticalRuler;
    m_magnificationManager->setHorizontalRuler(horizontalRuler);
    m_magnificationManager->setVerticalRuler(verticalRuler);

    auto* scrollView = new ScrollView;
    scrollView->setBackgroundColor(DarkBackgroundColor());
    scrollView->contentView()->setHorizontalRulerView(horizontalRuler);
    scrollView->contentView()->setVerticalRulerView(verticalRuler);
    scrollView->horizontalScroller()->setForcesLegacyScrollers(true);
    scrollView->verticalScroller()->setForcesLegacyScrollers(true);
    scrollView->setDocumentView(plainDocumentView());
    m_canvasScrollView = scrollView;

    auto* strip = new LibraryCollectionView;
    strip->setBackgroundColor(DarkBackgroundColor());
    strip->setLibrary(m_library);
    // Keys always reach the window's commands, never the strip.
    strip->setFocusPolicy(Qt::NoFocus);
    strip->viewport()->setFocusPolicy(Qt::NoFocus);
    connect(strip, &LibraryCollectionView::selectionChanged, this, &CanvasWindowController::_handleLibrarySelectionChanged);
    connect(strip, &LibraryCollectionView::deleteRequested, this, [this](const std::shared_ptr<LibraryItem>& item) {
        if (m_libraryCollectionView && item && m_libraryCollectionView->selectedItem() != item)
            m_libraryCollectionView->setSelectedItem(item);
        deleteSelectedLibraryItem(nullptr);
    });
    m_libraryCollectionView = strip;

    auto* bottomShadow = new BottomShadowView;
    m_bottomShadow = bottomShadow;
    auto* knob = new WindowResizerKnob;
    knob->setDelegate(this);
    m_resizerKnob = knob;

    m_bottomView = new CanvasBottomView(scrollView, horizontalRuler, verticalRuler, strip, bottomShadow, knob);
    m_topView = new CanvasTopBarView(toolPicker, inspector, scalePicker, menuButton);
    m_topView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_topView, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        m_menu->validate();
        m_menu->popupMenu()->popup(m_topView->mapToGlobal(point));
    });

    m_menu = new CanvasWindowMenu(*this);
}

void CanvasWindowController::_detachReusableViews()
{
    for (QWidget* view : { static_cast<QWidget*>(m_topView.data()), static_cast<QWidget*>(m_bottomView.data()) }) {
        if (!view)
            continue;
        view->hide();
        view->setParent(nullptr);
    }
}

void CanvasWindowController::_updateWindowsForOverlayMode()
{
    const bool overlay = m_preferences->usesOverlayWindow();
    QRect contentRect(0, 0, 640, 400);
    m_transitions->windowWillBeReplaced();
    if (CanvasWindow* old = m_canvasWindow) {
        contentRect = old->contentRect();
        old->setDelegate(nullptr);
        old->removeEventFilter(this);
        old->orderOut();
        _detachReusableViews();
        old->deleteLater();
    }
    if (m_contentView)
        m_contentView->setDelegate(nullptr);
    if (m_shroudView)
        m_shroudView->setDelegate(nullptr);
    m_contentView = nullptr;
    m_shroudView = nullptr;
    m_shadowView = nullptr;
    m_shown = false;

    auto* window = new CanvasWindow(overlay ? CanvasWindow::Style::Borderless : CanvasWindow::Style::Titled, contentRect);
    window->setWindowTitle(tr("Tarvel"));
    window->setDelegate(this);
    window->installEventFilter(this);
    m_watchedWindow = window;
    ResponderChain::setWindowController(window, this);
    for (const char* name : { "importImage", "quit" }) {
        if (QAction* action = m_menu->actionNamed(name))
            window->addAction(action);
    }

    auto* root = new CanvasWindowRootView;
    window->setContentView(root);
    m_rootView = root;

    m_topView->layoutRow(overlay ? CanvasTopBarView::overlayInsets() : CanvasTopBarView::windowedInsets(), overlay);
    m_topView->resize(int(std::ceil(m_topView->naturalSize().width())), int(std::ceil(m_topView->naturalSize().height())));

    if (overlay) {
        auto* backdrop = new CanvasWindowBackdropView(root);
        root->addFillingSubview(backdrop);
        m_backdropView = backdrop;
        auto* shroud = new ContentView(root);
        shroud->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.5f));
        shroud->setDelegate(this);
        root->addFillingSubview(shroud);
        auto* shadow = new ShadowView(root);
        shadow->setBackgroundColor(DarkBackgroundColor());
        shadow->setCornerRadius(8);
        // Offset (0, 4) with y up: 4 points above, in painting's y down.
        shadow->setShadow(ViewShadow { QColor(0, 0, 0), QPointF(0, -4), 16 });
        auto* content = new ContentView(root);
        content->setBackgroundColor(DarkBackgroundColor());
        content->setCornerRadius(8);
        content->setDelegate(this);
        m_topView->setParent(content);
        m_bottomView->setParent(content);
        m_topView->show();
        m_bottomView->show();
        m_shroudView = shroud;
        m_shadowView = shadow;
        m_contentView = content;
        m_resizerKnob->show();
        window->setFloatsAboveOtherWindows(!DebuggerEnvironment::isRunningInDebugger());
        _setPanelFrame(OverlayPanelGeometry::panelFrame(QRectF(contentRect), QRectF(contentRect), std::nullopt));
    } else {
        // The toolbar owns what it shows; the top bar sits in a holder of
        // its own so that it can leave with the next rebuild.
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_topView);
        holder->setFixedHeight(int(std::ceil(m_topView->naturalSize().height())));
        m_topView->show();
        window->setToolbarView(holder);
        m_menu->installInMenuBar(window->menuBar());
        QPalette colors = window->menuBar()->palette();
        colors.setColor(QPalette::Window, DarkBackgroundColor());
        colors.setColor(QPalette::Button, DarkBackgroundColor());
        colors.setColor(QPalette::WindowText, ColorWithRGB(0xD8D8D8));
        colors.setColor(QPalette::ButtonText, ColorWithRGB(0xD8D8D8));
        window->menuBar()->setPalette(colors);
        root->setMinimumSize(windowedMinimumContentSize);
        m_resizerKnob->hide();
        root->addFillingSubview(m_bottomView);
        m_bottomView->show();

        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect visible = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        window->setGeometry(QRect(visible.topLeft(), windowedDefaultSize));
        window->move(visible.center() - QRect(QPoint(), windowedDefaultSize).center());
        _restoreWindowFrame();
    }

    m_canvasWindow = window;
    m_windowIsOverlay = overlay;
}

void CanvasWindowController::_setPanelFrame(const QRectF& frame)
{
    if (!m_contentView || !m_shadowView)
        return;
    m_contentView->setFrame(frame);
    m_shadowView->setFrame(frame);
    _layoutPanelContents();
}

void CanvasWindowController::_layoutPanelContents()
{
    if (!m_contentView || !m_topView || !m_bottomView)
        return;
    const QRectF bounds = m_contentView->bounds();
    const double topHeight = m_topView->naturalSize().height();
    // The content view is not flipped: the top bar's frame is at the top.
    m_topView->setFrame(QRectF(bounds.x(), bounds.y() + bounds.height() - topHeight, bounds.width(), topHeight));
    m_bottomView->setFrame(QRectF(bounds.x(), bounds.y(), bounds.width(), std::max(0.0, bounds.height() - topHeight)));
}

void CanvasWindowController::_saveWindowFrame()
{
    if (m_windowIsOverlay || !m_canvasWindow || !m_canvasWindow->isVisible())
        return;
    m_defaults->setObject(windowFrameKey, StoredWindowFrame::text(m_canvasWindow->geometry()));
}

void CanvasWindowController::_restoreWindowFrame()
{
    if (!m_rootView)
        return;
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    const std::optional<QRect> frame = StoredWindowFrame::frameFromText(
        m_defaults->stringForKey(windowFrameKey), screens, windowedMinimumContentSize);
    if (!frame)
        return;
    if (QWidget* window = m_rootView->window())
        window->setGeometry(*frame);
}

// MARK: - Views

CanvasWindow* CanvasWindowController::canvasWindow() const
{
    return m_canvasWindow.data();
}

CanvasWindowRootView* CanvasWindowController::rootView() const
{
    return m_rootView.data();
}

ContentView* CanvasWindowController::contentView() const
{
    return m_contentView.data();
}

CanvasWindowBackdropView* CanvasWindowController::backdropView() const
{
    return m_backdropView.data();
}

ContentView* CanvasWindowController::shroudView() const
{
    return m_shroudView.data();
}

ShadowView* CanvasWindowController::shadowView() const
{
    return m_shadowView.data();
}

CanvasTopBarView* CanvasWindowController::topView() const
{
    return m_topView.data();
}

CanvasBottomView* CanvasWindowController::bottomView() const
{
    return m_bottomView.data();
}

BlackSegmentedControl* CanvasWindowController::toolPicker() const
{
    return m_toolPicker.data();
}

QWidget* CanvasWindowController::inspectorContainer() const
{
    return m_inspectorContainer.data();
}

BlackSegmentedControl* CanvasWindowController::scalePicker() const
{
    return m_scalePicker.data();
}

ImageButton* CanvasWindowController::menuButton() const
{
    return m_menuButton.data();
}

ScrollView* CanvasWindowController::canvasScrollView() const
{
    return m_canvasScrollView.data();
}

CanvasView* CanvasWindowController::canvasView() const
{
    return m_canvasView.data();
}

RulerView* CanvasWindowController::horizontalRuler() const
{
    return m_horizontalRuler.data();
}

RulerView* CanvasWindowController::verticalRuler() const
{
    return m_verticalRuler.data();
}

WindowResizerKnob* CanvasWindowController::resizerKnob() const
{
    return m_resizerKnob.data();
}

LibraryCollectionView* CanvasWindowController::libraryCollectionView() const
{
    return m_libraryCollectionView.data();
}

GrappleToolOptionsView* CanvasWindowController::grappleToolView() const
{
    return m_grappleToolView.data();
}

ZoomToolOptionsView* CanvasWindowController::zoomToolView() const
{
    return m_zoomToolView.data();
}

CanvasWindowMenu* CanvasWindowController::menu() const
{
    return m_menu;
}

CanvasWindowTransitions* CanvasWindowController::transitions() const
{
    return m_transitions.get();
}

// MARK: - Showing and hiding

QScreen* CanvasWindowController::preferredScreenForOverlayWithScreenshotRect(const std::optional<QRectF>& globalRect) const
{
    const QList<QScreen*> screens = ScreenGeometry::screens();
    if (screens.isEmpty())
        return nullptr;
    const qint64 preferred = m_preferences->preferredDisplay();
    QScreen* screen = nullptr;
    if (preferred == -1)
        screen = screens.first();
    else if (preferred == 0 && globalRect)
        screen = ScreenGeometry::screenWithGlobalRect(*globalRect);
    else if (preferred > 0 && preferred <= qint64(std::numeric_limits<quint32>::max()))
        screen = ScreenGeometry::screenWithCGDirectDisplayID(quint32(preferred));
    return screen ? screen : screens.first();
}

void CanvasWindowController::presentLibraryItem(const std::shared_ptr<LibraryItem>& item, const QRectF& globalRect)
{
    QScreen* screen = preferredScreenForOverlayWithScreenshotRect(globalRect);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen && item && ScreenGeometry::screensWithGlobalRect(globalRect).contains(screen)) {
        if (const auto screenshot = item->screenshot())
            m_transitions->setCapturedImage(screenshot->image(), globalRect);
    }
    if (m_canvasWindow)
        m_canvasWindow->setUpdatesEnabled(false);
    m_transitions->perform(CanvasWindowTransitions::Step::PlaceOverlay, screen);
    _updateCanvasWithLibraryItem(item);
    _showWindow();
}

void CanvasWindowController::toggleVisibility()
{
    if (isWindowVisible()) {
        hide();
        return;
    }
    QScreen* screen = preferredScreenForOverlayWithScreenshotRect(std::nullopt);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    m_transitions->perform(CanvasWindowTransitions::Step::PlaceOverlay, screen);
    m_transitions->forgetCapturedImage();
    if (!m_currentLibraryItem) {
        const LibraryItemList items = m_library->items();
        if (items.isEmpty()) {
            beep();
            return;
        }
        _updateCanvasWithLibraryItem(items.last());
    } else if (m_needsFitWhenShown) {
        // Shown while the window was away (an import): fitted again now that
        // the panel has its place on the screen.
        _fitMagnification();
    }
    _showWindow();
}

void CanvasWindowController::_showWindow()
{
    m_shown = true;
    m_hiding = false;
    m_needsFitWhenShown = false;
    _updateBackdrop();
    m_transitions->perform(CanvasWindowTransitions::Step::Show);
    if (CursorInfo* cursorInfo = CursorInfo::sharedInstance())
        cursorInfo->setEnabled(true);
    if (m_canvasWindow) {
        m_canvasWindow->setUpdatesEnabled(true);
        if (m_canvasWindow->isMinimized())
            m_canvasWindow->setWindowState(m_canvasWindow->windowState() & ~Qt::WindowMinimized);
        m_canvasWindow->makeKeyAndOrderFront();
    }
    _makeWindowFirstResponder();
    // Windowed mode has no animation whose end would tell the tools.
    if (!m_windowIsOverlay) {
        for (Tool* tool : m_toolbox->allTools())
            tool->canvasWindowDidAppear();
    }
    emit windowVisibilityChanged(true);
}

void CanvasWindowController::_updateBackdrop()
{
    if (!m_backdropView || !m_canvasWindow)
        return;
    if (CompositingManager::isCompositing()) {
        m_backdropView->setPicture(QPixmap());
        return;
    }
    // Taken while the overlay is away, so that the picture is of what lies
    // behind it; a showing over a visible overlay keeps the one it has.
    if (m_canvasWindow->isVisible())
        return;
    QScreen* screen = QGuiApplication::screenAt(m_canvasWindow->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    m_backdropView->setPicture(ScreenPicture::grab(screen));
}

void CanvasWindowController::activateWindow()
{
    if (!m_canvasWindow || !isWindowVisible())
        return;
    m_canvasWindow->makeKeyAndOrderFront();
    _makeWindowFirstResponder();
}

void CanvasWindowController::hide()
{
    saveCurrentLibraryItem();
    _saveWindowFrame();
    if (CursorInfo* cursorInfo = CursorInfo::sharedInstance())
        cursorInfo->setEnabled(false);
    Screenshot::clearCache();
    const bool wasShown = m_shown;
    m_shown = false;
    m_hiding = true;
    m_transitions->perform(CanvasWindowTransitions::Step::Hide);
    m_hiding = false;
    if (wasShown)
        emit windowVisibilityChanged(false);
}

void CanvasWindowController::hideIfOverlay()
{
    if (m_windowIsOverlay && isWindowVisible())
        hide();
}

bool CanvasWindowController::isWindowVisible() const
{
    // A hide that is still animating counts as hidden already, and so does a
    // window the user minimised.
    return m_canvasWindow && m_canvasWindow->isVisible() && !m_canvasWindow->isMinimized() && m_shown;
}

void CanvasWindowController::_handleWindowHiddenBehindOurBack()
{
    // The window went away without hide() (the window manager's close, a
    // platform close): what hide() does beyond ordering out still happens.
    if (!m_shown || m_hiding)
        return;
    saveCurrentLibraryItem();
    if (CursorInfo* cursorInfo = CursorInfo::sharedInstance())
        cursorInfo->setEnabled(false);
    Screenshot::clearCache();
    m_shown = false;
    emit windowVisibilityChanged(false);
}

void CanvasWindowController::saveCurrentLibraryItem()
{
    if (!m_currentLibraryItem || !m_canvas)
        return;
    m_currentLibraryItem->setCanvasDictionary(m_canvas->dictionaryRepresentation());
}

bool CanvasWindowController::importFilesAtPaths(const QStringList& paths)
{
    std::shared_ptr<LibraryItem> imported;
    for (const QString& path : paths) {
        if (auto item = m_library->importedItemAtPath(path))
            imported = item;
    }
    if (!imported)
        return false;
    _updateCanvasWithLibraryItem(imported);
    if (!isWindowVisible())
        toggleVisibility();
    return true;
}

void CanvasWindowController::closeUndoEventGroup()
{
    if (m_canvas)
        m_canvas->undoManager()->closeEventGroup();
}

void CanvasWindowController::_makeWindowFirstResponder()
{
    if (m_canvasWindow)
        m_canvasWindow->setFocus(Qt::OtherFocusReason);
}

// MARK: - Showing a library item

void CanvasWindowController::_updateCanvasWithLibraryItem(const std::shared_ptr<LibraryItem>& item)
{
    const std::shared_ptr<const Screenshot> screenshot = item ? item->screenshot() : nullptr;
    const std::shared_ptr<const Screenshot> current = m_canvas ? m_canvas->screenshot() : nullptr;
    if (screenshot != current || (item != m_currentLibraryItem && !screenshot)) {
        m_GUIDToViewMap.clear();
        m_GUIDToResizeKnobsMap.clear();
        saveCurrentLibraryItem();
        m_canvas = item ? Canvas::create(this) : nullptr;
        m_currentLibraryItem = item;
        m_selectedEdge = 0;
        m_selectedObject = nullptr;
        m_selection = Selection::None;
        if (m_libraryCollectionView)
            m_libraryCollectionView->setSelectedItem(item);
        for (Tool* tool : m_toolbox->allTools())
            tool->reset();

        if (m_canvas) {
            // The canvas view takes its picture of the screenshot when it is
            // made, so the canvas is filled first; the objects it read then
            // get their views as soon as the view exists.
            m_canvasView = nullptr;
            const std::optional<QVariantMap> dictionary = item->canvasDictionary();
            m_canvas->setupWithScreenshot(screenshot, dictionary.value_or(QVariantMap()));
            auto* view = new CanvasView(QRectF(), m_canvas);
            view->setDelegate(this);
            view->installEventFilter(this);
            m_watchedCanvasView = view;
            view->setFocusPolicy(Qt::NoFocus);
            m_canvasView = view;
            m_magnificationManager->setCanvasView(view);
            if (m_canvasScrollView)
                m_canvasScrollView->setDocumentView(view);
            std::vector<CanvasObjectView*> views;
            for (const auto& object : m_canvas->allCanvasObjects()) {
                if (m_canvas->isGroupNameHidden(object->kindGroupName()))
                    continue;
                if (CanvasObjectView* objectView = ObjectViewFactory::viewForCanvasObject(object)) {
                    objectView->setFrame(QRectF());
                    m_GUIDToViewMap.insert(object->GUID(), objectView);
                    views.push_back(objectView);
                }
            }
            view->addCanvasObjectViews(views);
            view->sizeToFit();
        } else {
            m_canvasView = nullptr;
            m_magnificationManager->setCanvasView(nullptr);
            if (m_canvasScrollView)
                m_canvasScrollView->setDocumentView(plainDocumentView());
        }
        _updateCaptureUnavailableView(item, screenshot != nullptr);
        _handleSelectedToolChanged();
        emit selectedObjectChanged();
    }
    _fitMagnification();
    m_needsFitWhenShown = !isWindowVisible();
}

void CanvasWindowController::_updateCaptureUnavailableView(const std::shared_ptr<LibraryItem>& item, bool hasScreenshot)
{
    if (!item || hasScreenshot || !m_canvasScrollView) {
        if (m_captureUnavailableView)
            m_captureUnavailableView->hide();
        return;
    }
    if (!m_captureUnavailableView)
        m_captureUnavailableView = new CaptureUnavailableView(m_canvasScrollView);
    m_captureUnavailableView->setReason(CaptureUnavailableView::reasonForScreenshotPath(item->screenshotPath()));
    m_captureUnavailableView->raise();
    m_captureUnavailableView->show();
}

void CanvasWindowController::_fitMagnification()
{
    if (!m_canvas || !m_canvasScrollView)
        return;
    // Each layout may size views anew, whose own resizes then lay out theirs.
    PendingResizeEvents::send(m_canvasWindow);
    if (m_rootView)
        m_rootView->layoutIfNeeded();
    if (m_bottomView)
        m_bottomView->layoutIfNeeded();
    PendingResizeEvents::send(m_canvasWindow);
    m_canvasScrollView->tile();
    const QSizeF canvasSize = m_canvas->size();
    QSizeF visible = QSizeF(m_canvasScrollView->contentSize());
    // Before the window first shows, its views have their frames but the
    // scroll view may not have laid out its clip view yet.
    if (visible.isEmpty())
        visible = QSizeF(m_canvasScrollView->size());
    if (canvasSize.isEmpty() || visible.isEmpty()) {
        m_magnificationManager->setMagnification(1);
        return;
    }
    double backingScale = m_canvasView ? m_canvasView->backingScaleFactor() : 1;
    if (m_canvasWindow && m_canvasWindow->screen())
        backingScale = m_canvasWindow->screen()->devicePixelRatio();
    const double fit = std::min(visible.width() * backingScale / canvasSize.width(), visible.height() * backingScale / canvasSize.height());
    const std::vector<double>& levels = MagnificationManager::levelsForSlider();
    m_magnificationManager->setMagnification(levels.at(size_t(MagnificationManager::indexInArray(levels, fit))));
}

int CanvasWindowController::librarySelectionIndex() const
{
    return m_libraryCollectionView ? m_libraryCollectionView->selectedIndex() : -1;
}

void CanvasWindowController::_handleLibrarySelectionChanged()
{
    if (!m_libraryCollectionView)
        return;
    const std::shared_ptr<LibraryItem> item = m_libraryCollectionView->selectedItem();
    if (item && item != m_currentLibraryItem)
        _updateCanvasWithLibraryItem(item);
}

// MARK: - Observations

void CanvasWindowController::_handleSelectedToolChanged()
{
    _updateInspector();
    _updateToolPicker();
    Tool* tool = m_toolbox->selectedTool();
    if (m_canvas) {
        m_canvas->setGroupNameHidden(Marquee::groupName(), tool != m_toolbox->marqueeTool());
        for (const auto& object : m_canvas->selectedObjects()) {
            if (!tool || !tool->canSelectCanvasObject(object.get()))
                m_canvas->unselectObject(object);
        }
    }
    if (m_canvasView)
        m_canvasView->invalidateCursors();
}

void CanvasWindowController::_handlePreferencesDidChange()
{
    for (const auto& view : std::as_const(m_GUIDToViewMap)) {
        if (view)
            view->preferencesDidChange();
    }
    _updateScalePicker();
    if (m_preferences->usesOverlayWindow() != m_windowIsOverlay) {
        const bool wasShown = m_shown;
        if (wasShown)
            saveCurrentLibraryItem();
        _updateWindowsForOverlayMode();
        if (wasShown) {
            if (CursorInfo* cursorInfo = CursorInfo::sharedInstance())
                cursorInfo->setEnabled(false);
            emit windowVisibilityChanged(false);
        }
    }
}

void CanvasWindowController::_handleApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive || DebuggerEnvironment::isRunningInDebugger())
        return;
    if (isWindowVisible())
        hide();
}

void CanvasWindowController::_updateInspector()
{
    if (!m_inspectorContainer)
        return;
    Tool* tool = m_toolbox->selectedTool();
    QWidget* options = nullptr;
    if (tool && tool == m_toolbox->zoomTool())
        options = m_zoomToolView;
    else if (tool && tool == m_toolbox->grappleTool())
        options = m_grappleToolView;
    if (options && options->parentWidget() == m_inspectorContainer)
        return;
    for (QWidget* view : { static_cast<QWidget*>(m_zoomToolView.data()), static_cast<QWidget*>(m_grappleToolView.data()) }) {
        if (view && view != options && view->parentWidget() == m_inspectorContainer) {
            view->hide();
            view->setParent(nullptr);
        }
    }
    if (!options)
        return;
    options->setParent(m_inspectorContainer);
    options->setGeometry(m_inspectorContainer->rect());
    options->show();
}

void CanvasWindowController::_updateToolPicker()
{
    if (m_toolPicker)
        m_toolPicker->setSelectedSegment(m_toolbox->selectedToolIndex());
}

void CanvasWindowController::_updateScalePicker()
{
    if (!m_scalePicker)
        return;
    const qint64 mode = m_preferences->scaleMode();
    int segment = -1;
    if (mode >= 1 && mode <= 3)
        segment = int(mode - 1);
    else if (mode == 0 && m_scalePicker->segmentCount() == 4)
        segment = 3;
    m_scalePicker->setSelectedSegment(segment);
}

void CanvasWindowController::_updateSelectedObject()
{
    const Canvas::ObjectList selected = m_canvas ? m_canvas->selectedObjects() : Canvas::ObjectList();
    if (selected.size() == 1) {
        m_selectedObject = selected.front();
        m_selection = Selection::Single;
    } else {
        m_selectedObject = nullptr;
        m_selection = selected.empty() ? Selection::None : Selection::Multiple;
    }
    emit selectedObjectChanged();
}

void CanvasWindowController::_updateSelectedEdge(int edge)
{
    const Canvas::ObjectList selected = m_canvas ? m_canvas->selectedObjects() : Canvas::ObjectList();
    if (selected.size() != 1) {
        if (edge == 0)
            m_selectedEdge = 0;
        return;
    }
    m_selectedEdge = edge;
    const std::shared_ptr<CanvasObject>& object = selected.front();
    for (const QPointer<ResizeKnobView>& knob : m_GUIDToResizeKnobsMap.value(object->GUID())) {
        if (!knob)
            continue;
        const CanvasObjectView* owner = knob->owningObjectView();
        knob->setHighlighted(knob->edge() == m_selectedEdge && owner && owner->canvasObject() == object);
    }
}

// MARK: - Canvas delegate

void CanvasWindowController::canvasDidAddObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object)
{
    if (&canvas != m_canvas.get() || !object || !m_canvasView)
        return;
    CanvasObjectView* view = ObjectViewFactory::viewForCanvasObject(object);
    if (!view)
        return;
    view->setFrame(QRectF());
    m_GUIDToViewMap.insert(object->GUID(), view);
    m_canvasView->addCanvasObjectView(view);
}

void CanvasWindowController::canvasDidUpdateObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object)
{
    if (&canvas != m_canvas.get() || !object || !m_canvasView)
        return;
    if (CanvasObjectView* view = m_GUIDToViewMap.value(object->GUID()))
        m_canvasView->updateCanvasObjectView(view);
}

void CanvasWindowController::canvasDidRemoveObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object)
{
    if (&canvas != m_canvas.get() || !object || !m_canvasView)
        return;
    if (CanvasObjectView* view = m_GUIDToViewMap.value(object->GUID()))
        m_canvasView->removeCanvasObjectView(view);
}

void CanvasWindowController::canvasDidSelectObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object)
{
    if (&canvas != m_canvas.get() || !object)
        return;
    const QString GUID = object->GUID();
    CanvasObjectView* view = m_GUIDToViewMap.value(GUID);
    if (!m_GUIDToResizeKnobsMap.contains(GUID) && view && m_canvasView) {
        std::vector<QPointer<ResizeKnobView>> knobs;
        for (int edge : view->resizeKnobEdges()) {
            auto* knob = new ResizeKnobView;
            knob->setFrame(QRectF());
            knob->setEdge(edge);
            knob->setOwningObjectView(view);
            m_canvasView->addCanvasObjectView(knob);
            knobs.emplace_back(knob);
        }
        m_GUIDToResizeKnobsMap.insert(GUID, knobs);
    }
    _updateSelectedEdge(0);
    _updateSelectedObject();
}

void CanvasWindowController::canvasDidUnselectObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object)
{
    if (&canvas != m_canvas.get() || !object)
        return;
    _updateSelectedEdge(0);
    _removeKnobsOfObject(object->GUID());
    _updateSelectedObject();
}

void CanvasWindowController::_removeKnobsOfObject(const QString& GUID)
{
    const std::vector<QPointer<ResizeKnobView>> knobs = m_GUIDToResizeKnobsMap.take(GUID);
    for (const QPointer<ResizeKnobView>& knob : knobs) {
        if (!knob)
            continue;
        knob->setOwningObjectView(nullptr);
        if (m_canvasView)
            m_canvasView->removeCanvasObjectView(knob);
    }
}

void CanvasWindowController::canvasDidChangeHiddenGroupNames(Canvas& canvas)
{
    if (&canvas != m_canvas.get())
        return;
    if (m_toolbox->selectedTool() == m_toolbox->grappleTool())
        m_toolbox->grappleTool()->updatePreviewGrapple();
    if (m_menu)
        m_menu->validate();
}

// MARK: - Canvas view delegate

std::optional<QCursor> CanvasWindowController::cursorForCanvasView(CanvasView*)
{
    Tool* tool = m_toolbox->selectedTool();
    return tool ? tool->cursor() : std::nullopt;
}

CanvasObjectView* CanvasWindowController::canvasViewDuplicateObjectView(CanvasView* canvasView, CanvasObjectView* objectView)
{
    if (!canvasView || !objectView || !objectView->canvasObject())
        return nullptr;
    const std::shared_ptr<CanvasObject> copy = objectView->canvasObject()->duplicate();
    if (!copy || !canvasView->canvas())
        return nullptr;
    canvasView->canvas()->addCanvasObject(copy);
    return viewForCanvasObject(copy.get());
}

void CanvasWindowController::canvasViewObjectViewDoubleClick(CanvasView*, CanvasObjectView* objectView)
{
    auto* knob = qobject_cast<ResizeKnobView*>(objectView);
    if (!knob || !knob->owningObjectView())
        return;
    m_selectedObject = knob->owningObjectView()->canvasObject();
    m_selection = m_selectedObject ? Selection::Single : Selection::None;
    emit selectedObjectChanged();
    _updateSelectedEdge(knob->edge());
}

void CanvasWindowController::canvasViewDidFinalizeNewbornWithView(CanvasView*, CanvasObjectView* objectView)
{
    if (m_toolbox->selectedTool() == m_toolbox->grappleTool() || !objectView || !m_canvas)
        return;
    const std::shared_ptr<CanvasObject> object = objectView->canvasObject();
    if (!std::dynamic_pointer_cast<Rectangle>(object) && !std::dynamic_pointer_cast<Line>(object))
        return;
    m_canvas->unselectAllObjects();
    m_canvas->selectObject(object);
}

bool CanvasWindowController::canvasViewShouldTrackObjectView(CanvasView*, CanvasObjectView* objectView)
{
    const Tool* tool = m_toolbox->selectedTool();
    if (!tool || !objectView)
        return false;
    if (qobject_cast<GuideObjectView*>(objectView))
        return tool == m_toolbox->moveTool();
    if (qobject_cast<MarqueeObjectView*>(objectView))
        return tool == m_toolbox->marqueeTool();
    if (qobject_cast<ResizeKnobView*>(objectView))
        return tool != m_toolbox->handTool() && tool != m_toolbox->zoomTool();
    if (auto* lineView = qobject_cast<LineObjectView*>(objectView)) {
        const auto line = lineView->line();
        if (!line || line->isPreview())
            return false;
        return tool == m_toolbox->moveTool() || tool == m_toolbox->grappleTool() || tool == m_toolbox->lineTool();
    }
    if (qobject_cast<RectangleObjectView*>(objectView))
        return tool == m_toolbox->moveTool() || tool == m_toolbox->rectangleTool();
    return false;
}

void CanvasWindowController::canvasViewWillTrackObjectView(CanvasView*, CanvasObjectView* objectView)
{
    const Tool* tool = m_toolbox->selectedTool();
    if (!tool || !objectView || !m_canvas)
        return;
    const std::shared_ptr<CanvasObject> object = objectView->canvasObject();
    if (!object || !tool->canSelectCanvasObject(object.get()) || !object->isSelectable())
        return;
    m_canvas->unselectAllObjects();
    m_canvas->selectObject(object);
}

void CanvasWindowController::canvasViewDidTrackObjectView(CanvasView*, CanvasObjectView*)
{
}

void CanvasWindowController::canvasViewMouseMovedWithEvent(CanvasView*, QMouseEvent* event)
{
    if (Tool* tool = m_toolbox->selectedTool())
        tool->mouseMovedWithEvent(event);
}

void CanvasWindowController::canvasViewMouseExitedWithEvent(CanvasView*, QEvent* event)
{
    if (Tool* tool = m_toolbox->selectedTool())
        tool->mouseExitedWithEvent(event);
}

bool CanvasWindowController::canvasViewMouseDownWithEvent(CanvasView*, QMouseEvent* event)
{
    Tool* tool = m_toolbox->selectedTool();
    return tool && tool->mouseDownWithEvent(event);
}

void CanvasWindowController::canvasViewMouseDraggedWithEvent(CanvasView*, QMouseEvent* event)
{
    if (Tool* tool = m_toolbox->selectedTool())
        tool->mouseDraggedWithEvent(event);
}

void CanvasWindowController::canvasViewMouseUpWithEvent(CanvasView*, QMouseEvent* event)
{
    if (Tool* tool = m_toolbox->selectedTool())
        tool->mouseUpWithEvent(event);
}

// MARK: - Tool owner

CanvasObjectView* CanvasWindowController::viewForCanvasObject(const CanvasObject* object) const
{
    if (!object)
        return nullptr;
    return m_GUIDToViewMap.value(object->GUID()).data();
}

void CanvasWindowController::zoomWithDirection(int direction, QMouseEvent* event)
{
    m_magnificationManager->zoomWithDirection(direction, event);
}

bool CanvasWindowController::isToolSelected(const Tool* tool) const
{
    return tool && m_toolbox->selectedTool() == tool;
}

// MARK: - Rulers, content views, knob

bool CanvasWindowController::rulerViewMouseDownWithEvent(RulerView* rulerView, QMouseEvent* event)
{
    if (!m_canvas || !m_canvasView || !rulerView || !event)
        return false;
    const std::shared_ptr<Guide> guide = Guide::guideVertical(rulerView == m_verticalRuler);
    m_canvas->addCanvasObject(guide);
    CanvasObjectView* view = viewForCanvasObject(guide.get());
    if (!view)
        return false;
    const std::unique_ptr<QMouseEvent> converted = m_canvasView->convertedMouseEvent(event, rulerView);
    view->trackWithEvent(converted.get(), true);

    // The guide is dragged until the button goes up; once the gesture is
    // over, a guide dropped on the canvas switches to the move tool.
    delete m_guideGestureWatch.data();
    auto* watch = new QTimer(this);
    watch->setInterval(15);
    const QPointer<CanvasObjectView> guardedView(view);
    connect(watch, &QTimer::timeout, this, [this, watch, guardedView, guide] {
        if (guardedView && guardedView->isTracking())
            return;
        watch->stop();
        watch->deleteLater();
        if (guide->isValid() && guide->canvas() == m_canvas)
            m_toolbox->setSelectedToolName(m_toolbox->moveTool()->name());
    });
    watch->start();
    m_guideGestureWatch = watch;
    return false;
}

void CanvasWindowController::contentViewClickedWithEvent(ContentView* view, QMouseEvent*)
{
    if (view && view == m_shroudView)
        hide();
    else if (view && view == m_contentView)
        _makeWindowFirstResponder();
}

void CanvasWindowController::windowResizerKnobWillStartDrag(WindowResizerKnob*)
{
    if (!m_contentView || !m_rootView)
        return;
    m_contentViewFrameAtResizeStart = m_contentView->frame();
    const QSizeF rootSize = m_rootView->bounds().size();
    m_contentViewMaxFrameAtResizeStart = OverlayPanelGeometry::maximumFrame(rootSize);
    m_contentViewMinFrameAtResizeStart = OverlayPanelGeometry::minimumFrame(rootSize);
}

void CanvasWindowController::windowResizerKnobDidDrag(WindowResizerKnob*, double deltaX, double deltaY)
{
    if (!m_contentView)
        return;
    _setPanelFrame(OverlayPanelGeometry::resizedFrame(m_contentViewFrameAtResizeStart, m_contentViewMinFrameAtResizeStart,
        m_contentViewMaxFrameAtResizeStart, deltaX, deltaY));
}

void CanvasWindowController::windowResizerKnobWillEndDrag(WindowResizerKnob*)
{
    if (!m_contentView || !m_canvasWindow)
        return;
    const QScreen* screen = m_canvasWindow->screen();
    if (!screen)
        return;
    OverlayPanelGeometry::rememberSize(*m_defaults, ScreenGeometry::CGDirectDisplayID(screen), m_contentView->frame().size());
}

// MARK: - Keyboard

bool CanvasWindowController::keyDown(QKeyEvent* event)
{
    if (!event)
        return false;
    const char16_t character = KeyEventCharacters::characterIgnoringModifiers(event);
    const Qt::KeyboardModifiers modifiers = KeyEventCharacters::modifierSet(event);

    if (character == u' ') {
        if (!event->isAutoRepeat())
            m_toolbox->beginTemporaryHand();
        return true;
    }
    if (modifiers == Qt::NoModifier) {
        if (Tool* tool = m_toolbox->toolForShortcutEvent(event)) {
            m_toolbox->setSelectedToolName(tool->name());
            return true;
        }
        if (character == KeyEventCharacters::backspace || character == KeyEventCharacters::deleteCharacter)
            return _deleteSelectedObjects();
        if (character == u'1' || character == u'2' || character == u'3') {
            m_preferences->setScaleMode(character - u'0');
            return true;
        }
        if (KeyEventCharacters::isArrow(character))
            return _moveSelectionWithArrowKey(character, 1);
        return false;
    }
    if (modifiers == Qt::ShiftModifier) {
        if (KeyEventCharacters::isArrow(character))
            return _moveSelectionWithArrowKey(character, 10);
        return false;
    }
    if (modifiers == Qt::ControlModifier) {
        switch (character) {
        case u'+':
        case u'=':
            m_magnificationManager->zoomIn();
            return true;
        case u'-':
            m_magnificationManager->zoomOut();
            return true;
        case u';':
            toggleGuides(nullptr);
            return true;
        case u'd':
            _duplicateCurrentSelection();
            return true;
        case u's':
            exportItem(nullptr);
            return true;
        case KeyEventCharacters::backspace:
        case KeyEventCharacters::deleteCharacter:
            deleteSelectedLibraryItem(nullptr);
            return true;
        default:
            break;
        }
        if (character >= u'1' && character <= u'8') {
            m_magnificationManager->setMagnification(double(character - u'0'));
            return true;
        }
        if (KeyEventCharacters::isArrow(character))
            return _selectEdgeWithArrowKey(character);
        return false;
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        switch (character) {
        case u'+':
            m_magnificationManager->zoomIn();
            return true;
        case u'_':
            m_magnificationManager->zoomOut();
            return true;
        case u'{':
            loadPreviousLibraryItem(nullptr);
            return true;
        case u'}':
            loadNextLibraryItem(nullptr);
            return true;
        default:
            return false;
        }
    }
    if (modifiers == (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        switch (character) {
        case u'a':
            if (const QString folder = ApplicationSupport::folderPath(); !folder.isEmpty())
                Workspace::openFile(folder);
            return true;
        case u'd':
            if (m_canvas)
                m_canvas->dumpDistanceMaps();
            return true;
        case u'k':
            _debugKeyViewLoop();
            return true;
        case u'r':
            _debugResponderChain();
            return true;
        default:
            return false;
        }
    }
    return false;
}

bool CanvasWindowController::keyUp(QKeyEvent* event)
{
    if (!event || KeyEventCharacters::characterIgnoringModifiers(event) != u' ')
        return false;
    // X11 repeats a held key as release and press pairs; only the real
    // release ends the temporary hand.
    if (!event->isAutoRepeat())
        m_toolbox->endTemporaryHand();
    return true;
}

void CanvasWindowController::flagsChanged(QKeyEvent* event)
{
    if (m_canvasView)
        m_canvasView->invalidateCursors();
    if (Tool* tool = m_toolbox->selectedTool())
        tool->flagsChangedWithEvent(event);
}

bool CanvasWindowController::_moveSelectionWithArrowKey(char16_t arrow, double delta)
{
    if (m_selection != Selection::Single || !m_selectedObject)
        return false;
    m_selectedObject->setRect(SelectionArrowKeys::rectByApplyingArrowKey(m_selectedObject->rect(), arrow, delta, m_selectedEdge));
    return true;
}

int CanvasWindowController::_edgeOfRectangleByApplyingArrowKey(char16_t arrow, int edge) const
{
    return SelectionArrowKeys::edgeOfRectangleByApplyingArrowKey(arrow, edge);
}

bool CanvasWindowController::_selectEdgeWithArrowKey(char16_t arrow)
{
    if (!m_canvas || m_canvas->selectedObjects().size() != 1)
        return false;
    const std::shared_ptr<CanvasObject> object = m_canvas->selectedObjects().front();
    int edge = 0;
    if (std::dynamic_pointer_cast<Rectangle>(object)) {
        edge = _edgeOfRectangleByApplyingArrowKey(arrow, m_selectedEdge);
    } else if (auto line = std::dynamic_pointer_cast<Line>(object)) {
        edge = SelectionArrowKeys::edgeOfLineByApplyingArrowKey(arrow, line->isVertical());
        if (edge < 0)
            return false;
    }
    _updateSelectedEdge(edge);
    return true;
}

bool CanvasWindowController::_duplicateCurrentSelection()
{
    if (!m_canvas)
        return false;
    std::shared_ptr<CanvasObject> last;
    for (const auto& object : m_canvas->selectedObjects()) {
        std::shared_ptr<CanvasObject> copy = object->duplicate();
        if (!copy)
            continue;
        copy->setRect(copy->rect().translated(10, 10));
        m_canvas->addCanvasObject(copy);
        last = copy;
    }
    if (!last)
        return false;
    m_canvas->unselectAllObjects();
    m_canvas->selectObject(last);
    return true;
}

bool CanvasWindowController::_deleteSelectedObjects()
{
    if (!m_canvas || m_canvas->selectedObjects().empty())
        return false;
    for (const auto& object : m_canvas->selectedObjects())
        m_canvas->removeCanvasObject(object);
    return true;
}

void CanvasWindowController::_debugResponderChain()
{
    const QString tag = QStringLiteral("CanvasWindowController");
    logMessage(tag, QStringLiteral("*** Start of responder chain ***"));
    QObject* responder = ResponderChain::firstResponder();
    if (responder) {
        logMessage(tag, QStringLiteral("First: %1").arg(QDebug::toString(responder)));
        for (responder = ResponderChain::nextResponder(responder); responder; responder = ResponderChain::nextResponder(responder))
            logMessage(tag, QDebug::toString(responder));
    }
    logMessage(tag, QStringLiteral("*** End of responder chain ***"));
}

void CanvasWindowController::_debugKeyViewLoop()
{
    const QString tag = QStringLiteral("CanvasWindowController");
    logMessage(tag, QStringLiteral("*** Start of key view loop ***"));
    if (m_canvasWindow) {
        QList<QWidget*> seen;
        for (QWidget* view = m_canvasWindow->nextInFocusChain(); view && view != m_canvasWindow && !seen.contains(view);
             view = view->nextInFocusChain()) {
            seen.append(view);
            logMessage(tag, QDebug::toString(view));
        }
    }
    logMessage(tag, QStringLiteral("*** End of key view loop ***"));
}

void CanvasWindowController::beginGestureWithEvent(QNativeGestureEvent* event)
{
    m_liveMagnificationLevel = std::numeric_limits<double>::quiet_NaN();
    if (!event || !m_canvasView || !m_canvas)
        return;
    const QPointF point = m_canvasView->canvasPointForPoint(
        m_canvasView->convertFromWidget(m_canvasView->mapFromGlobal(event->globalPosition())));
    const QSizeF size = m_canvas->size();
    if (point.x() < 0 || point.y() < 0 || point.x() >= size.width() || point.y() >= size.height())
        return;
    m_liveMagnificationLevel = m_magnificationManager->magnification();
    m_liveMagnificationPoint = point;
}

void CanvasWindowController::magnifyWithEvent(QNativeGestureEvent* event)
{
    if (!event || std::isnan(m_liveMagnificationLevel) || !m_canvasView)
        return;
    m_liveMagnificationLevel = (event->value() + 1) * m_liveMagnificationLevel;
    const std::vector<double>& levels = MagnificationManager::levelsForSlider();
    const double level = levels.at(size_t(MagnificationManager::indexInArray(levels, m_liveMagnificationLevel)));
    m_canvasView->setMagnificationPinnedAtCanvasPoint(level, m_liveMagnificationPoint);
    m_magnificationManager->setMagnification(level);
}

// MARK: - Commands

Pasteboard& CanvasWindowController::_pasteboard() const
{
    return m_pasteboardForTesting ? *m_pasteboardForTesting : Pasteboard::generalPasteboard();
}

void CanvasWindowController::copy(QObject*)
{
    std::shared_ptr<CanvasObject> object = m_selection == Selection::Single ? m_selectedObject : nullptr;
    if (m_canvas && m_toolbox->selectedTool() == m_toolbox->marqueeTool()) {
        const Canvas::ObjectList marquees = m_canvas->canvasObjectsWithGroupName(Marquee::groupName());
        object = marquees.empty() ? nullptr : marquees.back();
    }
    Pasteboard& pasteboard = _pasteboard();
    if (object && object->writeToPasteboard(pasteboard))
        return;
    const std::shared_ptr<const Screenshot> screenshot = m_canvas ? m_canvas->screenshot() : nullptr;
    if (!screenshot || screenshot->image().isNull()) {
        beep();
        return;
    }
    // One image point per screenshot pixel.
    QImage image = screenshot->image();
    image.setDevicePixelRatio(1);
    pasteboard.clearContents();
    pasteboard.writeImage(image);
}

void CanvasWindowController::undo(QObject*)
{
    UndoManager* undoManager = m_canvas ? m_canvas->undoManager() : nullptr;
    if (!undoManager || !undoManager->undo())
        beep();
}

void CanvasWindowController::redo(QObject*)
{
    UndoManager* undoManager = m_canvas ? m_canvas->undoManager() : nullptr;
    if (!undoManager || !undoManager->redo())
        beep();
}

void CanvasWindowController::loadNextLibraryItem(QObject*)
{
    _loadNextOrPreviousLibraryItem(1);
}

void CanvasWindowController::loadPreviousLibraryItem(QObject*)
{
    _loadNextOrPreviousLibraryItem(-1);
}

void CanvasWindowController::_loadNextOrPreviousLibraryItem(int delta)
{
    const int index = librarySelectionIndex();
    const LibraryItemList items = m_library->items();
    if (index < 0 || index + delta < 0 || index + delta >= items.size()) {
        beep();
        return;
    }
    m_libraryCollectionView->setSelectedIndex(index + delta);
}

void CanvasWindowController::deleteSelectedLibraryItem(QObject*)
{
    const LibraryItemList items = m_library->items();
    const int index = librarySelectionIndex();
    if (items.isEmpty() || index < 0 || index >= items.size())
        return;
    std::shared_ptr<LibraryItem> neighbour;
    if (index + 1 < items.size())
        neighbour = items.at(index + 1);
    else if (index > 0)
        neighbour = items.at(index - 1);
    const std::shared_ptr<LibraryItem> item = items.at(index);
    // The canvas of a deleted item is not saved back into its folder.
    if (item == m_currentLibraryItem)
        m_currentLibraryItem = nullptr;
    m_library->removeItem(item);
    if (neighbour) {
        m_libraryCollectionView->setSelectedItem(neighbour);
        if (m_currentLibraryItem != neighbour)
            _updateCanvasWithLibraryItem(neighbour);
        return;
    }
    _updateCanvasWithLibraryItem(nullptr);
    hide();
}

void CanvasWindowController::zoomIn(QObject*)
{
    m_magnificationManager->zoomIn();
}

void CanvasWindowController::zoomOut(QObject*)
{
    m_magnificationManager->zoomOut();
}

void CanvasWindowController::zoomTo(QObject* sender)
{
    if (!sender)
        return;
    bool ok = false;
    const double magnification = sender->property("tag").toDouble(&ok);
    if (ok && magnification > 0)
        m_magnificationManager->setMagnification(magnification);
}

void CanvasWindowController::toggleGuides(QObject*)
{
    if (!m_canvas)
        return;
    m_canvas->setGroupNameHidden(Guide::groupName(), !m_canvas->isGroupNameHidden(Guide::groupName()));
}

bool CanvasWindowController::validateMenuItem(QAction* item)
{
    if (!item || !m_menu)
        return true;
    if (item == m_menu->actionNamed("toggleGuides")) {
        const bool hidden = m_canvas && m_canvas->isGroupNameHidden(Guide::groupName());
        item->setText(hidden ? tr("Show Guides") : tr("Hide Guides"));
    }
    item->setEnabled(true);
    return true;
}

void CanvasWindowController::duplicate(QObject*)
{
    _duplicateCurrentSelection();
}

void CanvasWindowController::deleteSelectedObjects(QObject*)
{
    if (!_deleteSelectedObjects())
        beep();
}

QImage CanvasWindowController::renderedCanvasImage() const
{
    CanvasView* view = m_canvasView;
    if (!view || view->size().isEmpty())
        return QImage();
    view->layoutNow();
    const double ratio = view->devicePixelRatioF();
    const QSize pixels(int(std::ceil(view->width() * ratio)), int(std::ceil(view->height() * ratio)));
    if (qint64(pixels.width()) * pixels.height() * 4 > maximumExportBytes)
        return QImage();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view->render(&painter, QPoint(), QRegion(view->rect()), QWidget::DrawChildren);
    painter.end();
    return image;
}

QString CanvasWindowController::_runSavePanel()
{
    const QString proposedName = tr("Tarvel Image");
    if (m_savePanelForTesting)
        return m_savePanelForTesting(m_canvasWindow, proposedName);
    QFileDialog dialog(m_canvasWindow, tr("Export"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(tr("PNG image (*.png)"));
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.setWindowModality(Qt::WindowModal);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    dialog.setDirectory(folder);
    dialog.selectFile(proposedName + QStringLiteral(".png"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool CanvasWindowController::_writeExport(const QString& path, QString* error)
{
    const QImage image = renderedCanvasImage();
    if (image.isNull()) {
        *error = tr("The canvas is too large to export at this magnification. Zoom out and try again.");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        *error = tr("The image could not be encoded.");
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void CanvasWindowController::exportItem(QObject*)
{
    if (!m_canvasView) {
        beep();
        return;
    }
    const QString path = _runSavePanel();
    if (path.isEmpty())
        return;
    QString error;
    if (_writeExport(path, &error))
        return;
    logMessage(QStringLiteral("CanvasWindowController"), QStringLiteral("Export to %1 failed: %2").arg(path, error));
    if (!m_savePanelForTesting)
        QMessageBox::warning(m_canvasWindow, tr("Export"), tr("The image could not be saved to “%1”.\n\n%2").arg(path, error));
}

void CanvasWindowController::showGrappleHelp(QObject* sender)
{
    const QString text = GrappleHelpPopover::helpText();
    if (text.isEmpty())
        return;
    auto* anchor = qobject_cast<QWidget*>(sender);
    if (!anchor && m_grappleToolView && m_grappleToolView->isVisible())
        anchor = m_grappleToolView->helpButton();
    if (!anchor)
        anchor = m_inspectorContainer;
    auto* popover = new GrappleHelpPopover(text, m_canvasWindow);
    popover->showRelativeToWidget(anchor);
}

// MARK: - Window delegate

bool CanvasWindowController::windowPerformClose(CanvasWindow*, QObject*)
{
    const qint64 key = m_preferences->closeScreenshotsKey();
    if (key != 0 && key != 2)
        return false;
    hide();
    return true;
}

bool CanvasWindowController::windowCancelOperation(CanvasWindow* window, QObject*)
{
    if (window && QApplication::focusWidget() && QApplication::focusWidget() != window && window->isAncestorOf(QApplication::focusWidget())) {
        _makeWindowFirstResponder();
        return true;
    }
    if (m_selectedEdge != 0) {
        _updateSelectedEdge(0);
        return true;
    }
    if (m_canvas && !m_canvas->selectedObjects().empty()) {
        m_canvas->unselectAllObjects();
        return true;
    }
    const qint64 key = m_preferences->closeScreenshotsKey();
    if (key == 1 || key == 2)
        hide();
    return true;
}

bool CanvasWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // Compared as plain objects: a watched widget may be half destroyed.
    if (watched == m_watchedWindow.data()) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Shift:
            case Qt::Key_Control:
            case Qt::Key_Alt:
            case Qt::Key_Meta:
            case Qt::Key_Super_L:
            case Qt::Key_Super_R:
                flagsChanged(key);
                return false;
            default:
                break;
            }
            // Escape and Ctrl+W are the window's own requests.
            const Qt::KeyboardModifiers modifiers = KeyEventCharacters::modifierSet(key);
            if ((key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier)
                || (key->key() == Qt::Key_W && modifiers == Qt::ControlModifier))
                return false;
            if (keyDown(key)) {
                key->accept();
                return true;
            }
            return false;
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control || key->key() == Qt::Key_Alt
                || key->key() == Qt::Key_Meta || key->key() == Qt::Key_Super_L || key->key() == Qt::Key_Super_R) {
                flagsChanged(key);
                return false;
            }
            return keyUp(key);
        }
        case QEvent::Hide:
            if (!event->spontaneous())
                _handleWindowHiddenBehindOurBack();
            return false;
        case QEvent::Move:
        case QEvent::Resize:
            _saveWindowFrame();
            return false;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::NativeGesture && watched == m_watchedCanvasView.data()) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::BeginNativeGesture)
            beginGestureWithEvent(gesture);
        else if (gesture->gestureType() == Qt::ZoomNativeGesture)
            magnifyWithEvent(gesture);
        return gesture->gestureType() == Qt::ZoomNativeGesture;
    }
    return false;
}

} // namespace tarvel
