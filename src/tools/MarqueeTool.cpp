#include "MarqueeTool.h"

#include "ToolOwner.h"
#include "canvasview/CanvasObjectView.h"
#include "model/Canvas.h"
#include "model/Marquee.h"

namespace tarvel {

std::optional<QCursor> MarqueeTool::cursor() const
{
    return QCursor(Qt::CrossCursor);
}

const ToolDescription MarqueeTool::description { "marquee", QT_TRANSLATE_NOOP("tarvel::Tool", "Marquee"), "ToolbarMarquee",
    QT_TRANSLATE_NOOP("tarvel::Tool", "Marquee (M)"), u'm' };

QString MarqueeTool::name() const
{
    return QString::fromLatin1(description.name);
}

char16_t MarqueeTool::shortcutKey() const
{
    return description.shortcutKey;
}

bool MarqueeTool::canSelectCanvasObject(const CanvasObject*) const
{
    return false;
}

bool MarqueeTool::mouseDownWithEvent(QMouseEvent* event)
{
    Canvas* canvas = owner() ? owner()->canvas() : nullptr;
    if (!canvas || !event)
        return false;
    // There is only ever one marquee.
    for (const auto& marquee : canvas->canvasObjectsWithGroupName(Marquee::groupName()))
        canvas->removeCanvasObject(marquee);
    const auto marquee = std::make_shared<Marquee>();
    canvas->addCanvasObject(marquee);
    // The new marquee's view follows the gesture, not the tool.
    CanvasObjectView* view = owner()->viewForCanvasObject(marquee.get());
    if (!view) {
        // Nothing could draw it, so it would stay empty.
        canvas->removeCanvasObject(marquee);
        return false;
    }
    view->trackWithEvent(event, true);
    return false;
}

} // namespace tarvel
