#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace tarvel {

// Records undo steps as closures. A step is one top-level group; groups may
// be nested inside it and their actions become part of the step.
//
// Event grouping: registering an action, or opening a group, while no group
// is open first opens a top-level "event group". The window closes it with
// closeEventGroup() after each input event, so one event makes one step.
// When nobody does, the manager closes it on its own at the next turn of
// the event loop (a queued call); a group that is still nested inside at
// that moment is closed once the nesting ends.
//
// Actions registered while undoing become redo actions; actions registered
// while redoing become undo actions. Registering anything else clears the
// redo steps. Steps without actions are dropped. Main thread only.
class UndoManager final : public QObject {
    Q_OBJECT

public:
    using Action = std::function<void()>;

    explicit UndoManager(QObject* parent = nullptr);
    ~UndoManager() override;

    void registerUndo(Action action);
    // Names the step being recorded; with no group open, the most recent
    // step. Ignored while undoing or redoing: the opposite step keeps the
    // name of the step it reverses, so "Undo Add Object" leads to "Redo Add
    // Object".
    void setActionName(const QString& name);

    void beginUndoGrouping();
    void endUndoGrouping();
    // The number of open groups, the event group included.
    int groupingLevel() const { return static_cast<int>(m_openGroups.size()); }
    // Closes the event group when no other group is open inside it; with
    // groups still open inside, it stays open until they close.
    void closeEventGroup();

    bool canUndo() const;
    bool canRedo() const;
    // Undo first closes an open event group; with other groups still open,
    // or while undoing or redoing, nothing happens and the answer is false.
    bool undo();
    bool redo();

    QString undoActionName() const;
    QString redoActionName() const;
    // Menu texts such as "Undo Add Object", or "Undo" for an unnamed step.
    QString undoMenuItemTitle() const;
    QString redoMenuItemTitle() const;

    bool isUndoing() const { return m_state == State::Undoing; }
    bool isRedoing() const { return m_state == State::Redoing; }

    // Forgets every step, and every action of the groups still open (the
    // groups stay open, so their ends still balance).
    void removeAllActions();

signals:
    // Whatever may change canUndo, canRedo or the action names.
    void changed();

private:
    enum class State { Idle, Undoing, Redoing };

    struct Group {
        QString actionName;
        std::vector<Action> actions;
    };

    void _openEventGroupIfNeeded();
    void _scheduleEventGroupClose();
    void _closeTopLevelGroup();
    bool _perform(std::vector<Group>& from, State state);

    std::vector<Group> m_openGroups;
    std::vector<Group> m_undoSteps;
    std::vector<Group> m_redoSteps;
    State m_state = State::Idle;
    // Which event group a queued close belongs to, so that a late close
    // never ends a group opened by a later event.
    bool m_eventGroupOpen = false;
    quint64 m_eventGroupGeneration = 0;
    quint64 m_closeScheduledGeneration = 0;
};

} // namespace tarvel
