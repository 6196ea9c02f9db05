/*
 * Sorts Qt type ids into signed, unsigned and floating kinds, which do not overlap; isNumberType
 * joins the three and adds Bool.
 */
#include "platform/VariantNumbers.h"

namespace tarvel {

bool VariantNumbers::isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return true;
    default:
        return false;
    }
}

bool VariantNumbers::isUnsignedType(int typeId)
{
    switch (typeId) {
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool VariantNumbers::isFloatingType(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

bool VariantNumbers::isNumberType(int typeId)
{
    // Since Bool counts here, callers that treat booleans differently must test for them first, as
    // UserDefaults::stringForKey does.
    return isIntegerType(typeId) || isUnsignedType(typeId) || isFloatingType(typeId) || typeId == QMetaType::Bool;
}

} // namespace tarvel
