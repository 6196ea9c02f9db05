/*
 * Gives the base rectangle a validity rule, duplication and a text for the pasteboard. It has no
 * fields of its own, so the base's dictionary methods store it completely.
 */
#include "Rectangle.h"

#include "platform/Pasteboard.h"
#include "settings/MeasurementText.h"

namespace tarvel {

Rectangle::Rectangle()
    : CanvasObject(QStringLiteral("Rectangle"))
{
}

QString Rectangle::groupName()
{
    return QStringLiteral("rectangles");
}

std::shared_ptr<Rectangle> Rectangle::rectangle()
{
    return std::make_shared<Rectangle>();
}

bool Rectangle::isValid() const
{
    // One side is enough: 12 by 0 is valid, 0 by 0 is not.
    return rect().width() > 0 || rect().height() > 0;
}

std::shared_ptr<CanvasObject> Rectangle::duplicate() const
{
    auto copy = rectangle();
    copy->setRect(rect());
    return copy;
}

bool Rectangle::writeToPasteboard(Pasteboard& pasteboard) const
{
    const QString text = MeasurementCopyString(rect().width(), rect().height());
    pasteboard.clearContents();
    return pasteboard.writeString(text);
}

} // namespace tarvel
