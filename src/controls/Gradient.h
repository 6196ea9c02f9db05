#pragma once

#include <QColor>

namespace tarvel {

// A two-colour gradient, drawn at an angle with FillWithGradient.
struct Gradient final {
    QColor first;
    QColor second;

    friend bool operator==(const Gradient&, const Gradient&) = default;
};

} // namespace tarvel
