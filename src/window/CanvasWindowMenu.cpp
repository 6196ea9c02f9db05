/*
 * Builds the canvas window's menus once and keeps their items in step with the controller they
 * drive. One set of submenus serves both the pop-up menu and a menu bar. Items are registered
 * under a name that is also the dispatch key: it carries a prefix, is handled on the spot, or is
 * called as a slot of the controller. State flows back just before a menu opens, read from the
 * controller, its canvas, toolbox and preferences. Toolbox and preferences must exist before
 * construction, which ends with such a refresh.
 */
#include "window/CanvasWindowMenu.h"

#include "library/Library.h"
#include "platform/UndoManager.h"
#include "model/Canvas.h"
#include "settings/Preferences.h"
#include "tools/Tool.h"
#include "tools/Toolbox.h"
#include "window/CanvasWindow.h"
#include "window/CanvasWindowController.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>

namespace tarvel {

namespace {

struct ToolItem {
    // Passed to the toolbox on selection and compared with its selected name in validate, so the
    // spelling must match the toolbox's own.
    const char* name;
    const char* title;
    Qt::Key key;
};

// The macro only marks the titles for translation under this class's context; the lookup happens
// through tr() when the constructor adds the items.
constexpr ToolItem toolItems[] = {
    { "move", QT_TRANSLATE_NOOP("tarvel::CanvasWindowMenu", "Move"), Qt::Key_V },
    { "hand", QT_TRANSLATE_NOOP("tarvel::CanvasWindowMenu", "Hand"), Qt::Key_H },
    { "marquee", QT_TRANSLATE_NOOP("tarvel::CanvasWindowMenu", "Marquee"), Qt::Key_M },
    { "rectangle", QT_TRANSLATE_NOOP("tarvel::CanvasWindowMenu", "Rectangle"), Qt::Key_R },
    { "line", QT_TRANSLATE_NOOP("tarvel::CanvasWindowMenu", "Line"), Qt::Key_L },
    { "grapple", QT_TRANSLATE_NOOP("tarvel::CanvasWindowMenu", "Grapple"), Qt::Key_G },
    { "zoom", QT_TRANSLATE_NOOP("tarvel::CanvasWindowMenu", "Zoom"), Qt::Key_Z },
};

QString importFilter()
{
    // The patterns come from the image readers Qt has at run time, so plugins widen the choice.
    // With png and jpg the result is "Images (*.png *.jpg)".
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return CanvasWindowMenu::tr("Images (%1)").arg(patterns.join(u' '));
}

} // namespace

CanvasWindowMenu::CanvasWindowMenu(CanvasWindowController& controller)
    : QObject(&controller)
    , m_controller(controller)
{
    QMenu* application = _addMenu(tr("Tarvel"));
    _addCommand(application, "importImage", tr("Import Image…"), QKeySequence(Qt::CTRL | Qt::Key_O));
    application->addSeparator();
    _addCommand(application, "performClose", tr("Close"), QKeySequence(Qt::CTRL | Qt::Key_W));
    application->addSeparator();
    _addCommand(application, "quit", tr("Quit Tarvel"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = _addMenu(tr("Edit"));
    _addCommand(edit, "undo", tr("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    _addCommand(edit, "redo", tr("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addSeparator();
    _addCommand(edit, "copy", tr("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    _addCommand(edit, "duplicate", tr("Duplicate"), QKeySequence(Qt::CTRL | Qt::Key_D));
    _addCommand(edit, "deleteSelectedObjects", tr("Delete"), QKeySequence(Qt::Key_Backspace));
    edit->addSeparator();
    _addCommand(edit, "exportItem", tr("Export as PNG…"), QKeySequence(Qt::CTRL | Qt::Key_S));

    QMenu* view = _addMenu(tr("View"));
    _addCommand(view, "zoomIn", tr("Zoom In"), QKeySequence(Qt::CTRL | Qt::Key_Equal));
    _addCommand(view, "zoomOut", tr("Zoom Out"), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    // The digit key is computed from the magnification: 4 gives Key_0 + 4, which is Key_4, hence
    // Ctrl+4. This holds for single digits only.
    for (int magnification : { 1, 2, 4, 8 }) {
        const QString title = magnification == 1 ? tr("Actual Pixels") : tr("Zoom to %1×").arg(magnification);
        QAction* action = _addCommand(view, "zoomTo:" + QByteArray::number(magnification), title,
            QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + magnification)));
        // The controller's zoomTo reads the magnification from this property; the number in the
        // name only keeps the names distinct.
        action->setProperty("tag", magnification);
    }
    view->addSeparator();
    _addCommand(view, "toggleGuides", tr("Hide Guides"), QKeySequence(Qt::CTRL | Qt::Key_Semicolon));
    view->addSeparator();
    // The mode is stored in the preferences and also picks the key, here without Ctrl, so that
    // plain 2 measures halved while Ctrl+2 zooms to 2×.
    const struct {
        int mode;
        QString title;
    } scales[] = { { 1, tr("Measure in Pixels") }, { 2, tr("Measure Halved (1/2)") }, { 3, tr("Measure in Thirds (1/3)") } };
    for (const auto& scale : scales) {
        QAction* action = _addCommand(view, "scale:" + QByteArray::number(scale.mode), scale.title,
            QKeySequence(Qt::Key(Qt::Key_0 + scale.mode)));
        action->setCheckable(true);
    }

    QMenu* tools = _addMenu(tr("Tools"));
    for (const ToolItem& item : toolItems) {
        QAction* action = _addCommand(tools, QByteArray("tool:") + item.name, tr(item.title), QKeySequence(item.key));
        action->setCheckable(true);
    }
    tools->addSeparator();
    _addCommand(tools, "showGrappleHelp", tr("Grapple Help"), QKeySequence());

    QMenu* captures = _addMenu(tr("Captures"));
    _addCommand(captures, "loadPreviousLibraryItem", tr("Previous Capture"), QKeySequence(Qt::CTRL | Qt::Key_BraceLeft));
    _addCommand(captures, "loadNextLibraryItem", tr("Next Capture"), QKeySequence(Qt::CTRL | Qt::Key_BraceRight));
    captures->addSeparator();
    _addCommand(captures, "deleteSelectedLibraryItem", tr("Delete Capture"), QKeySequence(Qt::CTRL | Qt::Key_Backspace));

    // The pop-up takes the same menus as submenus rather than copies, so one validate call updates
    // the items wherever they are shown.
    m_popupMenu = new QMenu;
    for (QMenu* menu : m_menus)
        m_popupMenu->addMenu(menu);
    connect(m_popupMenu, &QMenu::aboutToShow, this, &CanvasWindowMenu::validate);

    // Two keys are the menus' own: no other part of the window answers them.
    for (const char* name : { "importImage", "quit" })
        m_actions.value(name)->setShortcutContext(Qt::ApplicationShortcut);
    // Gives check marks, titles and the quit shortcut their first values, before any menu has been
    // opened.
    validate();
}

CanvasWindowMenu::~CanvasWindowMenu()
{
    // QMenu::addMenu does not take ownership of a menu passed to it, and these menus have no
    // parent, so both the pop-up and the submenus are deleted here. The submenus take their
    // actions with them.
    delete m_popupMenu;
    qDeleteAll(m_menus);
}

QMenu* CanvasWindowMenu::_addMenu(const QString& title)
{
    auto* menu = new QMenu(title);
    connect(menu, &QMenu::aboutToShow, this, &CanvasWindowMenu::validate);
    m_menus.append(menu);
    return menu;
}

QAction* CanvasWindowMenu::_addCommand(QMenu* menu, const QByteArray& name, const QString& title, const QKeySequence& keys)
{
    QAction* action = menu->addAction(title);
    action->setShortcut(keys);
    // Shown in the menu, but pressed keys go to the window's own handling.
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setShortcutVisibleInContextMenu(true);
    // The name is captured by value because it must outlive this call. The action goes along as
    // the sender, from which commands such as zoomTo read their argument.
    connect(action, &QAction::triggered, this, [this, name, action] { _perform(name, action); });
    m_actions.insert(name, action);
    return action;
}

QAction* CanvasWindowMenu::actionNamed(const QByteArray& name) const
{
    // An unknown name yields null, which validate checks for before using the result.
    return m_actions.value(name).data();
}

void CanvasWindowMenu::installInMenuBar(QMenuBar* menuBar) const
{
    if (!menuBar)
        return;
    // Clearing first keeps a repeated install from listing the menus twice. The bar does not own
    // them; they stay with this object, which must outlive their use there.
    menuBar->clear();
    for (QMenu* menu : m_menus)
        menuBar->addMenu(menu);
}

// The prefixed names come first because their remainder is an argument, not a slot: "scale:2"
// loses six characters and sets mode 2.
void CanvasWindowMenu::_perform(const QByteArray& name, QAction* sender)
{
    if (name.startsWith("tool:")) {
        m_controller.toolbox()->setSelectedToolName(QString::fromLatin1(name.mid(5)));
        return;
    }
    if (name.startsWith("scale:")) {
        m_controller.preferences()->setScaleMode(name.mid(6).toLongLong());
        return;
    }
    if (name.startsWith("zoomTo:")) {
        m_controller.zoomTo(sender);
        return;
    }
    if (name == "quit") {
        QCoreApplication::quit();
        return;
    }
    if (name == "performClose") {
        if (CanvasWindow* window = m_controller.canvasWindow())
            window->performClose(sender);
        return;
    }
    if (name == "importImage") {
        QWidget* parent = m_controller.canvasWindow();
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        const QString path = QFileDialog::getOpenFileName(parent, tr("Import Image"), folder, importFilter(), nullptr,
            QFileDialog::DontUseNativeDialog);
        // The path is empty when the dialog is cancelled, and nothing is imported then.
        if (!path.isEmpty())
            m_controller.importFilesAtPaths({ path });
        return;
    }
    // What is left must be spelled exactly like an invokable method of the controller that takes a
    // QObject*, since the lookup happens by string at run time and the compiler cannot catch a
    // renamed slot. The direct connection runs the command before this returns.
    QMetaObject::invokeMethod(&m_controller, name.constData(), Qt::DirectConnection, Q_ARG(QObject*, sender));
}

void CanvasWindowMenu::validate()
{
    // This pass must precede the undo and redo steps: the controller enables every item it is
    // asked about, which would overwrite their disabled state if it ran last.
    for (const auto& action : std::as_const(m_actions)) {
        if (action)
            m_controller.validateMenuItem(action);
    }
    const Canvas* canvas = m_controller.canvas();
    // Without a canvas there is no undo manager, and both items fall back to disabled with their
    // plain titles.
    const UndoManager* undoManager = canvas ? canvas->undoManager() : nullptr;
    if (QAction* undo = actionNamed("undo")) {
        undo->setEnabled(undoManager && undoManager->canUndo());
        undo->setText(undoManager ? undoManager->undoMenuItemTitle() : tr("Undo"));
    }
    if (QAction* redo = actionNamed("redo")) {
        redo->setEnabled(undoManager && undoManager->canRedo());
        redo->setText(undoManager ? undoManager->redoMenuItemTitle() : tr("Redo"));
    }
    const QString selectedTool = m_controller.toolbox()->selectedToolName();
    for (const ToolItem& item : toolItems) {
        if (QAction* action = actionNamed(QByteArray("tool:") + item.name))
            action->setChecked(selectedTool == QLatin1String(item.name));
    }
    const qint64 scaleMode = m_controller.preferences()->scaleMode();
    for (int mode : { 1, 2, 3 }) {
        if (QAction* action = actionNamed("scale:" + QByteArray::number(mode)))
            action->setChecked(scaleMode == mode);
    }
    // When quitting is not allowed, only the key is taken away; the item stays in the menu and
    // still quits when chosen.
    if (QAction* quit = actionNamed("quit"))
        quit->setShortcut(m_controller.preferences()->allowsQuit() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : QKeySequence());
}

} // namespace tarvel
