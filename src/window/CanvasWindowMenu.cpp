/*
 * Builds the menus from the command table and keeps their actions in step with the controller. The
 * constructor makes an action for each command whose menu it has created, files it by name and
 * ties its trigger to the command's handler. The same menus serve both the menu bar and the
 * pop-up. Opening one runs validate, which refreshes enabled state, titles, check marks and the
 * quit key.
 */
#include "window/CanvasWindowMenu.h"

#include "settings/Preferences.h"
#include "window/CanvasCommands.h"
#include "window/CanvasWindowController.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace tarvel {

CanvasWindowMenu::CanvasWindowMenu(CanvasWindowController& controller)
    : QObject(&controller)
    , m_controller(controller)
{
    QHash<CommandMenu, QMenu*> menus;
    // This is also the order of the menus in the bar and the pop-up, since _addMenu appends each
    // to m_menus.
    for (const CommandMenu kind : { CommandMenu::Application, CommandMenu::Edit, CommandMenu::View, CommandMenu::Tools, CommandMenu::Captures })
        menus.insert(kind, _addMenu(CanvasCommands::menuTitle(kind)));
    for (const CanvasCommand& command : CanvasCommands::all()) {
        QMenu* menu = menus.value(command.menu);
        // A command whose menu is not in the list above gets no action, and validate passes over
        // it.
        if (!menu)
            continue;
        if (command.startsGroup && !menu->isEmpty())
            menu->addSeparator();
        QAction* action = menu->addAction(command.title);
        action->setShortcut(command.keys.empty() ? QKeySequence() : command.keys.front().keySequence());
        // Shown in the menu, but pressed keys go to the window's own handling
        // (or the application's routing); only the menu shortcuts are the
        // menu's own, in every window.
        action->setShortcutContext(command.routing == CommandRouting::MenuShortcut ? Qt::ApplicationShortcut : Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
        action->setCheckable(bool(command.checked));
        if (command.tag.isValid())
            action->setProperty("tag", command.tag);
        // The connection keeps this pointer, so the table's entries must stay in place while the
        // action lives.
        const CanvasCommand* performed = &command;
        connect(action, &QAction::triggered, this, [this, performed, action] {
            if (performed->handler)
                performed->handler(m_controller, CommandInvocation { nullptr, 0, action });
        });
        m_actions.insert(command.name, action);
    }

    m_popupMenu = new QMenu;
    for (QMenu* menu : m_menus)
        m_popupMenu->addMenu(menu);
    connect(m_popupMenu, &QMenu::aboutToShow, this, &CanvasWindowMenu::validate);
    validate();
}

CanvasWindowMenu::~CanvasWindowMenu()
{
    // The menus have no parent and addMenu takes no ownership, so they are deleted here.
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

QAction* CanvasWindowMenu::actionNamed(const QByteArray& name) const
{
    return m_actions.value(name).data();
}

void CanvasWindowMenu::installInMenuBar(QMenuBar* menuBar) const
{
    if (!menuBar)
        return;
    menuBar->clear();
    for (QMenu* menu : m_menus)
        menuBar->addMenu(menu);
}

void CanvasWindowMenu::popUpBelowRightEdgeOf(QWidget* widget)
{
    validate();
    // Lines up the right edges: a widget 40 wide and a menu 200 wide give x = -160 in the widget's
    // coordinates. validate has to come first because changed titles can alter the size hint.
    m_popupMenu->popup(widget->mapToGlobal(QPoint(widget->width() - m_popupMenu->sizeHint().width(), widget->height())));
}

void CanvasWindowMenu::popUpAt(const QPoint& globalPoint)
{
    validate();
    m_popupMenu->popup(globalPoint);
}

void CanvasWindowMenu::validate()
{
    for (const CanvasCommand& command : CanvasCommands::all()) {
        QAction* action = actionNamed(command.name);
        if (!action)
            continue;
        action->setEnabled(!command.enabled || command.enabled(m_controller));
        if (command.dynamicTitle)
            action->setText(command.dynamicTitle(m_controller));
        if (command.checked)
            action->setChecked(command.checked(m_controller));
    }
    if (QAction* quit = actionNamed("quit")) {
        const CanvasCommand* command = CanvasCommands::commandNamed("quit");
        const Preferences* preferences = m_controller.preferences();
        const bool hasKey = Preferences::iconModeBehaviour(preferences->iconMode(), preferences->allowsQuit()).quitHasKeyEquivalent;
        // With hasKey set, the quit command must have at least one entry in keys, since front()
        // needs a non-empty list.
        quit->setShortcut(hasKey ? command->keys.front().keySequence() : QKeySequence());
    }
}

} // namespace tarvel
