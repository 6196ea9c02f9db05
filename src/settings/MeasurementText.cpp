#include "settings/MeasurementText.h"

#include "platform/NumberFormatting.h"
#include "platform/NumberParsing.h"
#include "settings/Preferences.h"

#include <cmath>
#include <iterator>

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
    return NumberParsing::leadingDouble(text);
}

QString MeasurementString(double value)
{
    return formattedNumber(scaledValue(value));
}

QString MeasurementSizeString(double width, double height)
{
    // Built in place: one allocation for the whole text.
    const QString widthText = MeasurementString(width);
    const QString heightText = MeasurementString(height);
    static constexpr QChar separator[] = { QChar(0x2009), QChar(0x00D7), QChar(0x2009) };
    QString text;
    text.reserve(widthText.size() + qsizetype(std::size(separator)) + heightText.size());
    text.append(widthText).append(separator, qsizetype(std::size(separator))).append(heightText);
    return text;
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
