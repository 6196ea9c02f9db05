#pragma once

#include "Tool.h"
#include "platform/NotificationCenter.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;

namespace tarvel {

class GrappleTool;
class HandTool;
class LineTool;
class MarqueeTool;
class MoveTool;
class RectangleTool;
class UserDefaults;
class ZoomTool;

// The registered tools and the one that is selected. The tools' settings and the
// selected tool's name are kept in the user defaults under "tools" and
// written at every change of the selection.
class Toolbox final : public QObject {
    Q_OBJECT
    Q_PROPERTY(tarvel::Tool* selectedTool READ selectedTool WRITE setSelectedTool NOTIFY selectedToolChanged)
    Q_PROPERTY(int selectedToolIndex READ selectedToolIndex WRITE setSelectedToolIndex NOTIFY selectedToolChanged)
    Q_PROPERTY(QString selectedToolName READ selectedToolName WRITE setSelectedToolName NOTIFY selectedToolChanged)

public:
    // Reads the stored state from defaults, which must outlive the toolbox.
    explicit Toolbox(UserDefaults& defaults, QObject* parent = nullptr);
    // The same with the user's own store.
    explicit Toolbox(QObject* parent = nullptr);
    ~Toolbox() override;

    static QString defaultsKey();
    static QString selectedToolNameKey();
    // The space bar's key-up, posted with no object by the application.
    static QString spaceBarWillGoUpNotification();

    // The registered tools (ToolRegistry) in their order, which is also the
    // order of the tool picker's segments and of shortcut matching.
    const std::vector<Tool*>& allTools() const { return m_allTools; }
    // The tool of that class; null when none is registered.
    template <typename Kind>
    Kind* toolOfKind() const
    {
        for (Tool* tool : m_allTools) {
            if (auto* found = qobject_cast<Kind*>(tool))
                return found;
        }
        return nullptr;
    }
    // The tools the window and other tools name.
    MoveTool* moveTool() const { return m_moveTool; }
    HandTool* handTool() const { return m_handTool; }
    MarqueeTool* marqueeTool() const { return m_marqueeTool; }
    RectangleTool* rectangleTool() const { return m_rectangleTool; }
    LineTool* lineTool() const { return m_lineTool; }
    GrappleTool* grappleTool() const { return m_grappleTool; }
    ZoomTool* zoomTool() const { return m_zoomTool; }

    // Null until a tool is selected.
    Tool* selectedTool() const { return m_selectedTool; }
    // Selecting the tool that is already selected does nothing at all.
    void setSelectedTool(Tool* tool);
    // -1 while no tool is selected.
    int selectedToolIndex() const;
    // Does nothing for an index outside 0…6.
    void setSelectedToolIndex(int index);
    // Null while no tool is selected.
    QString selectedToolName() const;
    // Selects the tool of exactly that name (letter case counts); does
    // nothing when no tool has it.
    void setSelectedToolName(const QString& name);

    Tool* toolBeforeTemporaryHand() const { return m_toolBeforeTemporaryHand; }
    void beginTemporaryHand();
    void endTemporaryHand();

    // The tool whose shortcut is the event's key: only for keys pressed
    // without shift, control, option or command. Null when none matches.
    Tool* toolForShortcutEvent(const QKeyEvent* event) const;
    // The window's key-press handling of the tools: the space bar (any
    // modifiers, not a repeat) begins the temporary hand, a tool's shortcut
    // selects it by name. True when the key was consumed.
    bool handleKeyPress(const QKeyEvent* event);
    // The space bar's release ends the temporary hand. The window system
    // repeats a held key as release and press pairs; those releases do not
    // count. True when the key was consumed.
    bool handleKeyRelease(const QKeyEvent* event);

    // Called right after each didUnselect (false) and didSelect (true) that
    // a change of the selection sends, so tests can check the order.
    using SelectionTraceForTesting = std::function<void(Tool* tool, bool didSelect)>;
    void setSelectionTraceForTesting(SelectionTraceForTesting trace) { m_selectionTrace = std::move(trace); }

signals:
    // Any change of the selection, and so of its index and name.
    void selectedToolChanged(tarvel::Tool* tool);

private:
    void _handleSpaceBarWillGoUp(const Notification& notification);
    void _writeState();

    UserDefaults& m_defaults;
    std::vector<std::unique_ptr<Tool>> m_tools;
    MoveTool* m_moveTool = nullptr;
    HandTool* m_handTool = nullptr;
    MarqueeTool* m_marqueeTool = nullptr;
    RectangleTool* m_rectangleTool = nullptr;
    LineTool* m_lineTool = nullptr;
    GrappleTool* m_grappleTool = nullptr;
    ZoomTool* m_zoomTool = nullptr;
    std::vector<Tool*> m_allTools;
    Tool* m_selectedTool = nullptr;
    Tool* m_toolBeforeTemporaryHand = nullptr;
    SelectionTraceForTesting m_selectionTrace;
    NotificationToken m_spaceBarObservation;
};

} // namespace tarvel
