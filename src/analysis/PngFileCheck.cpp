/*
 * Tells whether bytes hold a whole PNG by walking its chunks from the signature to IEND, checking
 * each length and CRC; pixel data is not decompressed.
 */
#include "PngFileCheck.h"

#include <array>
#include <cstring>

namespace tarvel {
namespace {

// The literal's closing null makes the array nine bytes, hence the separate length.
constexpr char signature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype signatureLength = 8;

constexpr std::array<quint32, 256> makeCrcTable()
{
    std::array<quint32, 256> table {};
    for (quint32 value = 0; value < 256; ++value) {
        quint32 crc = value;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
        table[value] = crc;
    }
    return table;
}

constexpr std::array<quint32, 256> crcTable = makeCrcTable();

quint32 crc32(const uchar* data, qsizetype length)
{
    quint32 crc = 0xffffffffu;
    for (qsizetype index = 0; index < length; ++index)
        crc = crcTable[(crc ^ data[index]) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

quint32 readBigEndian32(const uchar* data)
{
    return (quint32(data[0]) << 24) | (quint32(data[1]) << 16) | (quint32(data[2]) << 8) | quint32(data[3]);
}

} // namespace

bool PngFileCheck::hasSignature(const QByteArray& data)
{
    return data.size() >= signatureLength && std::memcmp(data.constData(), signature, signatureLength) == 0;
}

bool PngFileCheck::isComplete(const QByteArray& data)
{
    if (!hasSignature(data))
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    qsizetype offset = signatureLength;
    bool first = true;
    // A chunk takes at least 12 bytes: four each for length, type and CRC.
    while (size - offset >= 12) {
        const quint32 length = readBigEndian32(bytes + offset);
        // Comparing with the bytes left, rather than adding length to offset, cannot overflow; the
        // loop condition keeps the difference from being negative.
        if (length > 0x7fffffffu || qsizetype(length) > size - offset - 12)
            return false;
        const uchar* type = bytes + offset + 4;
        const quint32 storedCrc = readBigEndian32(type + 4 + length);
        // The CRC covers the type and the data but not the length field.
        if (crc32(type, 4 + qsizetype(length)) != storedCrc)
            return false;
        if (first) {
            // Width and height are the first eight data bytes, so a shorter chunk is refused
            // before they are read.
            if (std::memcmp(type, "IHDR", 4) != 0 || length < 8)
                return false;
            if (readBigEndian32(type + 4) == 0 || readBigEndian32(type + 8) == 0)
                return false;
            first = false;
        }
        if (std::memcmp(type, "IEND", 4) == 0)
            return true;
        offset += 12 + qsizetype(length);
    }
    // The bytes ran out before an IEND chunk, as in a truncated file.
    return false;
}

} // namespace tarvel
