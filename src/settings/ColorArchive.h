#pragma once

#include <QByteArray>
#include <QColor>

namespace tarvel {

// The stored form of a colour: a version byte, a colour-model byte and the
// red, green, blue and alpha components as 16-bit big-endian numbers.
class ColorArchive final {
public:
    // Empty for an invalid colour.
    static QByteArray archivedDataWithColor(const QColor& color);
    // An invalid colour for data that is not an archived colour.
    static QColor colorWithArchivedData(const QByteArray& data);
};

} // namespace tarvel
