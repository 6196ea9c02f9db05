#pragma once

#include <QByteArray>
#include <QKeySequence>
#include <QString>
#include <QVariant>
#include <Qt>

#include <functional>
#include <vector>

class QKeyEvent;
class QObject;

namespace tarvel {

class CanvasWindowController;

// A key as the commands are written: the character typed with Shift but
// without the other modifiers ("}" for Ctrl-Shift-], "Z" for Ctrl-Shift-Z)
// and the exact set of modifiers (KeyEventCharacters).
struct KeyEquivalent {
    char16_t character = 0;
    Qt::KeyboardModifiers modifiers;
    // The space bar's key counts with any modifiers held.
    bool anyModifiers = false;

    bool matches(char16_t typed, Qt::KeyboardModifiers held) const;
    // The key as the menus show it.
    QKeySequence keySequence() const;
};

// Who answers a command's keys.
enum class CommandRouting {
    // The canvas window's key handling runs the handler.
    Window,
    // The application object sends the command's name along the responder
    // chain, so that a focused text field copies and pastes for itself.
    ResponderChain,
    // The menu item's own shortcut, in every window of the application.
    MenuShortcut,
};

// The menus a command is shown in, in the order of the menu bar.
enum class CommandMenu { None, Application, Edit, View, Tools, Captures };

// What a handler is given: the key event (null from a menu) with its
// character, and the menu item or other sender.
struct CommandInvocation {
    const QKeyEvent* event = nullptr;
    char16_t character = 0;
    QObject* sender = nullptr;
};

struct CanvasCommand {
    // "copy", "toggleGuides"; tools are "tool:NAME", scales "scale:N",
    // magnifications "zoomTo:N".
    QByteArray name {};
    CommandMenu menu = CommandMenu::None;
    // The menu item's title; a separator comes before it when startsGroup.
    QString title {};
    bool startsGroup = false;
    // The first is shown in the menu; every one of them runs the command.
    std::vector<KeyEquivalent> keys {};
    CommandRouting routing = CommandRouting::Window;
    // The menu item's "tag" property (the magnification of "zoomTo:N").
    QVariant tag {};
    // True when the key was consumed; a key of a handler that answers false
    // is passed on. Null for the commands the responder chain or the menu
    // shortcut carry out elsewhere.
    std::function<bool(CanvasWindowController&, const CommandInvocation&)> handler {};
    // Menu validation: the item's check mark and enabled state, and its
    // title where it says what the command will do. Null for none.
    std::function<bool(const CanvasWindowController&)> checked {};
    std::function<bool(const CanvasWindowController&)> enabled {};
    std::function<QString(const CanvasWindowController&)> dynamicTitle {};
};

// Every command of the canvas window in one table: the menus are made from
// it, the window's key handling and the application's routing of the
// standard keys look their keys up in it.
class CanvasCommands final {
public:
    CanvasCommands() = delete;

    // In menu order within each menu.
    static const std::vector<CanvasCommand>& all();
    static const CanvasCommand* commandNamed(const QByteArray& name);
    // The first command of that routing with a key that matches.
    static const CanvasCommand* commandForKey(char16_t character, Qt::KeyboardModifiers modifiers, CommandRouting routing);
    static QString menuTitle(CommandMenu menu);
    // The import panels' name filter: every image format Tarvel reads.
    static QString importNameFilter();
};

} // namespace tarvel
