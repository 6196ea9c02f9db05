#pragma once

#include <QString>

namespace tarvel {

// Numbers read leniently from text: the number at the start counts and
// whatever follows it is ignored, so "1.5x" is 1.5 and "abc" is 0.
class NumberParsing final {
public:
    // The leading number of text the user typed: after white space, an
    // optional sign, digits with an optional fraction, and an optional
    // exponent. Both "." and the decimal separator of the user's locale
    // count as the decimal point, so that "2,54" typed in a German locale is
    // 2.54 and not 2; group separators end the number. No number, or one
    // that is not finite ("inf", "nan", "1e999"), gives 0.
    static double leadingDouble(const QString& text);

    // The same with "." as the only decimal point, for text a program wrote,
    // which does not change with the locale.
    static double leadingDoubleIgnoringLocale(const QString& text);

    // The leading integer: after white space, an optional sign, then
    // digits. Out-of-range values saturate, and no digits give 0.
    static qint64 leadingInteger(const QString& text);
};

} // namespace tarvel
