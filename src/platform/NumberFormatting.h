#pragma once

#include <QString>

namespace tarvel {

// Numbers as the user's locale writes them, through ICU.
class NumberFormatting final {
public:
    // The decimal style: the locale's grouping and decimal separators, at
    // most three fraction digits, no trailing zeros.
    static QString decimalString(double value);

    // The locale's decimal separator, for example "." or ",".
    static QString decimalSeparator();

    // The ICU locale in use: the override for tests, else the user's locale
    // from LC_ALL, LC_NUMERIC or LANG (the C and POSIX locales count as en_US).
    static QString localeName();

    // Formats in the given ICU locale ("de_DE") from now on; an empty name
    // returns to the user's locale.
    static void setLocaleForTesting(const QString& localeName);
};

} // namespace tarvel
