#pragma once

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tarvel {

class CanvasObject;
class CanvasObjectView;
class CanvasView;

// The object views of one canvas view, one for each canvas object shown
// there, found by the object's GUID: what the canvas's owner keeps so that
// every object the canvas adds, changes or removes has its view added,
// laid out again or taken away with it.
class CanvasObjectViews final {
public:
    // Makes the view of an object; null for a kind without a view.
    using Factory = std::function<CanvasObjectView*(const std::shared_ptr<CanvasObject>&)>;

    // The views of each kind (ObjectViewFactory) unless told otherwise.
    explicit CanvasObjectViews(Factory factory = {});
    ~CanvasObjectViews();

    // The canvas view the views go into; every view known so far is
    // forgotten.
    void setCanvasView(CanvasView* canvasView);
    CanvasView* canvasView() const { return m_canvasView.data(); }

    // Makes the objects' views and adds them all at once (a canvas read
    // from its stored form).
    void addViewsForObjects(const std::vector<std::shared_ptr<CanvasObject>>& objects);
    // Makes the object's view and adds it; null when it has none.
    CanvasObjectView* addViewForObject(const std::shared_ptr<CanvasObject>& object);
    void updateViewOfObject(const std::shared_ptr<CanvasObject>& object);
    // Takes the object's view out of the canvas view, which releases it
    // once its gesture is over; the removed view, or null.
    CanvasObjectView* removeViewOfObject(const std::shared_ptr<CanvasObject>& object);

    // Null for a null object or one without a view.
    CanvasObjectView* viewOfObject(const CanvasObject* object) const;
    void forEachView(const std::function<void(CanvasObjectView&)>& visit) const;

private:
    CanvasObjectView* _makeView(const std::shared_ptr<CanvasObject>& object);

    Factory m_factory;
    QPointer<CanvasView> m_canvasView;
    QHash<QString, QPointer<CanvasObjectView>> m_GUIDToViewMap;
};

} // namespace tarvel
