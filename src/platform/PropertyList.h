#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace tarvel {

// Property lists in the form other desktop tools and scripts read:
// dictionaries (QVariantMap, QVariantHash), arrays (QVariantList,
// QStringList), strings, reals (double, float), integers, booleans, dates
// (QDateTime) and data (QByteArray).
//
// Files are written as XML. XML property lists hold dates to the whole
// second, so a written date reads back without its fraction; binary files
// keep it, to the millisecond.
class PropertyList final {
public:
    PropertyList() = delete;

    // The XML text of value; null when value holds (at any depth) something
    // a property list cannot hold: an invalid QVariant, another type, a
    // date that is invalid or outside the years 1000 to 9999, or nesting
    // deeper than 256 levels.
    static QByteArray xmlData(const QVariant& value);

    // The value of an XML or binary property list; an invalid QVariant when
    // the bytes are not one or nest deeper than 256 levels. Dates are UTC,
    // integers qint64; entries of kinds that have no QVariant form are left
    // out.
    static QVariant fromData(const QByteArray& data);

    // Writes value as XML through a temporary file that replaces the file at
    // path only once it is complete, so a failed write leaves the previous
    // file as it was. False when value cannot be written or the file fails.
    static bool write(const QVariant& value, const QString& path);

    // The value of the XML or binary property list in the file at path; an
    // invalid QVariant when the file is missing, unreadable or not one.
    static QVariant read(const QString& path);
};

} // namespace tarvel
