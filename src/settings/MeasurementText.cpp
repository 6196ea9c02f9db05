#include "settings/MeasurementText.h"

#include "platform/NumberFormatting.h"
#include "settings/Preferences.h"

#include <charconv>
#include <cmath>

namespace tarvel {

namespace {

// A length in the scale the user chose. The cuts to tenths divide (or
// multiply) first and multiply by ten afterwards; the order shows in the
// last digit and is kept as it is.
double scaledValue(double value)
{
    const Preferences* preferences = Preferences::sharedInstance();
    switch (preferences->scaleMode()) {
    case 3:
        return std::floor(value / 3 * 10) / 10;
    case 2:
        return value * 0.5;
    case 0: {
        const double multiplier = ScaleMultiplierValue(preferences->customScaleMultiplier());
        if (multiplier == 0)
            return value;
        return std::floor(multiplier * value * 10) / 10;
    }
    default:
        return value;
    }
}

QString formattedNumber(double value)
{
    return NumberFormatting::decimalString(value);
}

} // namespace

double ScaleMultiplierValue(const QString& text)
{
    // The decimal separator of the user's locale counts as well as ".", so
    // that "2,54" typed in a German locale means 2.54 and not 2.
    QString normalized = text.trimmed();
    const QString separator = NumberFormatting::decimalSeparator();
    if (separator.size() == 1 && separator != u".")
        normalized.replace(separator[0], u'.');

    const QByteArray bytes = normalized.toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::fixed | std::chars_format::scientific);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

QString MeasurementString(double value)
{
    return formattedNumber(scaledValue(value));
}

QString MeasurementSizeString(double width, double height)
{
    return MeasurementString(width) + QChar(0x2009) + QChar(0x00D7) + QChar(0x2009) + MeasurementString(height);
}

QString MeasurementCopyString(double width, double height)
{
    const QString widthText = MeasurementString(width);
    const QString heightText = MeasurementString(height);
    switch (Preferences::sharedInstance()->measurementCopyType()) {
    case 1:
        return widthText + QStringLiteral(", ") + heightText;
    case 2:
        return widthText + QStringLiteral(" x ") + heightText;
    default:
        return widthText + u' ' + heightText;
    }
}

} // namespace tarvel
