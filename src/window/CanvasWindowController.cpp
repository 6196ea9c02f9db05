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
#include "window/CanvasWindowChrome.h"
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

// Stored texts are read as numbers leniently: "1.5x" is 1.5, "abc" is 0.
double leadingNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    int end = 0;
    while (end < trimmed.size() && (trimmed.at(end).isDigit() || trimmed.at(end) == u'.' || (end == 0 && (trimmed.at(end) == u'-' || trimmed.at(end) == u'+'))))
        ++end;
    bool ok = false;
    const double value = trimmed.left(end).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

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
            tr("“%1” could not be stored in the library, so it was not kept.").arg(path), QMessageBox::Ok, m_chrome->canvasWindow());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}

CanvasWindowController::~CanvasWindowController()
{
    m_preferencesObservation.reset();
    if (m_transitions)
        m_transitions->cancelAnimation();
    if (CanvasWindow* window = m_chrome->canvasWindow()) {
        window->setDelegate(nullptr);
        window->removeEventFilter(this);
    }
    delete m_chrome;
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
    m_chrome = new CanvasWindowChrome(*m_toolbox, *m_magnificationManager, *m_preferences, *m_library, *m_defaults, this, this);
    connect(m_chrome->grappleToolView(), &GrappleToolOptionsView::helpRequested, this, [this](QWidget* anchor) { showGrappleHelp(anchor); });
    ImageButton* menuButton = m_chrome->menuButton();
    connect(menuButton, &QAbstractButton::pressed, this, [this, menuButton] {
        m_menu->validate();
        m_menu->popupMenu()->popup(menuButton->mapToGlobal(QPoint(menuButton->width() - m_menu->popupMenu()->sizeHint().width(), menuButton->height())));
    });
    LibraryCollectionView* strip = m_chrome->libraryCollectionView();
    connect(strip, &LibraryCollectionView::selectionChanged, this, &CanvasWindowController::_handleLibrarySelectionChanged);
    connect(strip, &LibraryCollectionView::deleteRequested, this, [this, strip](const std::shared_ptr<LibraryItem>& item) {
        if (item && strip->selectedItem() != item)
            strip->setSelectedItem(item);
        deleteSelectedLibraryItem(nullptr);
    });
    CanvasTopBarView* topView = m_chrome->topView();
    connect(topView, &QWidget::customContextMenuRequested, this, [this, topView](const QPoint& point) {
        m_menu->validate();
        m_menu->popupMenu()->popup(topView->mapToGlobal(point));
    });
    m_menu = new CanvasWindowMenu(*this);

    _updateWindowsForOverlayMode();
    // A first start names no tool; the move tool is the one that does no harm.
    if (!m_toolbox->selectedTool())
        m_toolbox->setSelectedTool(m_toolbox->moveTool());
    _handleSelectedToolChanged();
    m_chrome->showScaleMode(m_preferences->scaleMode());
}

void CanvasWindowController::_updateWindowsForOverlayMode()
{
    m_transitions->windowWillBeReplaced();
    if (CanvasWindow* old = m_chrome->canvasWindow()) {
        old->setDelegate(nullptr);
        old->removeEventFilter(this);
    }
    m_shown = false;

    CanvasWindow* window = m_chrome->replaceWindow(m_preferences->usesOverlayWindow());
    window->setDelegate(this);
    window->installEventFilter(this);
    m_watchedWindow = window;
    ResponderChain::setWindowController(window, this);
    for (const char* name : { "importImage", "quit" }) {
        if (QAction* action = m_menu->actionNamed(name))
            window->addAction(action);
    }
    m_chrome->assembleWindow(*m_menu, this);
}

// MARK: - Views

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

bool CanvasWindowController::windowIsOverlay() const
{
    return m_chrome->isOverlay();
}

CanvasWindow* CanvasWindowController::canvasWindow() const
{
    return m_chrome->canvasWindow();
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
    if (m_chrome->canvasWindow())
        m_chrome->canvasWindow()->setUpdatesEnabled(false);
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
    if (m_chrome->canvasWindow()) {
        m_chrome->canvasWindow()->setUpdatesEnabled(true);
        if (m_chrome->canvasWindow()->isMinimized())
            m_chrome->canvasWindow()->setWindowState(m_chrome->canvasWindow()->windowState() & ~Qt::WindowMinimized);
        m_chrome->canvasWindow()->makeKeyAndOrderFront();
    }
    _makeWindowFirstResponder();
    // Windowed mode has no animation whose end would tell the tools.
    if (!m_chrome->isOverlay()) {
        for (Tool* tool : m_toolbox->allTools())
            tool->canvasWindowDidAppear();
    }
    emit windowVisibilityChanged(true);
}

void CanvasWindowController::_updateBackdrop()
{
    if (!m_chrome->backdropView() || !m_chrome->canvasWindow())
        return;
    if (CompositingManager::isCompositing()) {
        m_chrome->backdropView()->setPicture(QPixmap());
        return;
    }
    // Taken while the overlay is away, so that the picture is of what lies
    // behind it; a showing over a visible overlay keeps the one it has.
    if (m_chrome->canvasWindow()->isVisible())
        return;
    QScreen* screen = QGuiApplication::screenAt(m_chrome->canvasWindow()->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    m_chrome->backdropView()->setPicture(ScreenPicture::grab(screen));
}

void CanvasWindowController::activateWindow()
{
    if (!m_chrome->canvasWindow() || !isWindowVisible())
        return;
    m_chrome->canvasWindow()->makeKeyAndOrderFront();
    _makeWindowFirstResponder();
}

void CanvasWindowController::hide()
{
    saveCurrentLibraryItem();
    m_chrome->saveWindowFrame();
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
    if (m_chrome->isOverlay() && isWindowVisible())
        hide();
}

bool CanvasWindowController::isWindowVisible() const
{
    // A hide that is still animating counts as hidden already, and so does a
    // window the user minimised.
    return m_chrome->canvasWindow() && m_chrome->canvasWindow()->isVisible() && !m_chrome->canvasWindow()->isMinimized() && m_shown;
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
    if (m_chrome->canvasWindow())
        m_chrome->canvasWindow()->setFocus(Qt::OtherFocusReason);
}

// MARK: - Showing a library item

void CanvasWindowController::_updateCanvasWithLibraryItem(const std::shared_ptr<LibraryItem>& item)
{
    const std::shared_ptr<const Screenshot> screenshot = item ? item->screenshot() : nullptr;
    const std::shared_ptr<const Screenshot> current = canvas() ? canvas()->screenshot() : nullptr;
    if (screenshot != current || (item != m_currentLibraryItem && !screenshot)) {
        saveCurrentLibraryItem();
        m_currentLibraryItem = item;
        if (LibraryCollectionView* strip = m_chrome->libraryCollectionView())
            strip->setSelectedItem(item);
        if (item)
            m_editor->editScreenshot(screenshot, item->canvasDictionary().value_or(QVariantMap()));
        else
            m_editor->closeCanvas();
        m_chrome->setCanvasView(m_editor->canvasView());
        _updateCaptureUnavailableView(item, screenshot != nullptr);
        _handleSelectedToolChanged();
    }
    _fitMagnification();
    m_needsFitWhenShown = !isWindowVisible();
}

void CanvasWindowController::_updateCaptureUnavailableView(const std::shared_ptr<LibraryItem>& item, bool hasScreenshot)
{
    if (!item || hasScreenshot || !m_chrome->canvasScrollView()) {
        if (m_captureUnavailableView)
            m_captureUnavailableView->hide();
        return;
    }
    if (!m_captureUnavailableView)
        m_captureUnavailableView = new CaptureUnavailableView(m_chrome->canvasScrollView());
    m_captureUnavailableView->setReason(CaptureUnavailableView::reasonForScreenshotPath(item->screenshotPath()));
    m_captureUnavailableView->raise();
    m_captureUnavailableView->show();
}

void CanvasWindowController::_fitMagnification()
{
    if (!canvas() || !m_chrome->canvasScrollView())
        return;
    // Each layout may size views anew, whose own resizes then lay out theirs.
    PendingResizeEvents::send(m_chrome->canvasWindow());
    if (m_chrome->rootView())
        m_chrome->rootView()->layoutIfNeeded();
    if (m_chrome->bottomView())
        m_chrome->bottomView()->layoutIfNeeded();
    PendingResizeEvents::send(m_chrome->canvasWindow());
    m_chrome->canvasScrollView()->tile();
    const QSizeF canvasSize = canvas()->size();
    QSizeF visible = QSizeF(m_chrome->canvasScrollView()->contentSize());
    // Before the window first shows, its views have their frames but the
    // scroll view may not have laid out its clip view yet.
    if (visible.isEmpty())
        visible = QSizeF(m_chrome->canvasScrollView()->size());
    if (canvasSize.isEmpty() || visible.isEmpty()) {
        m_magnificationManager->setMagnification(1);
        return;
    }
    double backingScale = canvasView() ? canvasView()->backingScaleFactor() : 1;
    if (m_chrome->canvasWindow() && m_chrome->canvasWindow()->screen())
        backingScale = m_chrome->canvasWindow()->screen()->devicePixelRatio();
    const double fit = std::min(visible.width() * backingScale / canvasSize.width(), visible.height() * backingScale / canvasSize.height());
    const std::vector<double>& levels = MagnificationManager::levelsForSlider();
    m_magnificationManager->setMagnification(levels.at(size_t(MagnificationManager::indexInArray(levels, fit))));
}

int CanvasWindowController::librarySelectionIndex() const
{
    return m_chrome->libraryCollectionView() ? m_chrome->libraryCollectionView()->selectedIndex() : -1;
}

void CanvasWindowController::_handleLibrarySelectionChanged()
{
    if (!m_chrome->libraryCollectionView())
        return;
    const std::shared_ptr<LibraryItem> item = m_chrome->libraryCollectionView()->selectedItem();
    if (item && item != m_currentLibraryItem)
        _updateCanvasWithLibraryItem(item);
}

// MARK: - Observations

void CanvasWindowController::_handleSelectedToolChanged()
{
    m_chrome->showSelectedTool(m_toolbox->selectedToolIndex(), m_toolbox->selectedTool());
}

void CanvasWindowController::_handlePreferencesDidChange()
{
    m_editor->preferencesDidChange();
    m_chrome->showScaleMode(m_preferences->scaleMode());
    if (m_preferences->usesOverlayWindow() != m_chrome->isOverlay()) {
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

// MARK: - Rulers, content views, knob

bool CanvasWindowController::rulerViewMouseDownWithEvent(RulerView* rulerView, QMouseEvent* event)
{
    m_editor->dragGuideFromRuler(rulerView, event, rulerView == m_chrome->verticalRuler());
    return false;
}

void CanvasWindowController::contentViewClickedWithEvent(ContentView* view, QMouseEvent*)
{
    if (view && view == m_chrome->shroudView())
        hide();
    else if (view && view == m_chrome->contentView())
        _makeWindowFirstResponder();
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
    if (m_chrome->canvasWindow()) {
        QList<QWidget*> seen;
        for (QWidget* view = m_chrome->canvasWindow()->nextInFocusChain(); view && view != m_chrome->canvasWindow() && !seen.contains(view);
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
    m_chrome->libraryCollectionView()->setSelectedIndex(index + delta);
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
        m_chrome->libraryCollectionView()->setSelectedItem(neighbour);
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
        return m_savePanelForTesting(m_chrome->canvasWindow(), proposedName);
    QFileDialog dialog(m_chrome->canvasWindow(), tr("Export"));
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
        QMessageBox::warning(m_chrome->canvasWindow(), tr("Export"), tr("The image could not be saved to “%1”.\n\n%2").arg(path, error));
}

void CanvasWindowController::showGrappleHelp(QObject* sender)
{
    const QString text = GrappleHelpPopover::helpText();
    if (text.isEmpty())
        return;
    auto* anchor = qobject_cast<QWidget*>(sender);
    if (!anchor && m_chrome->grappleToolView() && m_chrome->grappleToolView()->isVisible())
        anchor = m_chrome->grappleToolView()->helpButton();
    if (!anchor)
        anchor = m_chrome->inspectorContainer();
    auto* popover = new GrappleHelpPopover(text, m_chrome->canvasWindow());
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
            m_chrome->saveWindowFrame();
            return false;
        default:
            return false;
        }
    }
    return false;
}

} // namespace tarvel
