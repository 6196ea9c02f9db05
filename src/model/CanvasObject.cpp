/*
 * Implements the state shared by canvas objects: identity, rectangle, change bracketing, the
 * dictionary form and rectangle observers. A setter standardizes its rectangle, opens a bracket so
 * the canvas can snapshot the old state, stores the value and closes the bracket. Reading a
 * dictionary skips the bracket, because undo itself restores objects that way, but both paths
 * store the rectangle through _setRectValue and so reach the observers.
 */
#include "CanvasObject.h"

#include "CanvasObjectRegistry.h"
#include "model/Canvas.h"
#include "platform/ReferenceDate.h"
#include "platform/VariantNumbers.h"

#include <algorithm>
#include <cmath>
#include <QUuid>

#include <chrono>

namespace tarvel {

namespace {

const QString guidKey = QStringLiteral("GUID");
const QString timestampKey = QStringLiteral("t");
const QString xKey = QStringLiteral("x");
const QString yKey = QStringLiteral("y");
const QString widthKey = QStringLiteral("width");
const QString heightKey = QStringLiteral("height");

double secondsSinceReferenceDate()
{
    using namespace std::chrono;
    // Casting to microseconds makes the division by 1e6 right whatever tick the system clock uses.
    const auto sinceEpoch = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    return double(sinceEpoch.count()) / 1e6 - double(ReferenceDate::unixSeconds);
}

// Covers the same area with non-negative sizes: x 10 with width -4 becomes x 6 with width 4.
QRectF standardized(const QRectF& rect)
{
    double x = rect.x(), y = rect.y(), width = rect.width(), height = rect.height();
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    return QRectF(x, y, width, height);
}

// QRectF's own comparison is fuzzy; a change is any difference at all.
bool identical(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

} // namespace

CanvasObject::CanvasObject()
    : CanvasObject(QStringLiteral("CanvasObject"))
{
}

CanvasObject::CanvasObject(const QString& className)
    : m_className(className)
    , m_timestamp(secondsSinceReferenceDate())
{
}

CanvasObject::~CanvasObject() = default;

QString CanvasObject::GUID() const
{
    // A flag rather than an empty m_GUID marks a missing identifier, since a stored one may be an
    // empty string and must be kept as read.
    if (!m_hasGUID) {
        m_GUID = m_className + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        m_hasGUID = true;
    }
    return m_GUID;
}

QString CanvasObject::groupName()
{
    return QStringLiteral("objects");
}

std::shared_ptr<CanvasObject> CanvasObject::canvasObjectWithGroupName(const QString& groupName, const QVariantMap& dictionary)
{
    std::shared_ptr<CanvasObject> object = CanvasObjectRegistry::makeObject(groupName);
    // The object is read before it is on a canvas, so loading it causes no canvas callback.
    if (!object || !object->readFromDictionary(dictionary))
        return nullptr;
    return object;
}

void CanvasObject::setRect(const QRectF& rect)
{
    const QRectF newRect = standardized(rect);
    // Compared after standardizing, so the same area given with a negative size opens no bracket
    // and leaves no undo step.
    if (identical(newRect, m_rect))
        return;
    beginChanges();
    _setRectValue(newRect);
    endChanges();
}

void CanvasObject::setOriginX(double x)
{
    setRect(QRectF(x, m_rect.y(), m_rect.width(), m_rect.height()));
}

void CanvasObject::setOriginY(double y)
{
    setRect(QRectF(m_rect.x(), y, m_rect.width(), m_rect.height()));
}

void CanvasObject::setSizeWidth(double width)
{
    // A negative width also moves the origin: -4 on a rectangle at x 10 gives x 6 and width 4. A
    // negative height does the same to y.
    setRect(QRectF(m_rect.x(), m_rect.y(), width, m_rect.height()));
}

void CanvasObject::setSizeHeight(double height)
{
    setRect(QRectF(m_rect.x(), m_rect.y(), m_rect.width(), height));
}

void CanvasObject::beginChanges()
{
    // Only the outermost bracket reaches the canvas. A setter called inside an open bracket takes
    // the count from 1 to 2 and back, so several changes make one undo step. The call must come
    // before the field is changed, as the canvas snapshots the object in it.
    if (m_changeCount == 0) {
        m_bracketCanvas = m_canvas;
        if (std::shared_ptr<Canvas> canvas = m_canvas.lock())
            canvas->canvasObjectWillUpdate(*this);
    }
    ++m_changeCount;
}

void CanvasObject::endChanges()
{
    // A close without an open bracket is ignored, so the count never goes below zero.
    if (m_changeCount == 0)
        return;
    --m_changeCount;
    if (m_changeCount != 0)
        return;
    std::shared_ptr<Canvas> canvas = m_bracketCanvas.lock();
    // Cleared before the canvas is told: its delegate may change the object again, and that new
    // bracket sets its own canvas here.
    m_bracketCanvas.reset();
    if (canvas)
        canvas->canvasObjectDidUpdate(*this);
}

bool CanvasObject::writeToPasteboard(Pasteboard&) const
{
    return false;
}

QVariantMap CanvasObject::dictionaryRepresentation() const
{
    QVariantMap dictionary;
    writeToDictionary(dictionary);
    return dictionary;
}

// Serves both storage and undo snapshots, so a field a kind leaves out of its dictionary is
// neither saved nor restored by undo.
void CanvasObject::writeToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(guidKey, GUID());
    dictionary.insert(timestampKey, m_timestamp);
    dictionary.insert(xKey, m_rect.x());
    dictionary.insert(yKey, m_rect.y());
    dictionary.insert(widthKey, m_rect.width());
    dictionary.insert(heightKey, m_rect.height());
}

bool CanvasObject::readFromDictionary(const QVariantMap& dictionary)
{
    const QVariant guid = dictionary.value(guidKey);
    if (guid.typeId() != QMetaType::QString)
        return false;
    // NaN and infinities would pass every comparison and clamp on the way
    // to the views' integer pixels; such an object is unreadable. Each
    // value is looked up once: a large canvas reads hundreds of thousands.
    const QVariant edges[] = { dictionary.value(xKey), dictionary.value(yKey), dictionary.value(widthKey),
        dictionary.value(heightKey) };
    for (const QVariant& edge : edges) {
        if (!isFiniteNumber(edge))
            return false;
    }
    const QVariant timestamp = dictionary.value(timestampKey);
    // A missing or non-numeric timestamp is accepted and becomes 0; only a number that is NaN or
    // infinite rejects the object. All checks end here, before the first field is assigned, so a
    // failed read leaves the object as it was.
    if (VariantNumbers::isNumber(timestamp) && !isFiniteNumber(timestamp))
        return false;
    m_GUID = guid.toString();
    m_hasGUID = true;
    m_timestamp = VariantNumbers::isNumber(timestamp) ? timestamp.toDouble() : 0;
    const QRectF rect(edges[0].toDouble(), edges[1].toDouble(), edges[2].toDouble(), edges[3].toDouble());
    // The comparison keeps observers from being called when a restored state has the same
    // rectangle.
    if (!identical(standardized(rect), m_rect))
        _setRectValue(standardized(rect));
    return true;
}

quint64 CanvasObject::addRectObserver(RectObserver observer)
{
    const quint64 identifier = m_nextObserverIdentifier++;
    // Held by shared_ptr so that the list copied in _tellRectObservers shares the functions and
    // keeps one alive while it runs, even if it removes itself.
    m_rectObservers.emplace_back(identifier, std::make_shared<RectObserver>(std::move(observer)));
    return identifier;
}

void CanvasObject::removeRectObserver(quint64 identifier)
{
    // An unknown or already removed identifier matches nothing and is ignored.
    std::erase_if(m_rectObservers, [identifier](const auto& entry) { return entry.first == identifier; });
}

bool CanvasObject::isFiniteNumber(const QVariant& value)
{
    return VariantNumbers::isNumber(value) && std::isfinite(value.toDouble());
}

// For texts, " -07" is true: the space, sign and zero are skipped and 7 decides. "0.5" is false,
// because the point follows the zero.
bool CanvasObject::truthValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (VariantNumbers::isNumber(value))
        return value.toDouble() != 0;
    if (value.typeId() != QMetaType::QString)
        return false;
    // A text is true when, after white space, a sign and leading zeros, it
    // goes on with Y, T or a digit from 1 to 9.
    const QString text = value.toString();
    qsizetype index = 0;
    while (index < text.size() && text.at(index).isSpace())
        ++index;
    if (index < text.size() && (text.at(index) == u'+' || text.at(index) == u'-'))
        ++index;
    while (index < text.size() && text.at(index) == u'0')
        ++index;
    if (index == text.size())
        return false;
    const QChar first = text.at(index);
    return QStringLiteral("YyTt").contains(first) || (first >= u'1' && first <= u'9');
}

// The one place m_rect is assigned, so observers cannot miss a change. Callers compare first; it
// tells the observers even if the value is equal.
void CanvasObject::_setRectValue(const QRectF& rect)
{
    m_rect = rect;
    _tellRectObservers();
}

void CanvasObject::_tellRectObservers()
{
    // An observer may remove itself or others while being told.
    const auto observers = m_rectObservers;
    for (const auto& [identifier, observer] : observers) {
        // Checked against the live list before each call, so an observer removed by an earlier one
        // is not called. One added meanwhile is not in the copy and first hears of the next
        // change.
        const bool stillRegistered = std::any_of(m_rectObservers.begin(), m_rectObservers.end(),
            [id = identifier](const auto& entry) { return entry.first == id; });
        if (stillRegistered)
            (*observer)(*this);
    }
}

} // namespace tarvel
