#pragma once

#include "canvasview/RulerViewDelegate.h"
#include "editor/CanvasEditor.h"
#include "platform/NotificationCenter.h"
#include "window/CanvasWindowDelegate.h"
#include "window/CanvasWindowChrome.h"
#include "window/ContentViewDelegate.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QScreen;
class QWidget;

namespace tarvel {

class CanvasObjectView;
class CanvasWindowChrome;
class CanvasWindow;
class CanvasWindowMenu;
class CanvasWindowTransitions;
class ContentView;
class Library;
class LibraryItem;
class MagnificationManager;
class Pasteboard;
class Preferences;
class RulerView;
class Toolbox;
class UserDefaults;

// The hub of the canvas window, the one window in which a library item (a
// stored capture) is shown and measured, in overlay or windowed mode. It
// owns the shown item's canvas, the toolbox and the magnification manager;
// it turns every change of the canvas into the matching change of the
// object views, hands the canvas view's mouse events to the selected tool,
// runs the keyboard and menu commands, and writes the canvas back into the
// item on every hide, before another item shows, and at quit.
//
// The controller follows its window in the responder chain (ResponderChain),
// so the actions "copy", "undo", "redo" and the commands below reach it from
// the application's key routing and from the menus. Main thread only.
class CanvasWindowController final : public QObject,
                                     public RulerViewDelegate,
                                     public ContentViewDelegate,
                                     public CanvasWindowDelegate {
    Q_OBJECT

public:
    // What selectedObject() stands for.
    using Selection = CanvasEditor::Selection;

    // Over the shared preferences, library and user defaults.
    explicit CanvasWindowController(QObject* parent = nullptr);
    // Over the given ones, which must outlive the controller (tests).
    CanvasWindowController(Preferences& preferences, Library& library, UserDefaults& defaults, QObject* parent = nullptr);
    ~CanvasWindowController() override;

    // Showing and hiding.
    void presentLibraryItem(const std::shared_ptr<LibraryItem>& item, const QRectF& globalRect);
    void toggleVisibility();
    void hide();
    void hideIfOverlay();
    bool isWindowVisible() const;
    void saveCurrentLibraryItem();
    // Imports the image files and shows the last one imported; false when
    // none could be imported.
    bool importFilesAtPaths(const QStringList& paths);
    // Brings a shown window to the front and gives it the keyboard.
    void activateWindow();

    // Ends the undo step of the input event just handled.
    void closeUndoEventGroup();

    // Accessors.
    // The editing of the shown canvas.
    CanvasEditor* editor() const { return m_editor; }
    Canvas* canvas() const { return m_editor->canvas(); }
    const std::shared_ptr<Canvas>& sharedCanvas() const { return m_editor->sharedCanvas(); }
    MagnificationManager* magnificationManager() const { return &m_editor->magnificationManager(); }
    Toolbox* toolbox() const { return &m_editor->toolbox(); }
    Preferences* preferences() const { return m_preferences; }
    Library* library() const { return m_library; }
    std::shared_ptr<LibraryItem> currentLibraryItem() const { return m_currentLibraryItem; }
    // The single selected object, or null with none or several (selection()
    // tells which).
    std::shared_ptr<CanvasObject> selectedObject() const { return m_editor->selectedObject(); }
    Selection selection() const { return m_editor->selection(); }
    int selectedEdge() const { return m_editor->selectedEdge(); }
    CanvasObjectView* viewForCanvasObject(const CanvasObject* object) const { return m_editor->viewForCanvasObject(object); }
    bool windowIsOverlay() const { return m_chrome->isOverlay(); }
    // The index of the shown item in the library strip; -1 for none.
    int librarySelectionIndex() const;

    // The window and the views it is assembled from.
    CanvasWindowChrome* chrome() const { return m_chrome; }
    CanvasWindow* canvasWindow() const { return m_chrome->canvasWindow(); }
    CanvasView* canvasView() const { return m_editor->canvasView(); }
    CanvasWindowMenu* menu() const { return m_menu; }
    CanvasWindowTransitions* transitions() const { return m_transitions.get(); }

    // The screen the overlay goes on for a capture at the global rectangle
    // (or, without one, by the preferred display alone).
    QScreen* preferredScreenForOverlayWithScreenshotRect(const std::optional<QRectF>& globalRect) const;

    // Keyboard: true when the key was handled here.
    bool keyDown(QKeyEvent* event);
    void flagsChanged(QKeyEvent* event);
    // Tests stand in for the clipboard and the save dialog (which answers the
    // chosen path, or null when cancelled).
    void setPasteboardForTesting(Pasteboard* pasteboard) { m_pasteboardForTesting = pasteboard; }
    using SavePanel = std::function<QString(QWidget* parent, const QString& proposedName)>;
    void setSavePanelForTesting(SavePanel panel) { m_savePanelForTesting = std::move(panel); }

    // RulerViewDelegate.
    bool rulerViewMouseDownWithEvent(RulerView* rulerView, QMouseEvent* event) override;

    // ContentViewDelegate.
    void contentViewClickedWithEvent(ContentView* view, QMouseEvent* event) override;

    // CanvasWindowDelegate.
    bool windowPerformClose(CanvasWindow* window, QObject* sender) override;
    bool windowCancelOperation(CanvasWindow* window, QObject* sender) override;

public slots:
    // Commands; each takes the sender, which may be null.
    void copy(QObject* sender = nullptr);
    void undo(QObject* sender = nullptr);
    void redo(QObject* sender = nullptr);
    void loadNextLibraryItem(QObject* sender = nullptr);
    void loadPreviousLibraryItem(QObject* sender = nullptr);
    void deleteSelectedLibraryItem(QObject* sender = nullptr);
    void toggleGuides(QObject* sender = nullptr);
    void exportItem(QObject* sender = nullptr);
    // The sender (a widget) anchors the pop-up.
    void showGrappleHelp(QObject* sender = nullptr);

signals:
    void selectedObjectChanged();
    void windowVisibilityChanged(bool visible);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CanvasWindowTransitions;

    void _initialize();
    void _updateWindowsForOverlayMode();
    void _updateCanvasWithLibraryItem(const std::shared_ptr<LibraryItem>& item);
    void _handleSelectedToolChanged();
    void _handleLibrarySelectionChanged();
    void _handlePreferencesDidChange();
    void _handleApplicationStateChanged(Qt::ApplicationState state);
    void _handleWindowHiddenBehindOurBack();
    // What every way of the window going away does: the canvas is saved,
    // the cursor readout stops and the screenshot cache is emptied.
    void _windowWillGoAway();
    void _makeWindowFirstResponder();
    void _showWindow();

    void _loadNextOrPreviousLibraryItem(int delta);
    Pasteboard& _pasteboard() const;
    QString _runSavePanel();

    std::shared_ptr<LibraryItem> m_currentLibraryItem;
    CanvasEditor* m_editor = nullptr;
    Preferences* m_preferences = nullptr;
    Library* m_library = nullptr;
    UserDefaults* m_defaults = nullptr;
    CanvasWindowChrome* m_chrome = nullptr;

    CanvasWindowMenu* m_menu = nullptr;
    std::unique_ptr<CanvasWindowTransitions> m_transitions;

    NotificationToken m_preferencesObservation;
    // Whether the window is meant to be up: set by the show steps, cleared
    // by hide, so that a window that goes away otherwise is noticed.
    bool m_shown = false;
    bool m_hiding = false;
    // The magnification was fitted while the window was hidden, to a panel
    // that may not be the one the window shows with.
    bool m_needsFitWhenShown = false;
    QPointer<QObject> m_watchedWindow;
    Pasteboard* m_pasteboardForTesting = nullptr;
    SavePanel m_savePanelForTesting;
};

} // namespace tarvel
