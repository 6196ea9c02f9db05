/*
 * Keeps a screenshot's canvas objects in groups and in step with an undo manager and a weakly held
 * delegate. Adding and removing each register the other as their undo step; changes inside an
 * object arrive through canvasObjectWillUpdate and canvasObjectDidUpdate, which put a snapshot of
 * the object's dictionary into one undo group. Undo closures hold objects strongly but the canvas
 * weakly, because the canvas owns the undo manager that is given them. The lists are changed
 * before the delegate is told, so a delegate can query the new state from inside its callback.
 */
#include "Canvas.h"

#include "analysis/ImageDistanceMap.h"
#include "analysis/Screenshot.h"
#include "model/CanvasDelegate.h"
#include "platform/UndoManager.h"

#include <QCoreApplication>

#include <algorithm>
#include <unordered_set>

namespace tarvel {

std::shared_ptr<Canvas> Canvas::create(CanvasDelegate* delegate)
{
    // The constructor is private, so std::make_shared cannot reach it. A shared owner is required:
    // addCanvasObject calls shared_from_this(), and the undo closures use weak_from_this().
    return std::shared_ptr<Canvas>(new Canvas(delegate));
}

Canvas::Canvas(CanvasDelegate* delegate)
    : m_delegate(delegate)
    , m_undoManager(std::make_unique<UndoManager>())
{
    if (delegate)
        m_delegateLifetime = delegate->m_lifetime;
}

Canvas::~Canvas() = default;

CanvasDelegate* Canvas::delegate() const
{
    // Without a delegate the lifetime was never set, and a default weak_ptr counts as expired, so
    // one test covers both "none" and "gone".
    return m_delegateLifetime.expired() ? nullptr : m_delegate;
}

template <typename Call>
void Canvas::_tellDelegate(Call call)
{
    // The delegate is looked up anew for each call, so one destroyed during a callback is not
    // called again by the loops that tell of several objects.
    if (CanvasDelegate* delegate = this->delegate())
        call(*delegate);
}

void Canvas::setupWithScreenshot(std::shared_ptr<const Screenshot> screenshot, const QVariantMap& dictionary)
{
    if (m_screenshot || !screenshot)
        return;
    m_screenshot = std::move(screenshot);
    m_size = m_screenshot->size();

    // Entries are read into objects before any is added. An entry of the wrong type, or one its
    // kind cannot read, costs only itself.
    ObjectList collected;
    for (auto group = dictionary.cbegin(); group != dictionary.cend(); ++group) {
        if (group.value().typeId() != QMetaType::QVariantList)
            continue;
        const QVariantList entries = group.value().toList();
        for (const QVariant& entry : entries) {
            if (entry.typeId() != QMetaType::QVariantMap)
                continue;
            if (auto object = CanvasObject::canvasObjectWithGroupName(group.key(), entry.toMap()))
                collected.push_back(std::move(object));
        }
    }
    // QVariantMap iterates by key, so groups are added in key order, whatever order they had when
    // saved. The delegate hears of each object as in any other addition.
    for (const auto& object : collected)
        addCanvasObject(object);
    // Each addition above registered an undo step; left in place, the first undo would take a
    // loaded object off the canvas.
    m_undoManager->removeAllActions();

    m_distanceMap = ImageDistanceMap::create(m_screenshot->image());
    m_distanceMap->buildMaps();
}

// Hidden groups are written like the others, but the fact that they are hidden is not stored.
QVariantMap Canvas::dictionaryRepresentation() const
{
    QVariantMap dictionary;
    for (const auto& [groupName, objects] : m_groups) {
        QVariantList entries;
        for (const auto& object : objects) {
            if (object->isPersistent())
                entries.append(object->dictionaryRepresentation());
        }
        if (!entries.isEmpty())
            dictionary.insert(groupName, entries);
    }
    return dictionary;
}

void Canvas::addCanvasObject(const std::shared_ptr<CanvasObject>& object)
{
    if (!object)
        return;
    // The caller may pass a reference into a list that changes below or in a callback; an owning
    // copy keeps the object alive to the end.
    const std::shared_ptr<CanvasObject> added = object;
    if (added->participatesInUndo()) {
        m_undoManager->registerUndo([canvas = weak_from_this(), added] {
            if (auto self = canvas.lock())
                self->removeCanvasObject(added);
        });
        m_undoManager->setActionName(QCoreApplication::translate("Canvas", "Add Object"));
    }
    // The link is set before the delegate is told, so canvas() already answers this canvas inside
    // canvasDidAddObject.
    added->setCanvas(shared_from_this());
    const QString groupName = added->kindGroupName();
    _groupCreatingIfNeeded(groupName).push_back(added);
    if (!isGroupNameHidden(groupName))
        _tellDelegate([&](CanvasDelegate& delegate) { delegate.canvasDidAddObject(*this, added); });
}

void Canvas::removeCanvasObject(const std::shared_ptr<CanvasObject>& object)
{
    if (!object)
        return;
    const std::shared_ptr<CanvasObject> removed = object;
    // Unselecting comes first, so the delegate hears that an object is unselected before it hears
    // of its removal. Undoing the removal adds the object back but does not select it again.
    unselectObject(removed);

    // Removing an object that is not here must not record an undo step
    // that would add it, nor take it from the canvas it is really on.
    const QString groupName = removed->kindGroupName();
    // Looked up only after unselectObject, whose delegate call could add a new group and so
    // reallocate m_groups, leaving an earlier pointer dangling.
    ObjectList* group = _group(groupName);
    if (!group || std::find(group->begin(), group->end(), removed) == group->end())
        return;

    if (removed->participatesInUndo()) {
        m_undoManager->registerUndo([canvas = weak_from_this(), removed] {
            if (auto self = canvas.lock())
                self->addCanvasObject(removed);
        });
        m_undoManager->setActionName(QCoreApplication::translate("Canvas", "Remove Object"));
    }
    // An object since added to another canvas links there; that link must survive its removal
    // here.
    if (removed->canvas().get() == this)
        removed->setCanvas(nullptr);
    std::erase(*group, removed);
    if (!isGroupNameHidden(groupName))
        _tellDelegate([&](CanvasDelegate& delegate) { delegate.canvasDidRemoveObject(*this, removed); });
}

void Canvas::selectObject(const std::shared_ptr<CanvasObject>& object)
{
    if (!object || isObjectSelected(object))
        return;
    const std::shared_ptr<CanvasObject> selected = object;
    m_selectedObjects.push_back(selected);
    _tellDelegate([&](CanvasDelegate& delegate) { delegate.canvasDidSelectObject(*this, selected); });
}

void Canvas::unselectObject(const std::shared_ptr<CanvasObject>& object)
{
    if (!object || !isObjectSelected(object))
        return;
    // The argument may refer to an element of m_selectedObjects itself, which the erase would
    // overwrite or destroy before the delegate is told.
    const std::shared_ptr<CanvasObject> unselected = object;
    std::erase(m_selectedObjects, unselected);
    _tellDelegate([&](CanvasDelegate& delegate) { delegate.canvasDidUnselectObject(*this, unselected); });
}

void Canvas::unselectAllObjects()
{
    // Iterates over a copy, because unselectObject erases from m_selectedObjects.
    const ObjectList selection = m_selectedObjects;
    for (const auto& object : selection)
        unselectObject(object);
}

bool Canvas::isObjectSelected(const std::shared_ptr<CanvasObject>& object) const
{
    return std::find(m_selectedObjects.begin(), m_selectedObjects.end(), object) != m_selectedObjects.end();
}

Canvas::ObjectList Canvas::canvasObjectsWithGroupName(const QString& groupName) const
{
    const ObjectList* group = _group(groupName);
    return group ? *group : ObjectList {};
}

bool Canvas::hasGroupName(const QString& groupName) const
{
    return _group(groupName) != nullptr;
}

Canvas::ObjectList Canvas::allCanvasObjects() const
{
    // A stored canvas may hold a great many objects: the ones already
    // taken are looked up in a set, not in the list.
    ObjectList all;
    std::unordered_set<const CanvasObject*> taken;
    for (const auto& entry : m_groups) {
        for (const auto& object : entry.second) {
            // insert() answers false in second for a pointer already taken, so an object listed
            // twice is returned once, at its first position.
            if (taken.insert(object.get()).second)
                all.push_back(object);
        }
    }
    return all;
}

std::shared_ptr<CanvasObject> Canvas::canvasObjectWithGUID(const QString& GUID) const
{
    for (const auto& entry : m_groups) {
        for (const auto& object : entry.second) {
            // GUID() makes an identifier on first request, so a search also gives one to each
            // object it passes that had none.
            if (object->GUID() == GUID)
                return object;
        }
    }
    return nullptr;
}

// Hiding only affects what the delegate is told: the objects stay in their group, keep their
// canvas link and are still found and saved.
void Canvas::setGroupNameHidden(const QString& groupName, bool hidden)
{
    if (groupName.isNull() || isGroupNameHidden(groupName) == hidden)
        return;
    // The name list changes before the calls below, so isGroupNameHidden() gives the new state
    // inside them.
    if (hidden)
        m_hiddenGroupNames.append(groupName);
    else
        m_hiddenGroupNames.removeAll(groupName);

    const ObjectList objects = canvasObjectsWithGroupName(groupName);
    for (const auto& object : objects) {
        _tellDelegate([&](CanvasDelegate& delegate) {
            if (hidden)
                delegate.canvasDidRemoveObject(*this, object);
            else
                delegate.canvasDidAddObject(*this, object);
        });
    }
    _tellDelegate([&](CanvasDelegate& delegate) { delegate.canvasDidChangeHiddenGroupNames(*this); });
}

bool Canvas::isGroupNameHidden(const QString& groupName) const
{
    return m_hiddenGroupNames.contains(groupName);
}

void Canvas::canvasObjectWillUpdate(CanvasObject& object)
{
    if (!object.participatesInUndo())
        return;
    // Null when no shared_ptr owns the object, as during its construction. Undo needs an owner to
    // keep the object alive, so such a change is not recorded.
    const std::shared_ptr<CanvasObject> shared = object.weak_from_this().lock();
    if (!shared)
        return;
    m_undoManager->beginUndoGrouping();
    m_objectsWithOpenUndoGroup.push_back(&object);
    // Runs before the object changes, so the snapshot holds the old state. Steps registered before
    // the bracket closes fall into the same group.
    _registerRestore(shared);
}

void Canvas::canvasObjectDidUpdate(CanvasObject& object)
{
    const std::shared_ptr<CanvasObject> shared = object.weak_from_this().lock();
    // An object that left this canvas inside its bracket is not reported, but its undo group must
    // still be closed below.
    if (shared && shared->canvas().get() == this)
        _tellDelegate([&](CanvasDelegate& delegate) { delegate.canvasDidUpdateObject(*this, shared); });

    // The group is closed by whether it was opened, not by the object's flag
    // now, so that a flag changed inside the bracket cannot unbalance it.
    const auto opened = std::find(m_objectsWithOpenUndoGroup.begin(), m_objectsWithOpenUndoGroup.end(), &object);
    if (opened == m_objectsWithOpenUndoGroup.end())
        return;
    m_objectsWithOpenUndoGroup.erase(opened);
    m_undoManager->endUndoGrouping();
}

void Canvas::_registerRestore(const std::shared_ptr<CanvasObject>& object)
{
    // The state is captured by value at registration. The strong object reference lets undo
    // restore an object that nothing else holds any more.
    m_undoManager->registerUndo([canvas = weak_from_this(), object, state = object->dictionaryRepresentation()] {
        if (auto self = canvas.lock())
            self->_restoreState(state, object);
    });
}

void Canvas::_restoreState(const QVariantMap& state, const std::shared_ptr<CanvasObject>& object)
{
    // The current state is registered before it is overwritten, which gives the opposite step. If
    // x went from 10 to 20, undo first records 20, then reads 10; the step it recorded brings 20
    // back.
    _registerRestore(object);
    object->readFromDictionary(state);
    // readFromDictionary does not bracket its change, so canvasObjectDidUpdate is not called and
    // the delegate has to be told here.
    _tellDelegate([&](CanvasDelegate& delegate) { delegate.canvasDidUpdateObject(*this, object); });
}

quint64 Canvas::distancePlaneWidth() const
{
    return m_distanceMap ? m_distanceMap->width() : 0;
}

quint64 Canvas::distancePlaneHeight() const
{
    return m_distanceMap ? m_distanceMap->height() : 0;
}

const quint8* Canvas::horizontalDistancePlane() const
{
    return m_distanceMap ? m_distanceMap->horizontalPlane() : nullptr;
}

const quint8* Canvas::verticalDistancePlane() const
{
    return m_distanceMap ? m_distanceMap->verticalPlane() : nullptr;
}

void Canvas::dumpDistanceMaps() const
{
    if (m_distanceMap)
        m_distanceMap->dump();
}

// The pointer goes into m_groups and is valid only until another group is added.
Canvas::ObjectList* Canvas::_group(const QString& groupName)
{
    for (auto& entry : m_groups) {
        if (entry.first == groupName)
            return &entry.second;
    }
    return nullptr;
}

const Canvas::ObjectList* Canvas::_group(const QString& groupName) const
{
    // Casting const away is sound because the other overload only searches.
    return const_cast<Canvas*>(this)->_group(groupName);
}

Canvas::ObjectList& Canvas::_groupCreatingIfNeeded(const QString& groupName)
{
    if (ObjectList* group = _group(groupName))
        return *group;
    // Groups are appended and never erased, even when emptied. This keeps the order of first use
    // and lets hasGroupName stay true after the last object is removed.
    m_groups.emplace_back(groupName, ObjectList {});
    return m_groups.back().second;
}

} // namespace tarvel
