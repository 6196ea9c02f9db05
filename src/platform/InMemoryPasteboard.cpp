/*
 * Keeps strings and images mixed in one list, in the order written, and answers reads by scanning
 * it from the front for the wanted type.
 */
#include "InMemoryPasteboard.h"

namespace tarvel {

void InMemoryPasteboard::clearContents()
{
    m_items.clear();
}

bool InMemoryPasteboard::writeString(const QString& text)
{
    m_items.append(text);
    return true;
}

bool InMemoryPasteboard::writeImage(const QImage& image)
{
    // A null image is refused because image() uses one to say that there is none.
    if (image.isNull())
        return false;
    m_items.append(image);
    return true;
}

QString InMemoryPasteboard::string() const
{
    // After "a", an image and "b" this answers "a", while strings() gives both and itemCount() is
    // 3.
    for (const auto& item : m_items) {
        if (const auto* text = std::get_if<QString>(&item))
            return *text;
    }
    return {};
}

QImage InMemoryPasteboard::image() const
{
    for (const auto& item : m_items) {
        if (const auto* image = std::get_if<QImage>(&item))
            return *image;
    }
    return {};
}

int InMemoryPasteboard::itemCount() const
{
    return static_cast<int>(m_items.size());
}

QStringList InMemoryPasteboard::strings() const
{
    QStringList result;
    for (const auto& item : m_items) {
        if (const auto* text = std::get_if<QString>(&item))
            result.append(*text);
    }
    return result;
}

} // namespace tarvel
