/*
 * Reads the number at the start of a text and ignores what follows it; without one the result is
 * 0. The locale-aware path swaps the decimal separator for a point, then shares its parser with
 * the locale-free one. Integers are read digit by digit and clamp at the ends of qint64.
 */
#include "platform/NumberParsing.h"

#include "platform/NumberFormatting.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tarvel {

namespace {

// The leading number of text whose decimal point is already ".".
double leadingDoubleWithPoint(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    bool negative = false;
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    // from_chars takes a minus sign of its own; one sign is all a number has.
    if (begin == end || *begin == '+' || *begin == '-')
        return 0;
    double value = 0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    // "inf" and "nan" parse but are not finite, and "1e999" is out of range; all give 0. The test
    // for zero keeps "-0" from returning negative zero.
    if (result.ec != std::errc() || !std::isfinite(value) || value == 0)
        return 0;
    return negative ? -value : value;
}

} // namespace

double NumberParsing::leadingDouble(const QString& text)
{
    const QString separator = NumberFormatting::decimalSeparator();
    if (separator.size() != 1 || separator == u".")
        return leadingDoubleWithPoint(text);
    QString normalized = text;
    normalized.replace(separator[0], u'.');
    return leadingDoubleWithPoint(normalized);
}

double NumberParsing::leadingDoubleIgnoringLocale(const QString& text)
{
    return leadingDoubleWithPoint(text);
}

qint64 NumberParsing::leadingInteger(const QString& text)
{
    qsizetype index = 0;
    while (index < text.size() && text[index].isSpace())
        ++index;
    bool negative = false;
    if (index < text.size() && (text[index] == u'+' || text[index] == u'-')) {
        negative = text[index] == u'-';
        ++index;
    }
    // Accumulated as a negative number, whose range is one larger.
    constexpr qint64 minimum = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; index < text.size() && text[index] >= u'0' && text[index] <= u'9'; ++index) {
        const int digit = text[index].unicode() - u'0';
        // Checked before multiplying, since signed overflow is undefined. The division truncates
        // toward zero: after -922337203685477580 an 8 still fits, while a 9 clamps.
        if (value < (minimum + digit) / 10)
            return negative ? minimum : std::numeric_limits<qint64>::max();
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The minimum has no positive counterpart, so negating it would overflow.
    return value == minimum ? std::numeric_limits<qint64>::max() : -value;
}

} // namespace tarvel
