/*
 * Runs the canvas window: when it shows and hides, which library item it edits, and how it answers
 * keys, clicks, commands and preference changes. The editor holds the canvas, the chrome the
 * views, and the transitions carry out the steps of placing, showing and hiding; the controller
 * orders their work and keeps m_shown, m_hiding and m_currentLibraryItem in step with it. Showing
 * places the overlay, puts the item in and ends in _showWindow(); hiding goes through hide(), or
 * through the event filter when the window goes away by other means. The current item's canvas is
 * stored before another item replaces it and when the window goes away.
 */
#include "window/CanvasWindowController.h"

#include "analysis/Screenshot.h"
#include "controls/ImageButton.h"
#include "editor/CanvasEditor.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "model/Canvas.h"
#include "platform/Log.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"
#include "settings/Preferences.h"
#include "system/ScreenGeometry.h"
#include "readout/CursorInfo.h"
#include "tools/GrappleToolOptionsView.h"
#include "tools/MagnificationManager.h"
#include "tools/MoveTool.h"
#include "tools/Toolbox.h"
#include "window/CanvasTopBarView.h"
#include "window/CanvasWindow.h"
#include "window/CanvasWindowChrome.h"
#include "window/CanvasWindowKeys.h"
#include "window/CanvasWindowMenu.h"
#include "window/CanvasWindowTransitions.h"
#include "window/DebuggerEnvironment.h"
#include "window/ExportPanel.h"
#include "window/LibraryCollectionView.h"
#include "window/ResponderChain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>

#include <limits>

namespace tarvel {

namespace {

void beep()
{
    QApplication::beep();
}

} // namespace

CanvasWindowController::CanvasWindowController(QObject* parent)
    : CanvasWindowController(*Preferences::sharedInstance(), Library::sharedInstance(), UserDefaults::standardUserDefaults(), parent)
{
}

// The three objects are kept as pointers and not owned, so they have to outlive the controller.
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
        // open() returns at once, so the box outlives this handler and deletes itself when it is
        // closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}

// Callbacks are cut off before anything is destroyed: first the preferences observer, then the
// running animation, then the window's delegate and event filter. Otherwise the window's own
// teardown could call into a controller that is half gone.
CanvasWindowController::~CanvasWindowController()
{
    m_preferencesObservation.reset();
    if (m_transitions)
        m_transitions->cancelAnimation();
    if (CanvasWindow* window = m_chrome->canvasWindow()) {
        window->setDelegate(nullptr);
        window->removeEventFilter(this);
    }
    // The chrome refers to the editor's toolbox and magnification manager, so it is deleted here,
    // before QObject's destructor gets to the editor among the children.
    delete m_chrome;
    if (CursorInfo* cursorInfo = CursorInfo::sharedInstance(); cursorInfo && m_shown)
        cursorInfo->setEnabled(false);
}

// The order matters: the chrome is built from the editor's toolbox and magnification manager, and
// the first window needs the transitions, the chrome and the menu.
void CanvasWindowController::_initialize()
{
    m_editor = new CanvasEditor(*m_defaults, this);
    connect(&m_editor->toolbox(), &Toolbox::selectedToolChanged, this, &CanvasWindowController::_handleSelectedToolChanged);
    connect(m_editor, &CanvasEditor::selectedObjectChanged, this, &CanvasWindowController::selectedObjectChanged);
    // The test covers a signal that comes before the menu is made further down.
    connect(m_editor, &CanvasEditor::hiddenGroupNamesChanged, this, [this] {
        if (m_menu)
            m_menu->validate();
    });

    connect(qApp, &QGuiApplication::applicationStateChanged, this, &CanvasWindowController::_handleApplicationStateChanged);
    // The observation lasts as long as this token, which the destructor resets first.
    m_preferencesObservation = NotificationCenter::defaultCenter().addObserver(PreferencesDidChangeNotification,
        [this](const Notification&) { _handlePreferencesDidChange(); });

    m_transitions = std::make_unique<CanvasWindowTransitions>(*this);
    m_chrome = new CanvasWindowChrome(m_editor->toolbox(), m_editor->magnificationManager(), *m_preferences, *m_library, *m_defaults, this, this);
    // The connections to the chrome's views are made once, because those views are carried over
    // from window to window.
    connect(m_chrome->grappleToolView(), &GrappleToolOptionsView::helpRequested, this, [this](QWidget* anchor) { showGrappleHelp(anchor); });
    ImageButton* menuButton = m_chrome->menuButton();
    // Uses pressed rather than clicked, so the menu opens when the mouse goes down. m_menu is set
    // below, before the button can be pressed.
    connect(menuButton, &QAbstractButton::pressed, this, [this, menuButton] { m_menu->popUpBelowRightEdgeOf(menuButton); });
    LibraryCollectionView* strip = m_chrome->libraryCollectionView();
    connect(strip, &LibraryCollectionView::selectionChanged, this, &CanvasWindowController::_handleLibrarySelectionChanged);
    connect(strip, &LibraryCollectionView::deleteRequested, this, [this, strip](const std::shared_ptr<LibraryItem>& item) {
        // The strip may ask to delete an item that is not the selected one. Deletion works on the
        // selection, so the item is selected first.
        if (item && strip->selectedItem() != item)
            strip->setSelectedItem(item);
        deleteSelectedLibraryItem(nullptr);
    });
    CanvasTopBarView* topView = m_chrome->topView();
    connect(topView, &QWidget::customContextMenuRequested, this,
        [this, topView](const QPoint& point) { m_menu->popUpAt(topView->mapToGlobal(point)); });
    m_menu = new CanvasWindowMenu(*this);

    _updateWindowsForOverlayMode();
    // A first start names no tool; the move tool is the one that does no harm.
    if (!toolbox()->selectedTool())
        toolbox()->setSelectedTool(toolbox()->moveTool());
    // Called directly as well, because the signal does not come when the toolbox started with its
    // tool already selected, and the picker would show none.
    _handleSelectedToolChanged();
    m_chrome->showScaleMode(m_preferences->scaleMode());
}

// Leaves a new window that is not shown yet; a caller that has to announce the disappearance reads
// m_shown beforehand.
void CanvasWindowController::_updateWindowsForOverlayMode()
{
    m_transitions->windowWillBeReplaced();
    if (CanvasWindow* old = m_chrome->canvasWindow()) {
        // Cut loose before replaceWindow() orders the old window out, so that its Hide event does
        // not arrive in eventFilter().
        old->setDelegate(nullptr);
        old->removeEventFilter(this);
    }
    m_shown = false;

    CanvasWindow* window = m_chrome->replaceWindow(m_preferences->usesOverlayWindow());
    window->setDelegate(this);
    window->installEventFilter(this);
    m_watchedWindow = window;
    ResponderChain::setWindowController(window, this);
    // A shortcut works only through a widget that holds its action. The overlay gets no menu bar,
    // so these two actions are added to the window itself.
    for (const char* name : { "importImage", "quit" }) {
        if (QAction* action = m_menu->actionNamed(name))
            window->addAction(action);
    }
    m_chrome->assembleWindow(*m_menu, this);
}

// MARK: - Showing and hiding

QScreen* CanvasWindowController::preferredScreenForOverlayWithScreenshotRect(const std::optional<QRectF>& globalRect) const
{
    const QList<QScreen*> screens = ScreenGeometry::screens();
    if (screens.isEmpty())
        return nullptr;
    // -1 asks for the first screen, 0 for the one with the capture, and a positive number for a
    // display by its ID. With 0 but no rectangle the first screen is used. IDs have 32 bits, so
    // larger numbers are refused: 4294967296 would turn into 0 in the cast.
    const qint64 preferred = m_preferences->preferredDisplay();
    QScreen* screen = nullptr;
    if (preferred == -1)
        screen = screens.first();
    else if (preferred == 0 && globalRect)
        screen = ScreenGeometry::screenWithGlobalRect(*globalRect);
    else if (preferred > 0 && preferred <= qint64(std::numeric_limits<quint32>::max()))
        screen = ScreenGeometry::screenWithCGDirectDisplayID(quint32(preferred));
    // Also covers a chosen display that is no longer connected.
    return screen ? screen : screens.first();
}

void CanvasWindowController::presentLibraryItem(const std::shared_ptr<LibraryItem>& item, const QRectF& globalRect)
{
    QScreen* screen = preferredScreenForOverlayWithScreenshotRect(globalRect);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The image is handed to the transitions only when the overlay comes up on a screen the
    // capture lies on.
    if (screen && item && ScreenGeometry::screensWithGlobalRect(globalRect).contains(screen)) {
        if (const auto screenshot = item->screenshot())
            m_transitions->setCapturedImage(screenshot->image(), globalRect);
    }
    // Holds back painting while the window is placed and filled; _showWindow() turns it on again.
    if (m_chrome->canvasWindow())
        m_chrome->canvasWindow()->setUpdatesEnabled(false);
    // Placing comes before the item, because putting the item in fits the magnification to the
    // panel's size.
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
    // This showing does not come from a new capture, so an image left from an earlier one must not
    // be used.
    m_transitions->forgetCapturedImage();
    // Without a current item the last one in the library is shown; with an empty library the
    // window stays away and the beep says so.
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
        m_chrome->fitMagnification(canvas(), canvasView());
    }
    _showWindow();
}

// The last step of each showing; the overlay has to be placed and the item put in before it.
void CanvasWindowController::_showWindow()
{
    m_shown = true;
    m_hiding = false;
    m_needsFitWhenShown = false;
    // Has to come before the Show step, since updateBackdrop() takes no picture once the window is
    // visible.
    m_chrome->updateBackdrop();
    m_transitions->perform(CanvasWindowTransitions::Step::Show);
    if (CursorInfo* cursorInfo = CursorInfo::sharedInstance())
        cursorInfo->setEnabled(true);
    if (m_chrome->canvasWindow()) {
        m_chrome->canvasWindow()->setUpdatesEnabled(true);
        // Clears only the minimised flag, so a maximised window comes back maximised.
        if (m_chrome->canvasWindow()->isMinimized())
            m_chrome->canvasWindow()->setWindowState(m_chrome->canvasWindow()->windowState() & ~Qt::WindowMinimized);
        m_chrome->canvasWindow()->makeKeyAndOrderFront();
    }
    _makeWindowFirstResponder();
    // Windowed mode has no animation whose end would tell the tools.
    if (!m_chrome->isOverlay()) {
        for (Tool* tool : toolbox()->allTools())
            tool->canvasWindowDidAppear();
    }
    emit windowVisibilityChanged(true);
}

// Brings forward a window that is already showing; a hidden or minimised one is left as it is.
void CanvasWindowController::activateWindow()
{
    if (!m_chrome->canvasWindow() || !isWindowVisible())
        return;
    m_chrome->canvasWindow()->makeKeyAndOrderFront();
    _makeWindowFirstResponder();
}

void CanvasWindowController::hide()
{
    // The frame is read while the window still shows.
    m_chrome->saveWindowFrame();
    // Read before _windowWillGoAway() clears it. A second hide() in a row therefore emits no
    // signal.
    const bool wasShown = m_shown;
    _windowWillGoAway();
    // While this is set, a Hide event caused by the step itself is not taken for a window that
    // went away from outside.
    m_hiding = true;
    m_transitions->perform(CanvasWindowTransitions::Step::Hide);
    m_hiding = false;
    if (wasShown)
        emit windowVisibilityChanged(false);
}

// Shared by hide() and _handleWindowHiddenBehindOurBack(), so both store the canvas, stop the
// cursor readout and clear the screenshot cache. With m_shown cleared here, the second of the two
// returns early if both come for one disappearance.
void CanvasWindowController::_windowWillGoAway()
{
    saveCurrentLibraryItem();
    if (CursorInfo* cursorInfo = CursorInfo::sharedInstance())
        cursorInfo->setEnabled(false);
    Screenshot::clearCache();
    m_shown = false;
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
    _windowWillGoAway();
    emit windowVisibilityChanged(false);
}

void CanvasWindowController::saveCurrentLibraryItem()
{
    // Nothing is stored without an item, which is how a deleted item is kept from being written
    // back.
    if (!m_currentLibraryItem || !canvas())
        return;
    m_currentLibraryItem->setCanvasDictionary(canvas()->dictionaryRepresentation());
}

bool CanvasWindowController::importFilesAtPaths(const QStringList& paths)
{
    std::shared_ptr<LibraryItem> imported;
    // Files that cannot be imported are passed over, and the last that can is shown: if the third
    // of three fails, the second comes up. The result is false only when none was imported.
    for (const QString& path : paths) {
        if (auto item = m_library->importedItemAtPath(path))
            imported = item;
    }
    if (!imported)
        return false;
    _updateCanvasWithLibraryItem(imported);
    // toggleVisibility() would hide a window that is showing, hence the test. The imported item is
    // current by now, so the toggle keeps it and only fits it again.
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
    // The focus goes to the window itself, whose key events pass through eventFilter().
    if (m_chrome->canvasWindow())
        m_chrome->canvasWindow()->setFocus(Qt::OtherFocusReason);
}

// MARK: - Showing a library item

void CanvasWindowController::_updateCanvasWithLibraryItem(const std::shared_ptr<LibraryItem>& item)
{
    const std::shared_ptr<const Screenshot> screenshot = item ? item->screenshot() : nullptr;
    const std::shared_ptr<const Screenshot> current = canvas() ? canvas()->screenshot() : nullptr;
    // Items are told apart by their screenshots. Two items without an image both have null here,
    // so for them the items themselves are compared.
    if (screenshot != current || (item != m_currentLibraryItem && !screenshot)) {
        // Has to come before m_currentLibraryItem changes, or the old canvas would be stored in
        // the new item.
        saveCurrentLibraryItem();
        // Set before the strip's selection, so that _handleLibrarySelectionChanged() finds the
        // item already current and does not come back in here.
        m_currentLibraryItem = item;
        if (LibraryCollectionView* strip = m_chrome->libraryCollectionView())
            strip->setSelectedItem(item);
        // An item with no stored canvas starts from an empty map.
        if (item)
            m_editor->editScreenshot(screenshot, item->canvasDictionary().value_or(QVariantMap()));
        else
            m_editor->closeCanvas();
        m_chrome->setCanvasView(m_editor->canvasView());
        // An item without a screenshot gets the message for its path; in the other cases the empty
        // path takes an earlier message away.
        m_chrome->showCaptureUnavailable(item && !screenshot ? item->screenshotPath() : QString());
        _handleSelectedToolChanged();
    }
    // Done even when the item stays the same, since the window may have a new size or place.
    m_chrome->fitMagnification(canvas(), canvasView());
    // A fit made while the window is hidden is provisional; toggleVisibility() repeats it once the
    // overlay is placed.
    m_needsFitWhenShown = !isWindowVisible();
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
    m_chrome->showSelectedTool(toolbox()->selectedToolIndex(), toolbox()->selectedTool());
}

void CanvasWindowController::_handlePreferencesDidChange()
{
    m_editor->preferencesDidChange();
    m_chrome->showScaleMode(m_preferences->scaleMode());
    if (m_preferences->usesOverlayWindow() != m_chrome->isOverlay()) {
        // The rebuild clears m_shown, so it is read first.
        const bool wasShown = m_shown;
        if (wasShown)
            saveCurrentLibraryItem();
        _updateWindowsForOverlayMode();
        if (wasShown) {
            // The new window is not shown, so what hide() would have done about the readout and
            // the signal is done here.
            if (CursorInfo* cursorInfo = CursorInfo::sharedInstance())
                cursorInfo->setEnabled(false);
            emit windowVisibilityChanged(false);
        }
    }
}

void CanvasWindowController::_handleApplicationStateChanged(Qt::ApplicationState state)
{
    // Losing activation hides the window in either mode. Under a debugger it stays, since
    // switching to the debugger would hide it each time.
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
    // A click on the shroud closes the overlay, one on the panel takes the focus back from its
    // controls. The null tests matter in windowed mode, where both accessors return null and a
    // null view would match.
    if (view && view == m_chrome->shroudView())
        hide();
    else if (view && view == m_chrome->contentView())
        _makeWindowFirstResponder();
}

// MARK: - Keyboard

bool CanvasWindowController::keyDown(QKeyEvent* event)
{
    return CanvasWindowKeys::keyDown(*this, event);
}

void CanvasWindowController::flagsChanged(QKeyEvent* event)
{
    m_editor->flagsChanged(event);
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
    // -1 when nothing is selected. There is no wrapping: with three items, next at index 2 gives 3
    // and beeps.
    const int index = librarySelectionIndex();
    const LibraryItemList items = m_library->items();
    if (index < 0 || index + delta < 0 || index + delta >= items.size()) {
        beep();
        return;
    }
    // Only the selection moves here; the strip's selectionChanged signal then puts the item into
    // the canvas.
    m_chrome->libraryCollectionView()->setSelectedIndex(index + delta);
}

void CanvasWindowController::deleteSelectedLibraryItem(QObject*)
{
    const LibraryItemList items = m_library->items();
    const int index = librarySelectionIndex();
    if (items.isEmpty() || index < 0 || index >= items.size())
        return;
    // Chosen before the removal shifts the indexes: the next item, or the previous one at the end.
    // Of A, B and C, deleting B leads to C, and deleting C leads to B.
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
        // The strip's signal may already have shown the neighbour, in which case nothing is left
        // to do.
        if (m_currentLibraryItem != neighbour)
            _updateCanvasWithLibraryItem(neighbour);
        return;
    }
    // That was the last item, so the canvas is closed and the window goes away.
    _updateCanvasWithLibraryItem(nullptr);
    hide();
}

void CanvasWindowController::toggleGuides(QObject*)
{
    m_editor->toggleGuides();
}

QString CanvasWindowController::_runSavePanel()
{
    const QString proposedName = tr("Tarvel Image");
    if (m_savePanelForTesting)
        return m_savePanelForTesting(m_chrome->canvasWindow(), proposedName);
    return ExportPanel::run(m_chrome->canvasWindow(), proposedName);
}

void CanvasWindowController::exportItem(QObject*)
{
    if (!canvasView()) {
        beep();
        return;
    }
    const QString path = _runSavePanel();
    // An empty path means that no file was chosen, which is not an error.
    if (path.isEmpty())
        return;
    QString error;
    if (m_editor->writeCanvasImage(path, &error))
        return;
    logMessage(QStringLiteral("CanvasWindowController"), QStringLiteral("Export to %1 failed: %2").arg(path, error));
    if (!m_savePanelForTesting)
        QMessageBox::warning(m_chrome->canvasWindow(), tr("Export"), tr("The image could not be saved to “%1”.\n\n%2").arg(path, error));
}

void CanvasWindowController::showGrappleHelp(QObject* sender)
{
    // A sender that is not a widget becomes null, and the chrome then picks the anchor itself.
    m_chrome->showGrappleHelp(qobject_cast<QWidget*>(sender));
}

// MARK: - Window delegate

bool CanvasWindowController::windowPerformClose(CanvasWindow*, QObject*)
{
    // The preference says which commands close the window: 0 only this one, 1 only cancel, 2 both.
    // windowCancelOperation() tests the other pair.
    const qint64 key = m_preferences->closeScreenshotsKey();
    if (key != 0 && key != 2)
        return false;
    hide();
    return true;
}

// Undoes one layer per call: first the focus in a control, then the selected edge, then the
// selected objects, and only then does the window itself go.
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
    // True even when the preference keeps the window open, so the operation counts as handled.
    return true;
}

bool CanvasWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // Compared as plain objects: a watched widget may be half destroyed.
    if (watched == m_watchedWindow.data()) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // The result decides whether the key stops here or goes on to the window.
            return CanvasWindowKeys::windowKeyEvent(*this, static_cast<QKeyEvent*>(event));
        case QEvent::Hide:
            // A spontaneous Hide comes from the window system, as when the window is minimised;
            // the window is still in use then, so only the others count.
            if (!event->spontaneous())
                _handleWindowHiddenBehindOurBack();
            return false;
        case QEvent::Move:
        case QEvent::Resize:
            // Called for each move and resize; saveWindowFrame() itself drops those of the overlay
            // and of a window not yet visible.
            m_chrome->saveWindowFrame();
            return false;
        default:
            return false;
        }
    }
    return false;
}

} // namespace tarvel
