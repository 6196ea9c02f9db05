/*
 * Makes one tool per registry entry from the stored state, tracks which one is selected, and turns
 * key events into selection changes. Selection by index, by name, by shortcut or by the space bar
 * ends in setSelectedTool(), which signals the change, notifies both tools and writes the state
 * back. The space bar swaps in the hand tool and remembers the previous one until the key goes up.
 * Settings and the selected name share one map in the user defaults.
 */
#include "Toolbox.h"

#include "GrappleTool.h"
#include "HandTool.h"
#include "LineTool.h"
#include "MarqueeTool.h"
#include "MoveTool.h"
#include "RectangleTool.h"
#include "ToolRegistry.h"
#include "ZoomTool.h"
#include "platform/UserDefaults.h"

#include <QKeyEvent>

#include <algorithm>

namespace tarvel {

namespace {

// The keypad modifier is not in this mask, so it doesn't block a shortcut.
constexpr Qt::KeyboardModifiers shortcutBlockingModifiers
    = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The first character of the key as typed without modifiers, in the
// keyboard layout in use: Qt's key follows the layout (the key that types z
// on a French keyboard is Qt::Key_Z there), names a letter in upper case
// whether or not Caps Lock or shift is on, and is lowered here. Keys that are
// not letters fall back on the typed text, lowered for the same reason.
char16_t firstCharacterIgnoringModifiers(const QKeyEvent* event)
{
    const int key = event->key();
    // The range is checked before narrowing to 16 bits, since Qt numbers keys such as Escape
    // (0x01000000) above it. Qt::Key_Z is 0x5A, 'Z', and comes back as 'z', the form ZoomTool's
    // shortcut has.
    if (key > 0 && key <= 0xFFFF && QChar(char16_t(key)).isLetter())
        return QChar(char16_t(key)).toLower().unicode();
    const QString text = event->text();
    if (text.isEmpty())
        return 0;
    return text.at(0).toLower().unicode();
}

// A missing entry or one of another type gives an empty map, from which a tool starts with its
// defaults.
QVariantMap toolDictionary(const QVariantMap& state, const QString& name)
{
    const QVariant value = state.value(name);
    if (value.typeId() != QMetaType::QVariantMap)
        return {};
    return value.toMap();
}

} // namespace

Toolbox::Toolbox(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    const QVariantMap state = m_defaults.dictionaryForKey(defaultsKey());
    for (const ToolRegistration& registration : ToolRegistry::tools()) {
        // Read under the description's name but written by _writeState() under tool->name(), so
        // the two must agree for settings to survive.
        m_tools.push_back(registration.make(toolDictionary(state, QString::fromLatin1(registration.description.name))));
        m_allTools.push_back(m_tools.back().get());
    }
    // toolOfKind() searches m_allTools, so these lookups must follow the loop.
    m_moveTool = toolOfKind<MoveTool>();
    m_handTool = toolOfKind<HandTool>();
    m_marqueeTool = toolOfKind<MarqueeTool>();
    m_rectangleTool = toolOfKind<RectangleTool>();
    m_lineTool = toolOfKind<LineTool>();
    m_grappleTool = toolOfKind<GrappleTool>();
    m_zoomTool = toolOfKind<ZoomTool>();

    // Selecting rewrites the whole stored map, so this waits until every tool has been made from
    // it; earlier, the settings of tools not yet made would be dropped. An unknown name leaves
    // nothing selected.
    const QVariant storedName = state.value(selectedToolNameKey());
    if (storedName.typeId() == QMetaType::QString)
        setSelectedToolName(storedName.toString());

    m_spaceBarObservation = NotificationCenter::defaultCenter().addObserver(spaceBarWillGoUpNotification(),
        [this](const Notification& notification) { _handleSpaceBarWillGoUp(notification); });
}

Toolbox::Toolbox(QObject* parent)
    : Toolbox(UserDefaults::standardUserDefaults(), parent)
{
}

Toolbox::~Toolbox() = default;

QString Toolbox::defaultsKey()
{
    return QStringLiteral("tools");
}

QString Toolbox::selectedToolNameKey()
{
    return QStringLiteral("selectedToolName");
}

QString Toolbox::spaceBarWillGoUpNotification()
{
    return QStringLiteral("SpaceBarWillGoUpNotification");
}

// Null clears the selection. The order is signal, didUnselect, didSelect, write, so slots run
// before either tool hears of the change.
void Toolbox::setSelectedTool(Tool* tool)
{
    if (tool == m_selectedTool)
        return;
    Tool* previous = m_selectedTool;
    m_selectedTool = tool;
    emit selectedToolChanged(m_selectedTool);
    // The previous tool is told only now, when it is no longer the selected one.
    if (previous) {
        previous->didUnselect();
        if (m_selectionTrace)
            m_selectionTrace(previous, false);
    }
    if (m_selectedTool) {
        m_selectedTool->didSelect();
        if (m_selectionTrace)
            m_selectionTrace(m_selectedTool, true);
    }
    // Written last, so that settings changed by the calls above are included.
    _writeState();
}

int Toolbox::selectedToolIndex() const
{
    const auto found = std::find(m_allTools.begin(), m_allTools.end(), m_selectedTool);
    if (found == m_allTools.end())
        return -1;
    return static_cast<int>(found - m_allTools.begin());
}

void Toolbox::setSelectedToolIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(m_allTools.size()))
        return;
    setSelectedTool(m_allTools[static_cast<size_t>(index)]);
}

QString Toolbox::selectedToolName() const
{
    if (!m_selectedTool)
        return {};
    return m_selectedTool->name();
}

void Toolbox::setSelectedToolName(const QString& name)
{
    if (name.isNull())
        return;
    const auto found = std::find_if(m_allTools.begin(), m_allTools.end(),
        [&name](const Tool* tool) { return tool->name() == name; });
    if (found == m_allTools.end())
        return;
    setSelectedTool(*found);
}

void Toolbox::beginTemporaryHand()
{
    // If the hand is already selected, nothing is remembered and the release leaves it selected.
    // This also keeps a second call from replacing the remembered tool with the hand.
    if (m_selectedTool == m_handTool)
        return;
    m_toolBeforeTemporaryHand = m_selectedTool;
    setSelectedTool(m_handTool);
}

void Toolbox::endTemporaryHand()
{
    if (!m_toolBeforeTemporaryHand)
        return;
    // Cleared before selecting, so a further call, even one made from a slot during the change,
    // finds nothing to restore. The key release and the notification may therefore both arrive.
    Tool* tool = std::exchange(m_toolBeforeTemporaryHand, nullptr);
    setSelectedTool(tool);
}

Tool* Toolbox::toolForShortcutEvent(const QKeyEvent* event) const
{
    if (!event || (event->modifiers() & shortcutBlockingModifiers))
        return nullptr;
    const char16_t character = firstCharacterIgnoringModifiers(event);
    if (character == 0)
        return nullptr;
    // A shortcut key of 0 means the tool has none; if two tools share a key, the first in registry
    // order wins.
    const auto found = std::find_if(m_allTools.begin(), m_allTools.end(),
        [character](const Tool* tool) { return tool->shortcutKey() != 0 && tool->shortcutKey() == character; });
    return found == m_allTools.end() ? nullptr : *found;
}

bool Toolbox::handleKeyPress(const QKeyEvent* event)
{
    if (!event)
        return false;
    if (event->key() == Qt::Key_Space) {
        // Repeats are consumed too, but don't begin the hand again.
        if (!event->isAutoRepeat())
            beginTemporaryHand();
        return true;
    }
    Tool* tool = toolForShortcutEvent(event);
    if (!tool)
        return false;
    setSelectedToolName(tool->name());
    return true;
}

bool Toolbox::handleKeyRelease(const QKeyEvent* event)
{
    if (!event || event->key() != Qt::Key_Space)
        return false;
    if (!event->isAutoRepeat())
        endTemporaryHand();
    return true;
}

void Toolbox::_handleSpaceBarWillGoUp(const Notification&)
{
    endTemporaryHand();
}

// Replaces the whole stored value with a fresh map. With zoom selected it holds
// "selectedToolName": "zoom" beside the tools' own maps, so no tool may itself be named
// "selectedToolName".
void Toolbox::_writeState()
{
    QVariantMap state;
    for (Tool* tool : m_allTools) {
        const QVariantMap dictionary = tool->dictionaryRepresentation();
        if (!dictionary.isEmpty())
            state.insert(tool->name(), dictionary);
    }
    if (m_selectedTool)
        state.insert(selectedToolNameKey(), m_selectedTool->name());
    m_defaults.setObject(defaultsKey(), state);
}

} // namespace tarvel
