#pragma once

#include "model/CanvasObject.h"

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <utility>
#include <vector>

namespace tarvel {

class CanvasDelegate;
class ImageDistanceMap;
class Screenshot;
class UndoManager;

// The measurement document of one screenshot: its objects in named groups
// (one per kind), the selection, the hidden groups, undo, the stored
// dictionary form and the screenshot's distance planes. Main thread only.
//
// Canvases live in std::shared_ptr (objects link back to them weakly), so
// they are made with create(). The delegate is held weakly (see
// CanvasDelegate) and is told of every addition, removal, change, selection
// change and hiding.
class Canvas final : public std::enable_shared_from_this<Canvas> {
public:
    using ObjectList = std::vector<std::shared_ptr<CanvasObject>>;

    static std::shared_ptr<Canvas> create(CanvasDelegate* delegate = nullptr);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Once only: takes the screenshot and its size, adds the objects of the
    // stored canvas dictionary (unreadable entries are skipped), forgets
    // the undo steps of loading and starts building the distance map.
    // A null screenshot leaves the canvas empty.
    void setupWithScreenshot(std::shared_ptr<const Screenshot> screenshot, const QVariantMap& dictionary);
    // Group name -> list of the dictionaries of the group's persistent
    // objects; groups without any are left out.
    QVariantMap dictionaryRepresentation() const;

    // Both ignore null. Removing an object that is not on this canvas only
    // unselects it.
    void addCanvasObject(const std::shared_ptr<CanvasObject>& object);
    void removeCanvasObject(const std::shared_ptr<CanvasObject>& object);

    void selectObject(const std::shared_ptr<CanvasObject>& object);
    void unselectObject(const std::shared_ptr<CanvasObject>& object);
    void unselectAllObjects();
    // In the order of selection.
    ObjectList selectedObjects() const { return m_selectedObjects; }
    bool isObjectSelected(const std::shared_ptr<CanvasObject>& object) const;

    // The group's objects in insertion order; empty when the group has
    // never held an object (hasGroupName tells the two apart).
    ObjectList canvasObjectsWithGroupName(const QString& groupName) const;
    bool hasGroupName(const QString& groupName) const;
    // Every object once, groups in the order they were first used.
    ObjectList allCanvasObjects() const;
    std::shared_ptr<CanvasObject> canvasObjectWithGUID(const QString& GUID) const;

    void setGroupNameHidden(const QString& groupName, bool hidden);
    bool isGroupNameHidden(const QString& groupName) const;
    QStringList hiddenGroupNames() const { return m_hiddenGroupNames; }

    // Called by the objects' change bracketing.
    void canvasObjectWillUpdate(CanvasObject& object);
    void canvasObjectDidUpdate(CanvasObject& object);

    // The screenshot's pixel size (0 before setup) and its distance planes
    // (width × height bytes, row-major from the top row; null until built).
    quint64 distancePlaneWidth() const;
    quint64 distancePlaneHeight() const;
    const quint8* horizontalDistancePlane() const;
    const quint8* verticalDistancePlane() const;
    void dumpDistanceMaps() const;

    // The window hands this to its undo and redo commands.
    UndoManager* undoManager() const { return m_undoManager.get(); }
    // Null when there is none or it is gone.
    CanvasDelegate* delegate() const;
    std::shared_ptr<const Screenshot> screenshot() const { return m_screenshot; }
    QSizeF size() const { return m_size; }

private:
    explicit Canvas(CanvasDelegate* delegate);

    void _restoreState(const QVariantMap& state, const std::shared_ptr<CanvasObject>& object);
    void _registerRestore(const std::shared_ptr<CanvasObject>& object);
    ObjectList* _group(const QString& groupName);
    const ObjectList* _group(const QString& groupName) const;
    ObjectList& _groupCreatingIfNeeded(const QString& groupName);
    template <typename Call>
    void _tellDelegate(Call call);

    CanvasDelegate* m_delegate = nullptr;
    std::weak_ptr<int> m_delegateLifetime;
    std::vector<std::pair<QString, ObjectList>> m_groups;
    QStringList m_hiddenGroupNames;
    ObjectList m_selectedObjects;
    std::unique_ptr<UndoManager> m_undoManager;
    std::shared_ptr<const Screenshot> m_screenshot;
    QSizeF m_size { 0, 0 };
    std::shared_ptr<ImageDistanceMap> m_distanceMap;
    // Objects whose change opened an undo group that is still open.
    std::vector<const CanvasObject*> m_objectsWithOpenUndoGroup;
};

} // namespace tarvel
