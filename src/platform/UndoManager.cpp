/*
 * Collects undo actions into groups and keeps finished groups as steps on an undo and a redo list.
 * The first action or group opens a top-level group that a queued call closes, so what is
 * registered before the event loop runs that call becomes one step. Undo and redo share
 * _perform(), which runs a step while collecting the actions it registers as the step for the
 * opposite list. m_state tells the other methods when this is happening.
 */
#include "UndoManager.h"

#include <QMetaObject>

namespace tarvel {

UndoManager::UndoManager(QObject* parent)
    : QObject(parent)
{
}

UndoManager::~UndoManager() = default;

void UndoManager::registerUndo(Action action)
{
    if (!action)
        return;
    _openEventGroupIfNeeded();
    m_openGroups.back().actions.push_back(std::move(action));
    // New work makes the undone steps obsolete, but actions registered during an undo or redo
    // belong to the opposite step and must leave the redo list alone.
    if (m_state == State::Idle)
        m_redoSteps.clear();
    emit changed();
}

void UndoManager::setActionName(const QString& name)
{
    if (m_state != State::Idle)
        return;
    // The name goes to the outermost group because endUndoGrouping() drops the names of inner
    // ones.
    if (!m_openGroups.empty())
        m_openGroups.front().actionName = name;
    else if (!m_undoSteps.empty())
        m_undoSteps.back().actionName = name;
    else
        return;
    emit changed();
}

void UndoManager::beginUndoGrouping()
{
    _openEventGroupIfNeeded();
    m_openGroups.push_back(Group {});
}

void UndoManager::endUndoGrouping()
{
    if (m_openGroups.empty())
        return;
    if (m_openGroups.size() == 1) {
        // The group an undo or redo runs in is closed by that undo or redo.
        if (m_state == State::Idle)
            _closeTopLevelGroup();
        return;
    }
    // Inner actions join the outer group in order: [A] and [B, C] become [A, B, C], later undone
    // as C, B, A.
    Group inner = std::move(m_openGroups.back());
    m_openGroups.pop_back();
    auto& outer = m_openGroups.back().actions;
    outer.insert(outer.end(), std::make_move_iterator(inner.actions.begin()), std::make_move_iterator(inner.actions.end()));
    // The queued close does nothing if it arrives while an inner group is open, so it is requested
    // again here.
    if (m_openGroups.size() == 1 && m_eventGroupOpen)
        _scheduleEventGroupClose();
}

void UndoManager::closeEventGroup()
{
    if (!m_eventGroupOpen || m_openGroups.size() != 1 || m_state != State::Idle)
        return;
    _closeTopLevelGroup();
}

bool UndoManager::canUndo() const
{
    if (m_state != State::Idle || m_openGroups.size() > 1)
        return false;
    // Actions in the open event group count already, since _perform() closes that group before it
    // takes a step.
    if (m_eventGroupOpen && !m_openGroups.front().actions.empty())
        return true;
    return !m_undoSteps.empty();
}

bool UndoManager::canRedo() const
{
    if (m_state != State::Idle || m_openGroups.size() > 1)
        return false;
    return !m_redoSteps.empty();
}

bool UndoManager::undo()
{
    return _perform(m_undoSteps, State::Undoing);
}

bool UndoManager::redo()
{
    return _perform(m_redoSteps, State::Redoing);
}

QString UndoManager::undoActionName() const
{
    if (m_eventGroupOpen && m_openGroups.size() == 1 && !m_openGroups.front().actions.empty())
        return m_openGroups.front().actionName;
    return m_undoSteps.empty() ? QString() : m_undoSteps.back().actionName;
}

QString UndoManager::redoActionName() const
{
    return m_redoSteps.empty() ? QString() : m_redoSteps.back().actionName;
}

QString UndoManager::undoMenuItemTitle() const
{
    const QString name = undoActionName();
    return name.isEmpty() ? tr("Undo") : tr("Undo %1").arg(name);
}

QString UndoManager::redoMenuItemTitle() const
{
    const QString name = redoActionName();
    return name.isEmpty() ? tr("Redo") : tr("Redo %1").arg(name);
}

void UndoManager::removeAllActions()
{
    m_undoSteps.clear();
    m_redoSteps.clear();
    for (Group& group : m_openGroups)
        group.actions.clear();
    emit changed();
}

void UndoManager::_openEventGroupIfNeeded()
{
    if (!m_openGroups.empty())
        return;
    m_openGroups.push_back(Group {});
    m_eventGroupOpen = true;
    ++m_eventGroupGeneration;
    _scheduleEventGroupClose();
}

void UndoManager::_scheduleEventGroupClose()
{
    const quint64 generation = m_eventGroupGeneration;
    // One queued close per group is enough, however many inner groups end meanwhile.
    if (m_closeScheduledGeneration == generation)
        return;
    m_closeScheduledGeneration = generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (m_closeScheduledGeneration == generation)
                m_closeScheduledGeneration = 0;
            // A later group has a higher generation, so a call left over from an earlier group
            // cannot close it.
            if (m_eventGroupGeneration == generation)
                closeEventGroup();
        },
        Qt::QueuedConnection);
}

void UndoManager::_closeTopLevelGroup()
{
    Group group = std::move(m_openGroups.front());
    m_openGroups.clear();
    m_eventGroupOpen = false;
    if (!group.actions.empty())
        m_undoSteps.push_back(std::move(group));
    emit changed();
}

bool UndoManager::_perform(std::vector<Group>& from, State state)
{
    if (m_state != State::Idle)
        return false;
    closeEventGroup();
    if (!m_openGroups.empty() || from.empty())
        return false;

    // The step leaves its list before its actions run, so an action that calls removeAllActions()
    // cannot destroy what is being iterated.
    Group step = std::move(from.back());
    from.pop_back();
    m_state = state;
    // With this group open, registerUndo() adds to it instead of starting an event group.
    m_openGroups.push_back(Group {});
    // Later actions may depend on earlier ones, so the last registered runs first.
    for (auto action = step.actions.rbegin(); action != step.actions.rend(); ++action)
        (*action)();

    // An action that left groups open still belongs to this step.
    while (m_openGroups.size() > 1)
        endUndoGrouping();
    Group opposite = std::move(m_openGroups.front());
    m_openGroups.clear();
    m_state = State::Idle;
    opposite.actionName = step.actionName;
    if (!opposite.actions.empty())
        (state == State::Undoing ? m_redoSteps : m_undoSteps).push_back(std::move(opposite));
    emit changed();
    return true;
}

} // namespace tarvel
