/*
 * Builds guides, checks them against their canvas and stores them as a dictionary. The factories
 * build on one another and on the default constructor, so an offset that is not given stays at
 * negative infinity. Validity is worked out anew on each call from the canvas the guide is on at
 * that moment.
 */
#include "Guide.h"

#include "model/Canvas.h"
#include "platform/VariantNumbers.h"

#include <limits>

namespace tarvel {

namespace {

const QString verticalKey = QStringLiteral("vertical");
const QString offsetKey = QStringLiteral("offset");

} // namespace

Guide::Guide()
    : CanvasObject(QStringLiteral("Guide"))
    , m_offset(-std::numeric_limits<double>::infinity())
{
}

QString Guide::groupName()
{
    return QStringLiteral("guides");
}

std::shared_ptr<Guide> Guide::guideVertical(bool vertical)
{
    auto guide = std::make_shared<Guide>();
    guide->m_vertical = vertical;
    return guide;
}

std::shared_ptr<Guide> Guide::guideWithOffset(double offset, bool vertical)
{
    auto guide = guideVertical(vertical);
    guide->m_offset = offset;
    return guide;
}

bool Guide::isValid() const
{
    const std::shared_ptr<Canvas> canvas = this->canvas();
    // With no canvas the size is 0 by 0, and no offset satisfies 0 <= offset < 0. On a canvas 800
    // wide a vertical guide is valid at 799.5 but not at 800.
    const QSizeF size = canvas ? canvas->size() : QSizeF(0, 0);
    const double limit = m_vertical ? size.width() : size.height();
    return m_offset >= 0 && m_offset < limit;
}

void Guide::writeToDictionary(QVariantMap& dictionary) const
{
    CanvasObject::writeToDictionary(dictionary);
    dictionary.insert(verticalKey, m_vertical);
    dictionary.insert(offsetKey, m_offset);
}

bool Guide::readFromDictionary(const QVariantMap& dictionary)
{
    // Both own values are checked before the base reads, so that a failed
    // read changes nothing.
    const QVariant vertical = dictionary.value(verticalKey);
    const QVariant offset = dictionary.value(offsetKey);
    if (!VariantNumbers::isNumber(vertical) || !isFiniteNumber(offset))
        return false;
    if (!CanvasObject::readFromDictionary(dictionary))
        return false;
    m_vertical = truthValue(vertical);
    m_offset = offset.toDouble();
    return true;
}

} // namespace tarvel
