/*
 * Keeps a line's orientation beside the rectangle of its base class, and copies, exports and
 * stores both. The preview flag blocks duplication and is not written to the dictionary.
 */
#include "Line.h"

#include "platform/Pasteboard.h"
#include "settings/MeasurementText.h"

namespace tarvel {

namespace {

const QString verticalKey = QStringLiteral("vertical");

} // namespace

Line::Line()
    : CanvasObject(QStringLiteral("Line"))
{
}

QString Line::groupName()
{
    return QStringLiteral("lines");
}

std::shared_ptr<Line> Line::lineVertical(bool vertical)
{
    auto line = std::make_shared<Line>();
    line->m_vertical = vertical;
    return line;
}

std::shared_ptr<CanvasObject> Line::duplicate() const
{
    if (m_preview)
        return nullptr;
    auto copy = lineVertical(m_vertical);
    copy->setRect(rect());
    return copy;
}

bool Line::writeToPasteboard(Pasteboard& pasteboard) const
{
    if (!isValid())
        return false;
    // An invalid line has returned by now and the text is made before the clearing, so a refused
    // copy leaves the pasteboard's old contents in place.
    const QString text = MeasurementString(length());
    pasteboard.clearContents();
    return pasteboard.writeString(text);
}

void Line::writeToDictionary(QVariantMap& dictionary) const
{
    CanvasObject::writeToDictionary(dictionary);
    dictionary.insert(verticalKey, m_vertical);
}

bool Line::readFromDictionary(const QVariantMap& dictionary)
{
    const auto vertical = dictionary.constFind(verticalKey);
    // A missing key is refused before the base reads, so that this failure leaves the line
    // unchanged.
    if (vertical == dictionary.cend())
        return false;
    if (!CanvasObject::readFromDictionary(dictionary))
        return false;
    m_vertical = truthValue(vertical.value());
    return true;
}

} // namespace tarvel
