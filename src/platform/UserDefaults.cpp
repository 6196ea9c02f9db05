/*
 * Stores typed settings in an INI file through QSettings. The setters pass through setObject,
 * which encodes the value with its kind. The typed getters pass through objectForKey, which
 * decodes the stored entry or answers the registered fallback, and then convert according to the
 * kind they find. Values in the binary form are walked by StoredDataShape before QDataStream reads
 * them, so the writer, the walker and the reader must agree on one stream layout.
 */
#include "platform/UserDefaults.h"

#include "platform/NumberParsing.h"
#include "platform/VariantNumbers.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace tarvel {

// QSettings keeps only strings and data apart in an INI file: numbers and
// booleans come back as text and lists as string lists. Values are therefore
// written in a tagged text form that keeps their kind:
//   a string as itself, with a leading "@" doubled so that it can never look
//   like a tag; data as data (QSettings writes it as @ByteArray);
//   "@Bool(true)", "@Integer(-12)", "@Double(0.25)" for scalars;
//   "@Variant(<base64 of QDataStream>)" for lists, dictionaries, dates and
//   everything else, so that nested values keep their kinds as well.
namespace {

// These spellings are part of the file format: entries already on disk under a changed tag would
// read back as plain text. Each tag starts with "@", the character decodedValue looks for first,
// and ends with the parenthesis that taggedContent expects to be closed.
const QString BoolTag = QStringLiteral("@Bool(");
const QString IntegerTag = QStringLiteral("@Integer(");
// Kept apart from the signed tag because a quint64 above 9223372036854775807 does not fit in the
// qint64 that signed content is parsed into.
const QString UnsignedTag = QStringLiteral("@Unsigned(");
const QString DoubleTag = QStringLiteral("@Double(");
const QString VariantTag = QStringLiteral("@Variant(");

QVariant encodedValue(const QVariant& value)
{
    const int typeId = value.metaType().id();
    if (typeId == QMetaType::QString) {
        const QString text = value.toString();
        // The text "@Bool(true)" is stored as "@@Bool(true)", and decodedValue takes one "@" off
        // again.
        return text.startsWith(u'@') ? QVariant(u'@' + text) : value;
    }
    if (typeId == QMetaType::QByteArray)
        return value;
    if (typeId == QMetaType::Bool)
        return BoolTag + (value.toBool() ? QStringLiteral("true") : QStringLiteral("false")) + u')';
    // The width is not kept: a stored int comes back as a qint64. In the same way a float comes
    // back as a double.
    if (VariantNumbers::isIntegerType(typeId))
        return IntegerTag + QString::number(value.toLongLong()) + u')';
    if (VariantNumbers::isUnsignedType(typeId))
        return UnsignedTag + QString::number(value.toULongLong()) + u')';
    if (VariantNumbers::isFloatingType(typeId))
        return DoubleTag + QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest) + u')';

    // Streaming the whole QVariant writes its type id ahead of the content, and does the same for
    // nested values, which is what lets StoredDataShape follow the structure.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << value;
    return VariantTag + QString::fromLatin1(bytes.toBase64()) + u')';
}

// The text between a tag and the closing parenthesis; null when the text
// does not carry that tag.
QString taggedContent(const QString& text, const QString& tag)
{
    if (!text.startsWith(tag) || !text.endsWith(u')'))
        return {};
    // The length cannot be negative, since a tag ends in "(" and the text in ")", so the text is
    // at least one character longer. "@Integer(-12)" has 13 characters and its tag 9, leaving 13 -
    // 9 - 1 = 3: "-12". Empty parentheses give an empty string that is not null, so callers can
    // tell them from a missing tag.
    return text.mid(tag.size(), text.size() - tag.size() - 1);
}

// Stored values are small: window frames, tool states, colours.
constexpr qsizetype maximumStoredDataSize = 1 << 20;
// Bounds the recursion of variant(), and with it the stack that nested lists and dictionaries can
// use. The outermost value has depth 0, so depth 64 is still accepted and 65 refused.
constexpr int maximumStoredDepth = 64;

// QDataStream sets aside room for as many elements as a container claims
// before it reads them, so a crafted count of four billion asks for
// gigabytes. The stream is therefore walked first: only the kinds Tarvel
// stores are accepted, and every count must fit in the bytes that are left,
// as each element takes at least one.
class StoredDataShape final {
public:
    // Keeps a reference, so the byte array must outlive this object.
    explicit StoredDataShape(const QByteArray& data)
        : m_data(data)
    {
    }

    // Bytes left over after the value count as a failure too. The position is not rewound, so an
    // object serves for one call.
    bool isAcceptable() { return variant(0) && m_position == m_data.size(); }

private:
    bool skip(qsizetype size)
    {
        // Compares with what is left instead of adding to the position, so a huge size cannot
        // overflow the sum.
        if (size < 0 || size > m_data.size() - m_position)
            return false;
        m_position += size;
        return true;
    }

    // Reads a big-endian 32-bit number, the byte order QDataStream uses by default: 00 00 01 02
    // gives 258. With fewer than four bytes left it answers nothing and the position stays put.
    std::optional<quint32> count()
    {
        if (m_data.size() - m_position < 4)
            return std::nullopt;
        quint32 value = 0;
        for (int index = 0; index < 4; ++index)
            value = (value << 8) | quint8(m_data[m_position + index]);
        m_position += 4;
        return value;
    }

    // A cheap lower bound, checked before any element is walked; the walk itself still checks the
    // real size of each one.
    bool elementsFit(quint32 elements) const { return qsizetype(elements) <= m_data.size() - m_position; }

    // QString and QByteArray: a byte length, all ones for a null one.
    bool bytes()
    {
        const std::optional<quint32> length = count();
        return length && (*length == 0xffffffffu || skip(qsizetype(*length)));
    }

    bool string()
    {
        const std::optional<quint32> length = count();
        // The length counts bytes and each UTF-16 unit takes two, so "ab" has length 4 and an odd
        // length is refused. A null string has no content after its length.
        return length && (*length == 0xffffffffu || (*length % 2 == 0 && skip(qsizetype(*length))));
    }

    bool strings()
    {
        const std::optional<quint32> elements = count();
        if (!elements || !elementsFit(*elements))
            return false;
        for (quint32 index = 0; index < *elements; ++index) {
            if (!string())
                return false;
        }
        return true;
    }

    bool dateTime()
    {
        // Eight bytes of date and four of time, then one byte for the kind of time, which decides
        // what follows. The switch looks back at that byte, already skipped.
        if (!skip(8 + 4) || !skip(1))
            return false;
        switch (quint8(m_data[m_position - 1])) {
        case 0: // local time
        case 1: // UTC
            return true;
        case 2: // offset from UTC
            return skip(4);
        case 3: { // time zone: its identifier, or an offset zone in full
            const qsizetype start = m_position;
            if (!string())
                return false;
            // Streamed text is UTF-16, big-endian.
            QByteArray tag;
            for (const char character : QByteArrayView("OffsetFromUtc"))
                tag.append('\0').append(character);
            // Leaves out the four length bytes and compares the content alone. Any other
            // identifier names a zone completely, so nothing more follows it.
            if (m_data.mid(start + 4, m_position - start - 4) != tag)
                return true;
            // The operands run from left to right and each moves the position, so their order must
            // match the order of the fields in the stream.
            return string() && skip(4) && string() && string() && skip(4) && string();
        }
        default:
            return false;
        }
    }

    bool variant(int depth)
    {
        if (depth > maximumStoredDepth)
            return false;
        const std::optional<quint32> type = count();
        // The byte after the type id is the variant's null flag. Content follows even when it is
        // set, so its value does not matter here.
        if (!type || !skip(1))
            return false;
        switch (*type) {
        case QMetaType::Bool:
            return skip(1);
        case QMetaType::QChar:
            return skip(2);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::QTime:
            return skip(4);
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float: // written in double precision
        case QMetaType::QDate:
            return skip(8);
        case QMetaType::QString:
            return string();
        case QMetaType::QByteArray:
            return bytes();
        case QMetaType::QStringList:
            return strings();
        case QMetaType::QDateTime:
            return dateTime();
        case QMetaType::QVariantList: {
            const std::optional<quint32> elements = count();
            if (!elements || !elementsFit(*elements))
                return false;
            for (quint32 index = 0; index < *elements; ++index) {
                if (!variant(depth + 1))
                    return false;
            }
            return true;
        }
        case QMetaType::QVariantMap:
        // Both kinds are streamed alike: a count, then each key followed by its value.
        case QMetaType::QVariantHash: {
            const std::optional<quint32> elements = count();
            if (!elements || !elementsFit(*elements))
                return false;
            for (quint32 index = 0; index < *elements; ++index) {
                if (!string() || !variant(depth + 1))
                    return false;
            }
            return true;
        }
        // Refusing a kind here makes decodedTaggedValue answer an invalid value, and decodedValue
        // then hands back the stored text. A new kind needs a case that skips exactly the bytes
        // QDataStream writes for it.
        default:
            return false;
        }
    }

    const QByteArray& m_data;
    // Stays between 0 and the size of the data, so the subtractions above cannot go below zero.
    qsizetype m_position = 0;
};

QVariant decodedTaggedValue(const QString& text)
{
    bool ok = false;
    // Content other than these two words falls through the tests below, as no other tag can match,
    // and ends as invalid.
    if (const QString content = taggedContent(text, BoolTag); content == u"true" || content == u"false")
        return content == u"true";
    if (const QString content = taggedContent(text, IntegerTag); !content.isNull()) {
        const qint64 number = content.toLongLong(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    if (const QString content = taggedContent(text, UnsignedTag); !content.isNull()) {
        const quint64 number = content.toULongLong(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    if (const QString content = taggedContent(text, DoubleTag); !content.isNull()) {
        const double number = content.toDouble(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    if (const QString content = taggedContent(text, VariantTag); !content.isNull()) {
        // The longest base64 text for the size limit, checked before anything is decoded: 1048576
        // / 3 * 4 + 4 is 1398104 characters, just what 1048576 bytes need with padding.
        if (content.size() > maximumStoredDataSize / 3 * 4 + 4)
            return {};
        const auto bytes = QByteArray::fromBase64Encoding(content.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes || !StoredDataShape(*bytes).isAcceptable())
            return {};
        QDataStream stream(*bytes);
        // Must equal the version set in encodedValue, or the bytes may be read in a different
        // layout from the one they were written in.
        stream.setVersion(QDataStream::Qt_6_4);
        QVariant value;
        stream >> value;
        return stream.status() == QDataStream::Ok ? value : QVariant();
    }
    return {};
}

QVariant decodedValue(const QVariant& stored)
{
    const int typeId = stored.metaType().id();
    // QSettings splits an unquoted INI value at its commas, so hand-written text such as a,b
    // arrives as a list and is joined into one string again.
    if (typeId == QMetaType::QStringList)
        return stored.toStringList().join(u',');
    if (typeId != QMetaType::QString)
        return stored;

    const QString text = stored.toString();
    if (!text.startsWith(u'@'))
        return text;
    // Must come before the tags are tried: a doubled "@" marks a plain string, whatever follows
    // it.
    if (text.startsWith(u"@@"))
        return text.mid(1);
    // Hand-edited text that merely looks like a tag stays text.
    const QVariant value = decodedTaggedValue(text);
    return value.isValid() ? value : QVariant(text);
}

// Cuts off the fraction, so 2.9 gives 2 and -2.9 gives -2. NaN, the infinities and values out of
// range are handled first because converting them to an integer is undefined in C++.
qint64 integerFromDouble(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

// A string's truth as a defaults store reads it: after white space and an
// optional sign and zeros, "Y", "y", "T", "t" or a digit 1 to 9 is true.
bool leadingBool(const QString& text)
{
    // "  -007" passes the spaces, the sign and the zeros and stops at "7": true. "0.5" stops at
    // the point and "on" at the "o", so both are false, as are "000" and empty text.
    qsizetype index = 0;
    while (index < text.size() && text[index].isSpace())
        ++index;
    if (index < text.size() && (text[index] == u'+' || text[index] == u'-'))
        ++index;
    while (index < text.size() && text[index] == u'0')
        ++index;
    if (index == text.size())
        return false;
    const QChar first = text[index];
    return first == u'Y' || first == u'y' || first == u'T' || first == u't' || (first >= u'1' && first <= u'9');
}

} // namespace

UserDefaults& UserDefaults::standardUserDefaults()
{
    // Made once, even when several threads ask first at the same time, and destroyed at normal
    // exit, when the destructor writes out pending changes.
    static UserDefaults defaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/tarvel/tarvel.ini"));
    return defaults;
}

UserDefaults::UserDefaults(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

UserDefaults::~UserDefaults()
{
    m_settings->sync();
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    // Fallbacks live in memory only and are not written to the file, so they must be registered
    // anew in each run.
    for (auto entry = defaults.cbegin(); entry != defaults.cend(); ++entry)
        m_registeredDefaults.insert(entry.key(), entry.value());
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    // A stored value hides the fallback even when its kind does not suit the getter: a stored
    // number makes dictionaryForKey answer an empty map although a dictionary is registered.
    // Fallbacks are kept as given and are not decoded.
    if (m_settings->contains(key))
        return decodedValue(m_settings->value(key));
    return m_registeredDefaults.value(key);
}

bool UserDefaults::hasStoredValueForKey(const QString& key) const
{
    return m_settings->contains(key);
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    const int typeId = value.metaType().id();
    // Needs its own test, as isIntegerType does not count booleans.
    if (typeId == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (VariantNumbers::isIntegerType(typeId))
        return value.toLongLong();
    if (VariantNumbers::isUnsignedType(typeId))
        return qint64(value.toULongLong());
    if (VariantNumbers::isFloatingType(typeId))
        return integerFromDouble(value.toDouble());
    if (typeId == QMetaType::QString)
        return NumberParsing::leadingInteger(value.toString());
    return 0;
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    const int typeId = value.metaType().id();
    if (VariantNumbers::isNumberType(typeId))
        return value.toDouble();
    if (typeId == QMetaType::QString)
        return NumberParsing::leadingDoubleIgnoringLocale(value.toString());
    return 0;
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    const int typeId = value.metaType().id();
    // Floating values are tested first, because 0.25 turned into an integer would be 0 and read as
    // false.
    if (VariantNumbers::isFloatingType(typeId))
        return value.toDouble() != 0;
    if (VariantNumbers::isNumberType(typeId))
        return value.toLongLong() != 0 || value.toULongLong() != 0;
    if (typeId == QMetaType::QString)
        return leadingBool(value.toString());
    return false;
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    const int typeId = value.metaType().id();
    if (typeId == QMetaType::QString)
        return value.toString();
    // Must precede the general number test, which also accepts booleans and would give "true" or
    // "false" through QVariant.
    if (typeId == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (VariantNumbers::isFloatingType(typeId))
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (VariantNumbers::isNumberType(typeId))
        return value.toString();
    return {};
}

QByteArray UserDefaults::dataForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.metaType().id() != QMetaType::QByteArray)
        return {};
    return value.toByteArray();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    // The kind must match exactly: a QVariantHash gives an empty map as well.
    if (value.metaType().id() != QMetaType::QVariantMap)
        return {};
    return value.toMap();
}

void UserDefaults::setObject(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    // Changes QSettings in memory at once, so a read that follows sees the new value before it
    // reaches the disk.
    m_settings->setValue(key, encodedValue(value));
}

void UserDefaults::setInteger(const QString& key, qint64 value)
{
    setObject(key, QVariant(value));
}

void UserDefaults::setBool(const QString& key, bool value)
{
    setObject(key, QVariant(value));
}

void UserDefaults::setDouble(const QString& key, double value)
{
    setObject(key, QVariant(value));
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    // QSettings also removes the keys below this one, so removing "a" takes "a/b" with it. Later
    // reads answer the registered fallback again.
    m_settings->remove(key);
}

bool UserDefaults::synchronize()
{
    // Besides writing, this takes in changes that other programs have made to the file since.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QString UserDefaults::filePath() const
{
    return m_settings->fileName();
}

} // namespace tarvel
