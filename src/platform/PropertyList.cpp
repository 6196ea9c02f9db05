#include "PropertyList.h"

#include "platform/AtomicFile.h"
#include "platform/ReferenceDate.h"
#include "platform/RegularFile.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

#include <clocale>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <memory>
#include <optional>
#include <vector>

namespace tarvel {
namespace {

// Larger files are not property lists this program wrote or can use.
constexpr qint64 maximumFileSize = 256 * 1024 * 1024;

// Far deeper than anything this program writes; deeper input is refused
// before its conversion, which recurses, can exhaust the stack.
constexpr int maximumDepth = 256;

// Dates are written with four-digit years, which XML readers expect.
constexpr int earliestWrittenYear = 1000;
constexpr int latestWrittenYear = 9999;

struct NodeDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// libplist prints and parses reals with the C library's locale functions, and
// Qt applications run in the user's locale; under a locale with a decimal
// comma, "0.5" would read back as 0. The parser and writer therefore run in
// the C locale, for this thread only.
class CLocaleScope final {
public:
    CLocaleScope()
    {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (cLocale)
            m_previous = uselocale(cLocale);
    }
    ~CLocaleScope()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous = static_cast<locale_t>(nullptr);
};

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

Node nodeFromVariant(const QVariant& value, int depth);

Node dictionaryNode(const QVariantMap& map, int depth)
{
    Node dictionary(plist_new_dict());
    for (auto entry = map.constBegin(); entry != map.constEnd(); ++entry) {
        Node child = nodeFromVariant(entry.value(), depth + 1);
        if (!child)
            return nullptr;
        plist_dict_set_item(dictionary.get(), utf8(entry.key()).constData(), child.release());
    }
    return dictionary;
}

Node arrayNode(const QVariantList& list, int depth)
{
    Node array(plist_new_array());
    for (const QVariant& element : list) {
        Node child = nodeFromVariant(element, depth + 1);
        if (!child)
            return nullptr;
        plist_array_append_item(array.get(), child.release());
    }
    return array;
}

// libplist's own date calls carry the seconds in 32 bits, which holds only
// the years from late 1932 to early 2069; its binary form
// keeps the full double. Dates therefore pass through a one-object binary
// property list: the header, the date marker, the big-endian seconds since
// 2001, an offset table of one entry and the trailer.
constexpr char binaryHeader[] = "bplist00";
constexpr qsizetype binaryHeaderSize = 8;
constexpr char binaryDateMarker = '\x33';
constexpr qsizetype binaryDateSize = 1 + 8;
constexpr qsizetype binaryTrailerSize = 32;

Node dateNodeWithSeconds(double seconds)
{
    QByteArray binary(binaryHeader, binaryHeaderSize);
    binary.append(binaryDateMarker);
    quint64 bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    for (int shift = 56; shift >= 0; shift -= 8)
        binary.append(char((bits >> shift) & 0xff));
    binary.append(char(binaryHeaderSize)); // the offset of the only object
    QByteArray trailer(binaryTrailerSize, '\0');
    trailer[6] = 1; // bytes per offset
    trailer[7] = 1; // bytes per object reference
    trailer[15] = 1; // one object
    trailer[31] = char(binaryHeaderSize + binaryDateSize); // where the offsets are
    binary.append(trailer);
    plist_t node = nullptr;
    plist_from_bin(binary.constData(), uint32_t(binary.size()), &node);
    Node date(node);
    if (!date || plist_get_node_type(date.get()) != PLIST_DATE)
        return nullptr;
    return date;
}

std::optional<double> secondsOfDateNode(plist_t node)
{
    Node copy(plist_copy(node));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(copy.get(), &bytes, &length);
    if (!bytes)
        return std::nullopt;
    const QByteArray binary(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    if (binary.size() < binaryHeaderSize + binaryDateSize || binary[binaryHeaderSize] != binaryDateMarker)
        return std::nullopt;
    quint64 bits = 0;
    for (qsizetype index = 1; index < binaryDateSize; ++index)
        bits = (bits << 8) | quint8(binary[binaryHeaderSize + index]);
    double seconds = 0;
    std::memcpy(&seconds, &bits, sizeof seconds);
    if (!std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

// XML holds whole seconds, and libplist's XML writer would turn a fraction of
// a date before 2001 toward the later second; the date is floored here.
Node dateNode(const QDateTime& date)
{
    if (!date.isValid())
        return nullptr;
    const int year = date.toUTC().date().year();
    if (year < earliestWrittenYear || year > latestWrittenYear)
        return nullptr;
    const qint64 milliseconds = date.toMSecsSinceEpoch();
    qint64 seconds = milliseconds / 1000;
    if (milliseconds % 1000 < 0)
        --seconds;
    seconds -= ReferenceDate::unixSeconds;
    return dateNodeWithSeconds(double(seconds));
}

Node nodeFromVariant(const QVariant& value, int depth)
{
    if (depth > maximumDepth)
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        return dictionaryNode(value.toMap(), depth);
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto entry = hash.constBegin(); entry != hash.constEnd(); ++entry)
            map.insert(entry.key(), entry.value());
        return dictionaryNode(map, depth);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return arrayNode(value.toList(), depth);
    case QMetaType::QString:
        return Node(plist_new_string(utf8(value.toString()).constData()));
    case QMetaType::Bool:
        return Node(plist_new_bool(value.toBool() ? 1 : 0));
    case QMetaType::Double:
    case QMetaType::Float:
        return Node(plist_new_real(value.toDouble()));
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // libplist keeps every integer in 64 bits and writes negative ones
        // with their sign.
        return Node(plist_new_uint(static_cast<uint64_t>(value.toLongLong())));
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return Node(plist_new_uint(value.toULongLong()));
    case QMetaType::QDateTime:
        return dateNode(value.toDateTime());
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return Node(plist_new_data(data.constData(), static_cast<uint64_t>(data.size())));
    }
    default:
        return nullptr;
    }
}

// A conversion that went deeper than maximumDepth fails as a whole, rather
// than answering a value with parts left out.
struct Conversion {
    bool tooDeep = false;
};

QVariant variantFromNode(plist_t node, int depth, Conversion& conversion);

QVariant dictionaryVariant(plist_t node, int depth, Conversion& conversion)
{
    QVariantMap map;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    if (!iterator)
        return map;
    while (!conversion.tooDeep) {
        char* key = nullptr;
        plist_t child = nullptr;
        plist_dict_next_item(node, iterator, &key, &child);
        if (!key)
            break;
        const QString name = QString::fromUtf8(key);
        std::free(key);
        const QVariant value = variantFromNode(child, depth + 1, conversion);
        if (value.isValid())
            map.insert(name, value);
    }
    std::free(iterator);
    return map;
}

QVariant arrayVariant(plist_t node, int depth, Conversion& conversion)
{
    QVariantList list;
    const uint32_t count = plist_array_get_size(node);
    list.reserve(count);
    for (uint32_t index = 0; index < count && !conversion.tooDeep; ++index) {
        const QVariant value = variantFromNode(plist_array_get_item(node, index), depth + 1, conversion);
        if (value.isValid())
            list.append(value);
    }
    return list;
}

QVariant dateVariant(plist_t node)
{
    const std::optional<double> seconds = secondsOfDateNode(node);
    if (!seconds)
        return {};
    // Rounding to milliseconds keeps the fraction binary files hold; dates
    // beyond what QDateTime holds count as missing.
    const double milliseconds = std::round((*seconds + double(ReferenceDate::unixSeconds)) * 1000.0);
    constexpr double limit = 1e17;
    if (!(std::fabs(milliseconds) < limit))
        return {};
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), Qt::UTC);
    return date.isValid() ? QVariant(date) : QVariant();
}

QVariant variantFromNode(plist_t node, int depth, Conversion& conversion)
{
    if (!node)
        return {};
    if (depth > maximumDepth) {
        conversion.tooDeep = true;
        return {};
    }
    switch (plist_get_node_type(node)) {
    case PLIST_DICT:
        return dictionaryVariant(node, depth, conversion);
    case PLIST_ARRAY:
        return arrayVariant(node, depth, conversion);
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return text ? QString::fromUtf8(text, static_cast<qsizetype>(length)) : QString(QLatin1String(""));
    }
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return flag != 0;
    }
    case PLIST_REAL: {
        double real = 0;
        plist_get_real_val(node, &real);
        return real;
    }
    case PLIST_UINT: {
        uint64_t integer = 0;
        plist_get_uint_val(node, &integer);
        return static_cast<qint64>(integer);
    }
    case PLIST_DATE:
        return dateVariant(node);
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return bytes ? QByteArray(bytes, static_cast<qsizetype>(length)) : QByteArray("");
    }
    default:
        return {};
    }
}

// Whether the elements of XML text nest deeper than limit. libplist's parser
// and its freeing of nodes recurse too, so deep input must not reach it.
// Text cannot hold a bare "<", so every one starts markup.
bool xmlNestsDeeperThan(const QByteArray& xml, int limit)
{
    const QByteArrayView text(xml);
    int depth = 0;
    qsizetype position = 0;
    while ((position = xml.indexOf('<', position)) >= 0) {
        if (text.sliced(position).startsWith("<!--")) {
            position = xml.indexOf("-->", position);
        } else if (text.sliced(position).startsWith("<![CDATA[")) {
            position = xml.indexOf("]]>", position);
        } else {
            const qsizetype end = xml.indexOf('>', position);
            if (end < 0)
                return false;
            const char next = position + 1 < xml.size() ? xml[position + 1] : '\0';
            if (next == '/')
                --depth;
            else if (next != '?' && next != '!' && xml[end - 1] != '/' && ++depth > limit)
                return true;
            position = end;
        }
        if (position < 0)
            return false;
        ++position;
    }
    return false;
}

// The same for a binary property list, walked through its offset table and
// object references without recursion; a structure that does not hold
// together (references out of range, a cycle) counts as too deep, since it
// is not a property list either. libplist makes a node for every reference,
// so containers shared many times over would also grow without bound: the
// nodes of the expanded tree may be no more than the file has bytes, as
// every reference takes at least one.
class BinaryNesting final {
public:
    explicit BinaryNesting(QByteArrayView data)
        : m_data(data)
    {
    }

    bool isDeeperThan(int limit)
    {
        if (m_data.size() < binaryHeaderSize + binaryTrailerSize)
            return false; // too short for libplist to read at all
        const qsizetype trailer = m_data.size() - binaryTrailerSize;
        m_offsetSize = int(quint8(m_data[trailer + 6]));
        m_referenceSize = int(quint8(m_data[trailer + 7]));
        const quint64 count = bigEndian(trailer + 8, 8);
        const quint64 top = bigEndian(trailer + 16, 8);
        m_offsetTable = bigEndian(trailer + 24, 8);
        if (!isIntegerSize(m_offsetSize) || !isIntegerSize(m_referenceSize) || count == 0 || top >= count
            || m_offsetTable >= quint64(trailer) || count > (quint64(trailer) - m_offsetTable) / quint64(m_offsetSize))
            return true;
        m_depths.assign(count, unvisited);
        m_nodes.assign(count, 0);
        const quint64 nodeLimit = quint64(m_data.size());
        std::vector<Visit> stack;
        if (!_enter(top, stack))
            return true;
        while (!stack.empty()) {
            Visit& visit = stack.back();
            if (visit.next < visit.children.size()) {
                const quint64 child = visit.children[visit.next++];
                if (child >= count || m_depths[child] == inProgress)
                    return true;
                if (m_depths[child] == unvisited && (int(stack.size()) >= limit || !_enter(child, stack)))
                    return true;
                continue;
            }
            int depth = 1;
            quint64 nodes = 1;
            for (const quint64 child : visit.children) {
                depth = std::max(depth, m_depths[child] + 1);
                nodes += m_nodes[child];
                if (nodes > nodeLimit)
                    return true;
            }
            if (depth > limit)
                return true;
            m_depths[visit.object] = depth;
            m_nodes[visit.object] = nodes;
            stack.pop_back();
        }
        return false;
    }

private:
    static constexpr int unvisited = -1;
    static constexpr int inProgress = -2;

    // An object being walked and how many of its children are done.
    struct Visit {
        quint64 object;
        std::vector<quint64> children;
        std::size_t next = 0;
    };

    static bool isIntegerSize(int size) { return size == 1 || size == 2 || size == 4 || size == 8; }

    bool _enter(quint64 object, std::vector<Visit>& stack)
    {
        std::optional<std::vector<quint64>> children = childrenOf(object);
        if (!children)
            return false;
        m_depths[object] = inProgress;
        stack.push_back(Visit { object, std::move(*children) });
        return true;
    }

    quint64 bigEndian(quint64 position, int size) const
    {
        quint64 value = 0;
        for (int index = 0; index < size; ++index)
            value = (value << 8) | quint8(m_data[qsizetype(position) + index]);
        return value;
    }

    bool holds(quint64 position, quint64 size) const
    {
        const quint64 end = quint64(m_data.size() - binaryTrailerSize);
        return position <= end && size <= end - position;
    }

    // The objects an array, set or dictionary refers to; none for other
    // kinds; nothing when the object does not fit in the data.
    std::optional<std::vector<quint64>> childrenOf(quint64 object) const
    {
        const quint64 entry = m_offsetTable + object * quint64(m_offsetSize);
        const quint64 position = bigEndian(entry, m_offsetSize);
        if (!holds(position, 1))
            return std::nullopt;
        const quint8 marker = quint8(m_data[qsizetype(position)]);
        const int kind = marker >> 4;
        if (kind != 0xA && kind != 0xC && kind != 0xD)
            return std::vector<quint64>();
        quint64 count = marker & 0x0f;
        quint64 references = position + 1;
        if (count == 0x0f) {
            if (!holds(references, 1))
                return std::nullopt;
            const quint8 countMarker = quint8(m_data[qsizetype(references)]);
            const int size = 1 << (countMarker & 0x0f);
            if ((countMarker >> 4) != 0x1 || size > 8 || !holds(references + 1, quint64(size)))
                return std::nullopt;
            count = bigEndian(references + 1, size);
            references += 1 + quint64(size);
        }
        if (kind == 0xD) {
            if (count > std::numeric_limits<quint64>::max() / 2)
                return std::nullopt;
            count *= 2;
        }
        if (count > quint64(m_data.size()) || !holds(references, count * quint64(m_referenceSize)))
            return std::nullopt;
        std::vector<quint64> children;
        children.reserve(count);
        for (quint64 index = 0; index < count; ++index)
            children.push_back(bigEndian(references + index * quint64(m_referenceSize), m_referenceSize));
        return children;
    }

    QByteArrayView m_data;
    int m_offsetSize = 0;
    int m_referenceSize = 0;
    quint64 m_offsetTable = 0;
    std::vector<int> m_depths;
    std::vector<quint64> m_nodes;
};

} // namespace

QByteArray PropertyList::xmlData(const QVariant& value)
{
    const Node root = nodeFromVariant(value, 0);
    if (!root)
        return {};
    CLocaleScope locale;
    char* text = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &text, &length);
    if (!text)
        return {};
    QByteArray xml(text, static_cast<qsizetype>(length));
    plist_to_xml_free(text);
    return xml;
}

QVariant PropertyList::fromData(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > maximumFileSize)
        return {};
    if (data.startsWith(binaryHeader)) {
        if (BinaryNesting(data).isDeeperThan(maximumDepth + 1))
            return {};
    } else if (xmlNestsDeeperThan(data, maximumDepth + 2)) {
        // The plist element and a leaf's own element add two levels.
        return {};
    }
    CLocaleScope locale;
    plist_t parsed = nullptr;
    plist_from_memory(data.constData(), static_cast<uint32_t>(data.size()), &parsed);
    const Node root(parsed);
    Conversion conversion;
    const QVariant value = variantFromNode(root.get(), 0, conversion);
    return conversion.tooDeep ? QVariant() : value;
}

bool PropertyList::write(const QVariant& value, const QString& path)
{
    const QByteArray xml = xmlData(value);
    if (xml.isNull())
        return false;
    return writeFileAtomically(path, xml);
}

QVariant PropertyList::read(const QString& path)
{
    if (path.isEmpty())
        return {};
    const std::optional<QByteArray> contents = RegularFile::read(path, maximumFileSize);
    if (!contents)
        return {};
    return fromData(*contents);
}

} // namespace tarvel
