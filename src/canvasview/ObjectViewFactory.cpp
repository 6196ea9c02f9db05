/*
 * Picks a view class by testing the object's runtime type, then gives the new view its object
 * before returning it.
 */
#include "canvasview/ObjectViewFactory.h"

#include "canvasview/GuideObjectView.h"
#include "canvasview/LineObjectView.h"
#include "canvasview/MarqueeObjectView.h"
#include "canvasview/RectangleObjectView.h"

#include "model/Guide.h"
#include "model/Line.h"
#include "model/Marquee.h"
#include "model/Rectangle.h"

namespace tarvel {

CanvasObjectView* ObjectViewFactory::viewForCanvasObject(const std::shared_ptr<CanvasObject>& object)
{
    // The first cast that succeeds wins, so a type derived from another one tested here would have
    // to come before it. A null object fails every cast and yields null.
    if (auto guide = std::dynamic_pointer_cast<Guide>(object)) {
        // Made without a parent and returned as a raw pointer, so the caller must take ownership.
        auto* view = new GuideObjectView;
        view->setGuide(guide);
        return view;
    }
    if (auto line = std::dynamic_pointer_cast<Line>(object)) {
        auto* view = new LineObjectView;
        view->setLine(line);
        return view;
    }
    if (auto rectangle = std::dynamic_pointer_cast<Rectangle>(object)) {
        auto* view = new RectangleObjectView;
        view->setRectangle(rectangle);
        return view;
    }
    if (auto marquee = std::dynamic_pointer_cast<Marquee>(object)) {
        auto* view = new MarqueeObjectView;
        view->setMarquee(marquee);
        return view;
    }
    return nullptr;
}

} // namespace tarvel
