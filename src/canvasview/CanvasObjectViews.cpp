/*
 * Maps each object's GUID to the view the factory made for it and passes additions, updates and
 * removals on to the canvas view. The map holds weak pointers; the canvas view becomes the parent
 * of the views added to it. Adding and updating do nothing until setCanvasView has supplied a
 * canvas view.
 */
#include "canvasview/CanvasObjectViews.h"

#include "canvasview/CanvasObjectView.h"
#include "canvasview/CanvasView.h"
#include "canvasview/ObjectViewFactory.h"
#include "model/CanvasObject.h"

namespace tarvel {

// An empty factory is replaced here, so _makeView can call m_factory unchecked.
CanvasObjectViews::CanvasObjectViews(Factory factory)
    : m_factory(factory ? std::move(factory) : Factory(&ObjectViewFactory::viewForCanvasObject))
{
}

CanvasObjectViews::~CanvasObjectViews() = default;

void CanvasObjectViews::setCanvasView(CanvasView* canvasView)
{
    m_GUIDToViewMap.clear();
    m_canvasView = canvasView;
}

CanvasObjectView* CanvasObjectViews::_makeView(const std::shared_ptr<CanvasObject>& object)
{
    CanvasObjectView* view = object ? m_factory(object) : nullptr;
    if (!view)
        return nullptr;
    view->setFrame(QRectF());
    // Replaces any earlier entry for the same GUID.
    m_GUIDToViewMap.insert(object->GUID(), view);
    return view;
}

void CanvasObjectViews::addViewsForObjects(const std::vector<std::shared_ptr<CanvasObject>>& objects)
{
    if (!m_canvasView)
        return;
    std::vector<CanvasObjectView*> views;
    views.reserve(objects.size());
    m_GUIDToViewMap.reserve(m_GUIDToViewMap.size() + qsizetype(objects.size()));
    for (const auto& object : objects) {
        if (CanvasObjectView* view = _makeView(object))
            views.push_back(view);
    }
    m_canvasView->addCanvasObjectViews(views);
}

CanvasObjectView* CanvasObjectViews::addViewForObject(const std::shared_ptr<CanvasObject>& object)
{
    if (!m_canvasView)
        return nullptr;
    CanvasObjectView* view = _makeView(object);
    if (view)
        m_canvasView->addCanvasObjectView(view);
    return view;
}

void CanvasObjectViews::updateViewOfObject(const std::shared_ptr<CanvasObject>& object)
{
    if (!m_canvasView)
        return;
    if (CanvasObjectView* view = viewOfObject(object.get()))
        m_canvasView->updateCanvasObjectView(view);
}

CanvasObjectView* CanvasObjectViews::removeViewOfObject(const std::shared_ptr<CanvasObject>& object)
{
    CanvasObjectView* view = viewOfObject(object.get());
    if (view && m_canvasView)
        m_canvasView->removeCanvasObjectView(view);
    // The map entry stays, so viewOfObject finds the view until its deferred deletion turns the
    // weak pointer null.
    return view;
}

CanvasObjectView* CanvasObjectViews::viewOfObject(const CanvasObject* object) const
{
    if (!object)
        return nullptr;
    // An unknown GUID yields a null pointer.
    return m_GUIDToViewMap.value(object->GUID()).data();
}

void CanvasObjectViews::forEachView(const std::function<void(CanvasObjectView&)>& visit) const
{
    // The hash gives no stacking order. The visitor must not add views, since inserting can
    // invalidate the iteration.
    for (const auto& view : m_GUIDToViewMap) {
        if (view)
            visit(*view);
    }
}

} // namespace tarvel
