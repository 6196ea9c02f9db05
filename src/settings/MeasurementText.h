#pragma once

#include <QString>

namespace tarvel {

// The text of every length the user sees or copies. Each call applies the
// scale setting of Preferences::sharedInstance() as it is at that moment.

// One length in screenshot pixels, scaled and formatted in the user's locale.
QString MeasurementString(double value);

// "width × height" with thin spaces around the multiplication sign.
QString MeasurementSizeString(double width, double height);

// Width and height in the copy format the user chose ("w, h", "w x h" or "w h").
QString MeasurementCopyString(double width, double height);

// The numeric value of a custom scale multiplier text, read leniently as
// NumberParsing::leadingDouble reads it (the locale's decimal separator
// counts; no number gives 0). Everything that asks whether the multiplier
// applies reads it through this.
double ScaleMultiplierValue(const QString& text);

} // namespace tarvel
