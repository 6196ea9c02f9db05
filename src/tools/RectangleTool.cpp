#include "RectangleTool.h"

#include "ToolOwner.h"
#include "canvasview/CanvasObjectView.h"
#include "model/Canvas.h"
#include "model/Rectangle.h"

namespace tarvel {

std::optional<QCursor> RectangleTool::cursor() const
{
    return QCursor(Qt::CrossCursor);
}

const ToolDescription RectangleTool::description { "rectangle", QT_TRANSLATE_NOOP("tarvel::Tool", "Rectangle"), "ToolbarRectangle",
    QT_TRANSLATE_NOOP("tarvel::Tool", "Rectangle (R)"), u'r' };

QString RectangleTool::name() const
{
    return QString::fromLatin1(description.name);
}

char16_t RectangleTool::shortcutKey() const
{
    return description.shortcutKey;
}

bool RectangleTool::canSelectCanvasObject(const CanvasObject* object) const
{
    return dynamic_cast<const Rectangle*>(object) != nullptr;
}

bool RectangleTool::mouseDownWithEvent(QMouseEvent* event)
{
    Canvas* canvas = owner() ? owner()->canvas() : nullptr;
    if (!canvas || !event)
        return false;
    const auto rectangle = Rectangle::rectangle();
    canvas->addCanvasObject(rectangle);
    // The new rectangle's view sizes it while the mouse is dragged and
    // removes it at the end if it came out without area.
    CanvasObjectView* view = owner()->viewForCanvasObject(rectangle.get());
    if (!view) {
        // Nothing could draw it, so it would stay empty.
        canvas->removeCanvasObject(rectangle);
        return false;
    }
    view->trackWithEvent(event, true);
    return false;
}

} // namespace tarvel
