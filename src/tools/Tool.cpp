/*
 * Gives each tool hook a neutral default, so a subclass overrides just what it needs. Saving runs
 * through dictionaryRepresentation(), which hands an empty map to the virtual writeToDictionary();
 * booleanNumberForKey() helps subclasses read such values back.
 */
#include "Tool.h"

namespace tarvel {

Tool::Tool(const QVariantMap&)
{
}

Tool::~Tool() = default;

QVariantMap Tool::dictionaryRepresentation() const
{
    QVariantMap dictionary;
    writeToDictionary(dictionary);
    return dictionary;
}

void Tool::writeToDictionary(QVariantMap&) const
{
}

std::optional<QCursor> Tool::cursor() const
{
    return std::nullopt;
}

QString Tool::name() const
{
    return {};
}

char16_t Tool::shortcutKey() const
{
    return 0;
}

bool Tool::canSelectCanvasObject(const CanvasObject*) const
{
    return false;
}

void Tool::reset()
{
}

void Tool::didSelect()
{
}

void Tool::didUnselect()
{
}

void Tool::canvasWindowDidAppear()
{
}

void Tool::flagsChangedWithEvent(QKeyEvent*)
{
}

void Tool::mouseMovedWithEvent(QMouseEvent*)
{
}

void Tool::mouseExitedWithEvent(QEvent*)
{
}

bool Tool::mouseDownWithEvent(QMouseEvent*)
{
    // A tool that does not override this tracks the gesture, and its drags and release go to the
    // empty hooks below.
    return true;
}

void Tool::mouseDraggedWithEvent(QMouseEvent*)
{
}

void Tool::mouseUpWithEvent(QMouseEvent*)
{
}

bool Tool::booleanNumberForKey(const QVariantMap& dictionary, const QString& key, bool fallback)
{
    const auto found = dictionary.constFind(key);
    if (found == dictionary.constEnd())
        return fallback;
    // The stored type is checked first because QVariant would also convert other types, such as
    // strings, where the fallback is wanted.
    switch (found->typeId()) {
    case QMetaType::Bool:
        return found->toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        // Compared as a double, so a fraction such as 0.5 counts as true instead of being cut to
        // 0.
        return found->toDouble() != 0;
    default:
        return fallback;
    }
}

} // namespace tarvel
