#include "PropertyList.h"

#include "platform/AtomicFile.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <memory>
#include <optional>

namespace tarvel {
namespace {

// Seconds from the Unix epoch to 2001-01-01 00:00:00 UTC, where property-list
// dates count from.
constexpr qint64 referenceDateOffset = 978307200;

// Larger files are not property lists this program wrote or can use.
constexpr qint64 maximumFileSize = 256 * 1024 * 1024;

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

Node nodeFromVariant(const QVariant& value);

Node dictionaryNode(const QVariantMap& map)
{
    Node dictionary(plist_new_dict());
    for (auto entry = map.constBegin(); entry != map.constEnd(); ++entry) {
        Node child = nodeFromVariant(entry.value());
        if (!child)
            return nullptr;
        plist_dict_set_item(dictionary.get(), utf8(entry.key()).constData(), child.release());
    }
    return dictionary;
}

Node arrayNode(const QVariantList& list)
{
    Node array(plist_new_array());
    for (const QVariant& element : list) {
        Node child = nodeFromVariant(element);
        if (!child)
            return nullptr;
        plist_array_append_item(array.get(), child.release());
    }
    return array;
}

// XML holds whole seconds, and libplist's XML writer would turn a fraction of
// a date before 2001 toward the later second; the date is floored here.
Node dateNode(const QDateTime& date)
{
    if (!date.isValid())
        return nullptr;
    const qint64 milliseconds = date.toMSecsSinceEpoch();
    qint64 seconds = milliseconds / 1000;
    if (milliseconds % 1000 < 0)
        --seconds;
    seconds -= referenceDateOffset;
    if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max())
        return nullptr;
    return Node(plist_new_date(static_cast<int32_t>(seconds), 0));
}

Node nodeFromVariant(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        return dictionaryNode(value.toMap());
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto entry = hash.constBegin(); entry != hash.constEnd(); ++entry)
            map.insert(entry.key(), entry.value());
        return dictionaryNode(map);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return arrayNode(value.toList());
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

QVariant variantFromNode(plist_t node);

QVariant dictionaryVariant(plist_t node)
{
    QVariantMap map;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    if (!iterator)
        return map;
    for (;;) {
        char* key = nullptr;
        plist_t child = nullptr;
        plist_dict_next_item(node, iterator, &key, &child);
        if (!key)
            break;
        const QString name = QString::fromUtf8(key);
        std::free(key);
        const QVariant value = variantFromNode(child);
        if (value.isValid())
            map.insert(name, value);
    }
    std::free(iterator);
    return map;
}

QVariant arrayVariant(plist_t node)
{
    QVariantList list;
    const uint32_t count = plist_array_get_size(node);
    list.reserve(count);
    for (uint32_t index = 0; index < count; ++index) {
        const QVariant value = variantFromNode(plist_array_get_item(node, index));
        if (value.isValid())
            list.append(value);
    }
    return list;
}

QVariant dateVariant(plist_t node)
{
    int32_t seconds = 0;
    int32_t microseconds = 0;
    plist_get_date_val(node, &seconds, &microseconds);
    // libplist keeps the date as a real number of seconds and splits it with
    // both parts carrying its sign; rounding the fraction gives milliseconds.
    const qint64 milliseconds = (static_cast<qint64>(seconds) + referenceDateOffset) * 1000
        + static_cast<qint64>(std::llround(microseconds / 1000.0));
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

QVariant variantFromNode(plist_t node)
{
    if (!node)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_DICT:
        return dictionaryVariant(node);
    case PLIST_ARRAY:
        return arrayVariant(node);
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

} // namespace

QByteArray PropertyList::xmlData(const QVariant& value)
{
    const Node root = nodeFromVariant(value);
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
    CLocaleScope locale;
    plist_t parsed = nullptr;
    plist_from_memory(data.constData(), static_cast<uint32_t>(data.size()), &parsed);
    const Node root(parsed);
    return variantFromNode(root.get());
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumFileSize)
        return {};
    return fromData(file.readAll());
}

} // namespace tarvel
