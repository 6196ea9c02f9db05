/*
 * Packs a colour into ten bytes and unpacks it again, with the same fixed layout for both
 * directions.
 */
#include "settings/ColorArchive.h"

#include <QRgba64>

namespace tarvel {

namespace {

constexpr char FormatVersion = 1;
constexpr char RgbModel = 'R';
constexpr qsizetype ArchiveSize = 2 + 4 * 2;

void appendComponent(QByteArray& data, quint16 component)
{
    data.append(char(component >> 8));
    data.append(char(component & 0xFF));
}

quint16 componentAt(const QByteArray& data, qsizetype offset)
{
    // The quint8 casts keep bytes from 0x80 up from turning negative where char is signed.
    return quint16((quint8(data[offset]) << 8) | quint8(data[offset + 1]));
}

} // namespace

QByteArray ColorArchive::archivedDataWithColor(const QColor& color)
{
    if (!color.isValid())
        return {};
    // Colours held in another model, such as HSV, are converted first, so the model byte stays
    // true.
    const QRgba64 rgba = color.toRgb().rgba64();
    QByteArray data;
    data.reserve(ArchiveSize);
    data.append(FormatVersion);
    data.append(RgbModel);
    appendComponent(data, rgba.red());
    appendComponent(data, rgba.green());
    appendComponent(data, rgba.blue());
    appendComponent(data, rgba.alpha());
    return data;
}

QColor ColorArchive::colorWithArchivedData(const QByteArray& data)
{
    // The size test comes first, as the indexing below needs all ten bytes.
    if (data.size() != ArchiveSize || data[0] != FormatVersion || data[1] != RgbModel)
        return {};
    return QColor::fromRgba64(componentAt(data, 2), componentAt(data, 4), componentAt(data, 6), componentAt(data, 8));
}

} // namespace tarvel
