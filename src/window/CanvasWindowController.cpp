#include "window/CanvasWindowController.h"

#include "analysis/Screenshot.h"
#include "editor/CanvasEditor.h"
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
#include "tools/ToolRegistry.h"
#include "tools/Toolbox.h"
#include "tools/ZoomTool.h"
#include "window/BottomShadowView.h"
#include "window/CanvasBottomView.h"
#include "window/CanvasTopBarView.h"
#include "window/CanvasCommands.h"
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
#include "editor/KeyEventCharacters.h"
#include "window/LibraryCollectionView.h"
#include "window/OverlayPanelGeometry.h"
#include "window/PendingResizeEvents.h"
#include "window/ResponderChain.h"
#include "window/ScrollView.h"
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
    m_editor = new CanvasEditor(*m_defaults, this);
    m_toolbox = &m_editor->toolbox();
    m_magnificationManager = &m_editor->magnificationManager();
    connect(m_toolbox, &Toolbox::selectedToolChanged, this, &CanvasWindowController::_handleSelectedToolChanged);
    connect(m_editor, &CanvasEditor::selectedObjectChanged, this, &CanvasWindowController::selectedObjectChanged);
    connect(m_editor, &CanvasEditor::hiddenGroupNamesChanged, this, [this] {
        if (m_menu)
            m_menu->validate();
    });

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
    const std::vector<ToolRegistration>& tools = ToolRegistry::tools();
    toolPicker->setSegmentCount(int(tools.size()));
    for (int segment = 0; segment < int(tools.size()); ++segment) {
        const ToolDescription& tool = tools[size_t(segment)].description;
        toolPicker->setTemplateImage(WindowImages::imageNamed(QString::fromLatin1(tool.imageName)), segment);
        toolPicker->setToolTip(QCoreApplication::translate("tarvel::Tool", tool.toolTip), segment);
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
    return m_editor->canvasView();
}

Canvas* CanvasWindowController::canvas() const
{
    return m_editor->canvas();
}

const std::shared_ptr<Canvas>& CanvasWindowController::sharedCanvas() const
{
    return m_editor->sharedCanvas();
}

std::shared_ptr<CanvasObject> CanvasWindowController::selectedObject() const
{
    return m_editor->selectedObject();
}

CanvasWindowController::Selection CanvasWindowController::selection() const
{
    return m_editor->selection();
}

int CanvasWindowController::selectedEdge() const
{
    return m_editor->selectedEdge();
}

CanvasObjectView* CanvasWindowController::viewForCanvasObject(const CanvasObject* object) const
{
    return m_editor->viewForCanvasObject(object);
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
    if (!m_currentLibraryItem || !canvas())
        return;
    m_currentLibraryItem->setCanvasDictionary(canvas()->dictionaryRepresentation());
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
    m_editor->closeUndoEventGroup();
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
    const std::shared_ptr<const Screenshot> current = canvas() ? canvas()->screenshot() : nullptr;
    if (screenshot != current || (item != m_currentLibraryItem && !screenshot)) {
        saveCurrentLibraryItem();
        m_currentLibraryItem = item;
        if (m_libraryCollectionView)
            m_libraryCollectionView->setSelectedItem(item);
        if (item) {
            m_editor->editScreenshot(screenshot, item->canvasDictionary().value_or(QVariantMap()));
            if (m_canvasScrollView)
                m_canvasScrollView->setDocumentView(m_editor->canvasView());
        } else {
            m_editor->closeCanvas();
            if (m_canvasScrollView)
                m_canvasScrollView->setDocumentView(plainDocumentView());
        }
        _updateCaptureUnavailableView(item, screenshot != nullptr);
        _handleSelectedToolChanged();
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
    if (!canvas() || !m_canvasScrollView)
        return;
    // Each layout may size views anew, whose own resizes then lay out theirs.
    PendingResizeEvents::send(m_canvasWindow);
    if (m_rootView)
        m_rootView->layoutIfNeeded();
    if (m_bottomView)
        m_bottomView->layoutIfNeeded();
    PendingResizeEvents::send(m_canvasWindow);
    m_canvasScrollView->tile();
    const QSizeF canvasSize = canvas()->size();
    QSizeF visible = QSizeF(m_canvasScrollView->contentSize());
    // Before the window first shows, its views have their frames but the
    // scroll view may not have laid out its clip view yet.
    if (visible.isEmpty())
        visible = QSizeF(m_canvasScrollView->size());
    if (canvasSize.isEmpty() || visible.isEmpty()) {
        m_magnificationManager->setMagnification(1);
        return;
    }
    double backingScale = canvasView() ? canvasView()->backingScaleFactor() : 1;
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
}

void CanvasWindowController::_handlePreferencesDidChange()
{
    m_editor->preferencesDidChange();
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

// MARK: - Rulers, content views, knob

bool CanvasWindowController::rulerViewMouseDownWithEvent(RulerView* rulerView, QMouseEvent* event)
{
    m_editor->dragGuideFromRuler(rulerView, event, rulerView == m_verticalRuler);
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
    const CanvasCommand* command
        = CanvasCommands::commandForKey(character, KeyEventCharacters::modifierSet(event), CommandRouting::Window);
    if (!command || !command->handler)
        return false;
    return command->handler(*this, CommandInvocation { event, character, nullptr });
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
    m_editor->flagsChanged(event);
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

// MARK: - Commands

Pasteboard& CanvasWindowController::_pasteboard() const
{
    return m_pasteboardForTesting ? *m_pasteboardForTesting : Pasteboard::generalPasteboard();
}

void CanvasWindowController::copy(QObject*)
{
    if (!m_editor->copy(_pasteboard()))
        beep();
}

void CanvasWindowController::undo(QObject*)
{
    if (!m_editor->undo())
        beep();
}

void CanvasWindowController::redo(QObject*)
{
    if (!m_editor->redo())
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
    m_editor->toggleGuides();
}

void CanvasWindowController::duplicate(QObject*)
{
    m_editor->duplicateSelection();
}

void CanvasWindowController::deleteSelectedObjects(QObject*)
{
    if (!m_editor->deleteSelectedObjects())
        beep();
}

QImage CanvasWindowController::renderedCanvasImage() const
{
    CanvasView* view = canvasView();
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
    if (!canvasView()) {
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
    if (m_editor->selectedEdge() != 0) {
        m_editor->setSelectedEdge(0);
        return true;
    }
    if (canvas() && !canvas()->selectedObjects().empty()) {
        canvas()->unselectAllObjects();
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
    return false;
}

} // namespace tarvel
