#pragma once

#include <QFont>

namespace tarvel {

// The desktop's font for user text at the given size in points, where a
// point is one device-independent pixel as everywhere else in the views.
QFont UserFontOfSize(double points);

} // namespace tarvel
