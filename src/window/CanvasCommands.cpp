/*
 * Fills a table of command records on first use and answers later lookups by scanning it from the
 * front, so an earlier record wins when two claim the same key and routing. A key travels as a
 * character, a modifier set and a routing to commandForKey(), which returns the record whose
 * handler then acts through the controller it is given and reports whether the key was consumed.
 * The lambdas capture at most a number or a name, never a window or controller, so the table holds
 * no window state. Titles and the tool list are read while the table is built, so translators and
 * tools must be in place before the first lookup.
 */
#include "window/CanvasCommands.h"

#include "editor/CanvasEditor.h"
#include "editor/KeyEventCharacters.h"
#include "model/Canvas.h"
#include "platform/ApplicationSupport.h"
#include "platform/UndoManager.h"
#include "platform/Workspace.h"
#include "settings/Preferences.h"
#include "tools/MagnificationManager.h"
#include "tools/ToolRegistry.h"
#include "tools/Toolbox.h"
#include "window/CanvasWindow.h"
#include "window/CanvasWindowController.h"
#include "window/ResponderChain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QKeyEvent>
#include <QStandardPaths>

namespace tarvel {

namespace {

constexpr Qt::KeyboardModifiers command = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers commandShift = Qt::ControlModifier | Qt::ShiftModifier;
// The debugging keys: Command-Option-Control.
constexpr Qt::KeyboardModifiers debugging = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Looks the text up in the same translation context as the QT_TRANSLATE_NOOP titles further down.
// The context string has to stay identical in both places, or those titles would no longer find
// their translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("tarvel::CanvasWindowMenu", text);
}

// Makes a key that needs exactly these modifiers, since anyModifiers is false. The character must
// already be the shifted one when Shift is part of the set: redo is written as "Z" with
// Ctrl+Shift, not "z".
KeyEquivalent key(char16_t character, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return KeyEquivalent { character, modifiers, false };
}

using Handler = std::function<bool(CanvasWindowController&, const CommandInvocation&)>;

// A command that always consumes its key.
template <typename Action>
Handler always(Action action)
{
    // The action is captured by copy because the returned handler lives on in the table long after
    // the argument is gone. Whatever the action does or skips, the key counts as consumed and is
    // not passed on.
    return [action](CanvasWindowController& controller, const CommandInvocation& invocation) {
        action(controller, invocation);
        return true;
    };
}

void importImage(CanvasWindowController& controller)
{
    QWidget* parent = controller.canvasWindow();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Blocks until the user answers. Cancelling gives an empty path, which is why the path is
    // tested before anything is imported; at most one file is chosen at a time.
    const QString path = QFileDialog::getOpenFileName(parent, tr("Import Image"), folder, CanvasCommands::importNameFilter(), nullptr,
        QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty())
        controller.importFilesAtPaths({ path });
}

// Null when the controller has no canvas. The enabled functions for undo and redo treat that as
// "cannot", and the title functions fall back to the plain "Undo" or "Redo".
const UndoManager* undoManagerOf(const CanvasWindowController& controller)
{
    const Canvas* canvas = controller.canvas();
    return canvas ? canvas->undoManager() : nullptr;
}

std::vector<CanvasCommand> makeCommands()
{
    std::vector<CanvasCommand> commands;
    // Returns a reference to the stored record so that a caller can finish it afterwards, as the
    // tool loop does. The next add() may move the vector's storage, so the reference must not be
    // kept beyond that.
    const auto add = [&commands](CanvasCommand command) -> CanvasCommand& {
        commands.push_back(std::move(command));
        return commands.back();
    };

    // The application menu.
    add({ .name = "importImage", .menu = CommandMenu::Application, .title = tr("Import Image…"),
        .keys = { key(u'o', command) }, .routing = CommandRouting::MenuShortcut,
        .handler = always([](CanvasWindowController& controller, const CommandInvocation&) { importImage(controller); }) });
    add({ .name = "performClose", .menu = CommandMenu::Application, .title = tr("Close"), .startsGroup = true,
        .keys = { key(u'w', command) }, .routing = CommandRouting::ResponderChain,
        .handler = always([](CanvasWindowController& controller, const CommandInvocation& invocation) {
            // Without a window nothing is closed, yet the key still counts as consumed because of
            // always(). The sender is handed on so that the window's delegate learns who asked.
            if (CanvasWindow* window = controller.canvasWindow())
                window->performClose(invocation.sender);
        }) });
    add({ .name = "quit", .menu = CommandMenu::Application, .title = tr("Quit Tarvel"), .startsGroup = true,
        .keys = { key(u'q', command) }, .routing = CommandRouting::MenuShortcut,
        .handler = always([](CanvasWindowController&, const CommandInvocation&) { QCoreApplication::quit(); }) });

    // The standard keys that text fields answer too.
    add({ .name = "undo", .menu = CommandMenu::Edit, .title = tr("Undo"), .keys = { key(u'z', command) },
        .routing = CommandRouting::ResponderChain,
        .handler = always([](CanvasWindowController& controller, const CommandInvocation& invocation) { controller.undo(invocation.sender); }),
        .enabled = [](const CanvasWindowController& controller) {
            // The manager is tested before canUndo() is called, so a missing canvas leaves the
            // item disabled.
            const UndoManager* undoManager = undoManagerOf(controller);
            return undoManager && undoManager->canUndo();
        },
        .dynamicTitle = [](const CanvasWindowController& controller) {
            const UndoManager* undoManager = undoManagerOf(controller);
            return undoManager ? undoManager->undoMenuItemTitle() : tr("Undo");
        } });
    add({ .name = "redo", .menu = CommandMenu::Edit, .title = tr("Redo"), .keys = { key(u'Z', commandShift) },
        .routing = CommandRouting::ResponderChain,
        .handler = always([](CanvasWindowController& controller, const CommandInvocation& invocation) { controller.redo(invocation.sender); }),
        .enabled = [](const CanvasWindowController& controller) {
            const UndoManager* undoManager = undoManagerOf(controller);
            return undoManager && undoManager->canRedo();
        },
        .dynamicTitle = [](const CanvasWindowController& controller) {
            const UndoManager* undoManager = undoManagerOf(controller);
            return undoManager ? undoManager->redoMenuItemTitle() : tr("Redo");
        } });
    add({ .name = "copy", .menu = CommandMenu::Edit, .title = tr("Copy"), .startsGroup = true, .keys = { key(u'c', command) },
        .routing = CommandRouting::ResponderChain,
        .handler = always([](CanvasWindowController& controller, const CommandInvocation& invocation) { controller.copy(invocation.sender); }) });
    add({ .name = "duplicate", .menu = CommandMenu::Edit, .title = tr("Duplicate"), .keys = { key(u'd', command) },
        .handler = always([](CanvasWindowController& controller, const CommandInvocation&) { controller.editor()->duplicateSelection(); }) });
    // Not wrapped in always(), because the answer depends on the selection. Both Backspace and
    // Delete run it; Backspace is listed first and is therefore the one the menu shows.
    add({ .name = "deleteSelectedObjects", .menu = CommandMenu::Edit, .title = tr("Delete"),
        .keys = { key(KeyEventCharacters::backspace), key(KeyEventCharacters::deleteCharacter) },
        .handler = [](CanvasWindowController& controller, const CommandInvocation& invocation) {
            // A key with nothing selected goes on to others; the menu item beeps.
            if (controller.editor()->deleteSelectedObjects())
                return true;
            // The event is null when the call comes from the menu. There is no key to pass on in
            // that case, so the beep is the user's sign that nothing was deleted.
            if (!invocation.event)
                QApplication::beep();
            return false;
        } });
    add({ .name = "exportItem", .menu = CommandMenu::Edit, .title = tr("Export as PNG…"), .startsGroup = true,
        .keys = { key(u's', command) },
        .handler = always([](CanvasWindowController& controller, const CommandInvocation& invocation) { controller.exportItem(invocation.sender); }) });
    // These four have no handler, menu or title. They are in the table so that a lookup with
    // ResponderChain routing turns the key into a name to send; code that runs a found command
    // must therefore expect an empty handler.
    for (const char* name : { "paste", "cut", "selectAll", "performMiniaturize" }) {
        // Wrapping the name in QByteArray compares the text and not the pointers. The last branch
        // takes whatever is left, so a name added to the list gets "m" unless it also gets a
        // branch of its own.
        const char16_t character = QByteArray(name) == "paste" ? u'v' : QByteArray(name) == "cut" ? u'x' : QByteArray(name) == "selectAll" ? u'a' : u'm';
        add({ .name = name, .keys = { key(character, command) }, .routing = CommandRouting::ResponderChain });
    }

    // Magnification, guides and the scale of the measurements.
    add({ .name = "zoomIn", .menu = CommandMenu::View, .title = tr("Zoom In"),
        .keys = { key(u'=', command), key(u'+', command), key(u'+', commandShift) },
        .handler = always([](CanvasWindowController& controller, const CommandInvocation&) { controller.magnificationManager()->zoomIn(); }) });
    // On a US keyboard "_" is what Shift types on the "-" key, so the command answers with or
    // without Shift. The menu shows the first key, Ctrl+-.
    add({ .name = "zoomOut", .menu = CommandMenu::View, .title = tr("Zoom Out"),
        .keys = { key(u'-', command), key(u'_', commandShift) },
        .handler = always([](CanvasWindowController& controller, const CommandInvocation&) { controller.magnificationManager()->zoomOut(); }) });
    // Makes Ctrl+1 to Ctrl+8, but gives a menu item to 1, 2, 4 and 8 alone. For 3, the name is
    // "zoomTo:3", the key is u'0' + 3 = "3", and the menu is None, so it can be reached by key but
    // is not listed. The tag carries the same number for code that holds the menu item.
    for (int magnification = 1; magnification <= 8; ++magnification) {
        const bool inMenu = magnification == 1 || magnification == 2 || magnification == 4 || magnification == 8;
        add({ .name = "zoomTo:" + QByteArray::number(magnification), .menu = inMenu ? CommandMenu::View : CommandMenu::None,
            .title = magnification == 1 ? tr("Actual Pixels") : tr("Zoom to %1×").arg(magnification),
            .keys = { key(char16_t(u'0' + magnification), command) }, .tag = magnification,
            .handler = always([magnification](CanvasWindowController& controller, const CommandInvocation&) {
                controller.magnificationManager()->setMagnification(magnification);
            }) });
    }
    add({ .name = "toggleGuides", .menu = CommandMenu::View, .title = tr("Hide Guides"), .startsGroup = true,
        .keys = { key(u';', command) },
        .handler = always([](CanvasWindowController& controller, const CommandInvocation& invocation) { controller.toggleGuides(invocation.sender); }),
        .dynamicTitle = [](const CanvasWindowController& controller) {
            // The title names what the command will do next, so hidden guides give "Show Guides".
            // The fixed title above serves until this function is asked.
            return controller.editor()->areGuidesHidden() ? tr("Show Guides") : tr("Hide Guides");
        } });
    // The macro marks the literals for translation without translating them, since tr() below
    // receives a variable that the extraction tool cannot read.
    const char* scaleTitles[] = { QT_TRANSLATE_NOOP("tarvel::CanvasWindowMenu", "Measure in Pixels"),
        QT_TRANSLATE_NOOP("tarvel::CanvasWindowMenu", "Measure Halved (1/2)"),
        QT_TRANSLATE_NOOP("tarvel::CanvasWindowMenu", "Measure in Thirds (1/3)") };
    // The modes start at 1 and the titles at 0, hence mode - 1: mode 2 takes scaleTitles[1],
    // "Measure Halved (1/2)". The bare digits do not clash with the magnifications, which need
    // Ctrl, because modifiers are compared exactly.
    for (int mode = 1; mode <= 3; ++mode) {
        add({ .name = "scale:" + QByteArray::number(mode), .menu = CommandMenu::View, .title = tr(scaleTitles[mode - 1]),
            .startsGroup = mode == 1, .keys = { key(char16_t(u'0' + mode)) },
            .handler = always([mode](CanvasWindowController& controller, const CommandInvocation&) { controller.preferences()->setScaleMode(mode); }),
            .checked = [mode](const CanvasWindowController& controller) { return controller.preferences()->scaleMode() == mode; } });
    }

    // The tools, and the space bar's hand.
    for (const ToolRegistration& registration : ToolRegistry::tools()) {
        // An owned copy of the name, captured by value in both lambdas, so they do not depend on
        // the registration after the loop has moved on.
        const QString name = QString::fromLatin1(registration.description.name);
        CanvasCommand& tool = add({ .name = "tool:" + QByteArray(registration.description.name), .menu = CommandMenu::Tools,
            .title = QCoreApplication::translate("tarvel::Tool", registration.description.title),
            .handler = always([name](CanvasWindowController& controller, const CommandInvocation&) { controller.toolbox()->setSelectedToolName(name); }),
            .checked = [name](const CanvasWindowController& controller) { return controller.toolbox()->selectedToolName() == name; } });
        // Zero means the tool has no shortcut; it is then left with an empty key list and can be
        // chosen from the menu. Tools come after the scale commands, so a tool registered with
        // "1", "2" or "3" would lose that key to a scale.
        if (registration.description.shortcutKey != 0)
            tool.keys.push_back(key(registration.description.shortcutKey));
    }
    add({ .name = "showGrappleHelp", .menu = CommandMenu::Tools, .title = tr("Grapple Help"), .startsGroup = true,
        .handler = always([](CanvasWindowController& controller, const CommandInvocation& invocation) { controller.showGrappleHelp(invocation.sender); }) });
    // The last field sets anyModifiers, so the space bar is recognised even while Shift or Ctrl is
    // held.
    add({ .name = "temporaryHand", .keys = { KeyEquivalent { u' ', Qt::NoModifier, true } },
        .handler = always([](CanvasWindowController& controller, const CommandInvocation& invocation) {
            // Holding the key down sends repeats; they are consumed but must not begin the hand
            // again. A call without an event does nothing.
            if (invocation.event && !invocation.event->isAutoRepeat())
                controller.toolbox()->beginTemporaryHand();
        }) });

    // The selection: arrows move it (Shift by 10) or, with Command, select
    // its edges.
    std::vector<KeyEquivalent> moveKeys;
    std::vector<KeyEquivalent> edgeKeys;
    // Leaves eight move keys and four edge keys. The Shift variants need entries of their own
    // because matches() wants the exact modifiers; without them Shift+arrow would not reach
    // moveSelection.
    for (const char16_t arrow : { KeyEventCharacters::upArrow, KeyEventCharacters::downArrow, KeyEventCharacters::leftArrow,
             KeyEventCharacters::rightArrow }) {
        moveKeys.push_back(key(arrow));
        moveKeys.push_back(key(arrow, Qt::ShiftModifier));
        edgeKeys.push_back(key(arrow, command));
    }
    add({ .name = "moveSelection", .keys = moveKeys,
        .handler = [](CanvasWindowController& controller, const CommandInvocation& invocation) {
            // One command covers both step sizes, so Shift has to be read from the event again.
            // The step is 10 with Shift alone, and 1 otherwise or without an event.
            const bool shifted = invocation.event && KeyEventCharacters::modifierSet(invocation.event) == Qt::ShiftModifier;
            return controller.editor()->moveSelectionWithArrowKey(invocation.character, shifted ? 10 : 1);
        } });
    // The editor's answer is returned as it is, so an arrow it does not use is passed on.
    add({ .name = "selectEdge", .keys = edgeKeys,
        .handler = [](CanvasWindowController& controller, const CommandInvocation& invocation) {
            return controller.editor()->selectEdgeWithArrowKey(invocation.character);
        } });

    // Stepping through the library.
    add({ .name = "loadPreviousLibraryItem", .menu = CommandMenu::Captures, .title = tr("Previous Capture"),
        .keys = { key(u'{', commandShift) },
        .handler = always([](CanvasWindowController& controller, const CommandInvocation& invocation) { controller.loadPreviousLibraryItem(invocation.sender); }) });
    add({ .name = "loadNextLibraryItem", .menu = CommandMenu::Captures, .title = tr("Next Capture"),
        .keys = { key(u'}', commandShift) },
        .handler = always([](CanvasWindowController& controller, const CommandInvocation& invocation) { controller.loadNextLibraryItem(invocation.sender); }) });
    // Ctrl separates these keys from plain Backspace and Delete, which remove objects on the
    // canvas instead.
    add({ .name = "deleteSelectedLibraryItem", .menu = CommandMenu::Captures, .title = tr("Delete Capture"), .startsGroup = true,
        .keys = { key(KeyEventCharacters::backspace, command), key(KeyEventCharacters::deleteCharacter, command) },
        .handler = always([](CanvasWindowController& controller, const CommandInvocation& invocation) { controller.deleteSelectedLibraryItem(invocation.sender); }) });

    // For developers.
    add({ .name = "openApplicationSupportFolder", .keys = { key(u'a', debugging) },
        .handler = always([](CanvasWindowController&, const CommandInvocation&) {
            // An empty path means there is no folder to show, and nothing is opened.
            if (const QString folder = ApplicationSupport::folderPath(); !folder.isEmpty())
                Workspace::openFile(folder);
        }) });
    add({ .name = "dumpDistanceMaps", .keys = { key(u'd', debugging) },
        .handler = always([](CanvasWindowController& controller, const CommandInvocation&) {
            if (Canvas* canvas = controller.canvas())
                canvas->dumpDistanceMaps();
        }) });
    add({ .name = "debugKeyViewLoop", .keys = { key(u'k', debugging) },
        .handler = always([](CanvasWindowController& controller, const CommandInvocation&) {
            ResponderChain::logKeyViewLoop(controller.canvasWindow(), QStringLiteral("CanvasWindowController"));
        }) });
    add({ .name = "debugResponderChain", .keys = { key(u'r', debugging) },
        .handler = always([](CanvasWindowController&, const CommandInvocation&) {
            ResponderChain::logResponderChain(QStringLiteral("CanvasWindowController"));
        }) });
    return commands;
}

} // namespace

// Character 0 stands for "no key" and never matches, not even a typed 0. Otherwise the character
// must be equal and the modifiers identical: "1" typed with Ctrl matches zoomTo:1 but not scale:1,
// whose modifier set is empty.
bool KeyEquivalent::matches(char16_t typed, Qt::KeyboardModifiers held) const
{
    return character != 0 && typed == character && (anyModifiers || held == modifiers);
}

// Converts the typed character into a Qt key code. Qt's codes for letters are the capitals, so "o"
// with Ctrl becomes "O" and shows as Ctrl+O. Backspace and Delete are picked out first, because
// their Qt codes are not their character values.
QKeySequence KeyEquivalent::keySequence() const
{
    if (character == 0)
        return QKeySequence();
    int keyCode = 0;
    if (character == KeyEventCharacters::backspace)
        keyCode = Qt::Key_Backspace;
    else if (character == KeyEventCharacters::deleteCharacter)
        keyCode = Qt::Key_Delete;
    else
        keyCode = QChar(character).toUpper().unicode();
    // A symbol typed with Shift ("{") names its shifted key already.
    Qt::KeyboardModifiers shown = modifiers;
    // "{" with Ctrl+Shift becomes Ctrl+{, since the character already implies Shift. Letters keep
    // it: "Z" with Ctrl+Shift must show as Ctrl+Shift+Z, or redo would look the same as undo.
    if (!QChar(character).isLetter())
        shown &= ~Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(shown, Qt::Key(keyCode)));
}

const std::vector<CanvasCommand>& CanvasCommands::all()
{
    // Built once and never changed afterwards, so the pointers the lookups return stay valid until
    // the program ends. A language change later on does not alter the stored titles.
    static const std::vector<CanvasCommand> commands = makeCommands();
    return commands;
}

// Compares the whole name with case, prefix included, as in "zoomTo:4". An unknown name gives
// null, which the caller has to test.
const CanvasCommand* CanvasCommands::commandNamed(const QByteArray& name)
{
    for (const CanvasCommand& command : all()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

// The routing is part of the question, so that each caller sees just the commands it is to carry
// out. Ctrl+C asked for with ResponderChain finds "copy"; asked for with Window it gives null.
const CanvasCommand* CanvasCommands::commandForKey(char16_t character, Qt::KeyboardModifiers modifiers, CommandRouting routing)
{
    if (character == 0)
        return nullptr;
    for (const CanvasCommand& command : all()) {
        if (command.routing != routing)
            continue;
        for (const KeyEquivalent& key : command.keys) {
            if (key.matches(character, modifiers))
                return &command;
        }
    }
    return nullptr;
}

QString CanvasCommands::menuTitle(CommandMenu menu)
{
    // There is no default label, so a compiler that checks enum switches can point out a menu
    // added without a title. None ends in the empty string.
    switch (menu) {
    case CommandMenu::Application:
        return tr("Tarvel");
    case CommandMenu::Edit:
        return tr("Edit");
    case CommandMenu::View:
        return tr("View");
    case CommandMenu::Tools:
        return tr("Tools");
    case CommandMenu::Captures:
        return tr("Captures");
    case CommandMenu::None:
        break;
    }
    return QString();
}

// Builds the form Qt's file dialogs parse, such as "Images (*.png *.jpg)". The list comes from the
// image plugins present at run time. A translation must keep the parentheses around %1, because Qt
// takes the patterns from inside them.
QString CanvasCommands::importNameFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return tr("Images (%1)").arg(patterns.join(u' '));
}

} // namespace tarvel
