#include "platform/NumberParsing.h"

#include "platform/NumberFormatting.h"

#include <charconv>
#include <cmath>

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

} // namespace tarvel
