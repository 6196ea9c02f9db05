#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace tarvel {

// The intervals of a ruler's marks in screenshot pixels; 0 means that kind
// of mark is not drawn at that magnification.
struct RulerTickSpacing final {
    qint64 numberInterval = 0;
    qint64 longTickInterval = 0;
    qint64 shortTickInterval = 0;
    qint64 walkStep = 0;

    friend bool operator==(const RulerTickSpacing&, const RulerTickSpacing&) = default;
};

RulerTickSpacing RulerTickSpacingForMagnification(double magnification);

enum class RulerMarkKind {
    Number,
    LongTick,
    ShortTick,
};

struct RulerMark final {
    RulerMarkKind kind;
    // The screenshot pixel the mark stands for; numbers show its absolute value.
    qint64 pixel;
    // Points along the ruler from its start edge, not rounded.
    double position;

    friend bool operator==(const RulerMark&, const RulerMark&) = default;
};

// The marks of a ruler of the given length in points whose screenshot
// coordinate 0 lies at offset points, at a magnification and a backing scale
// factor (device pixels per point). The walk reaches one number interval
// beyond both ends, so that numbers whose line lies just outside still show
// the part of their text that reaches in. No marks for a magnification or
// scale that is not positive or values that are not finite.
std::vector<RulerMark> RulerMarks(double offset, double magnification, double backingScale, double length);

// The number shown at a pixel: the measurement text of its absolute value,
// so that pixels before coordinate 0 show no minus sign.
QString RulerNumberText(qint64 pixel);

} // namespace tarvel
