#pragma once

#include <QVariant>

namespace tarvel {

// The kinds of number a stored value may hold. Stored data is read
// leniently, so every integer and floating kind counts as a number, and so
// does a boolean (as 0 or 1).
class VariantNumbers final {
public:
    static bool isIntegerType(int typeId);
    static bool isUnsignedType(int typeId);
    static bool isFloatingType(int typeId);
    // Any of those, or a boolean.
    static bool isNumberType(int typeId);
    static bool isNumber(const QVariant& value) { return isNumberType(value.typeId()); }
};

} // namespace tarvel
