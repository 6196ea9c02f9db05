/*
 * Keeps its own copy of the last text and image and offers both together in a new QMimeData at
 * each write, because the clipboard replaces its contents as a whole. A guarded pointer to the
 * published object tells whether the clipboard still holds them. Writes check this first and drop
 * outdated copies, while string() and image() read the clipboard itself, not the copies.
 */
#include "ClipboardPasteboard.h"

#include "platform/ImageEncoding.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tarvel {

namespace {

const QString pngType = QStringLiteral("image/png");

} // namespace

Pasteboard& Pasteboard::generalPasteboard()
{
    static ClipboardPasteboard pasteboard;
    return pasteboard;
}

void ClipboardPasteboard::clearContents()
{
    m_text.clear();
    m_hasText = false;
    m_image = QImage();
    m_png.clear();
    m_itemCount = 0;
    m_published.clear();
    if (QClipboard* clipboard = _clipboard())
        clipboard->clear(QClipboard::Clipboard);
}

bool ClipboardPasteboard::writeString(const QString& text)
{
    // Checked before any member changes, so a refused write leaves the earlier items as they were.
    if (!_clipboard())
        return false;
    _forgetIfReplaced();
    m_text = text;
    m_hasText = true;
    // Counts writes, not what the clipboard carries: after two strings itemCount() answers 2,
    // though only the second can be read back.
    ++m_itemCount;
    _publish();
    return true;
}

bool ClipboardPasteboard::writeImage(const QImage& image)
{
    if (image.isNull() || !_clipboard())
        return false;
    // Encoding comes before the members change, so an image that cannot be encoded does not
    // disturb the items already published.
    QByteArray png = pngDataForImage(image);
    if (png.isEmpty())
        return false;
    _forgetIfReplaced();
    m_image = image;
    m_png = std::move(png);
    ++m_itemCount;
    _publish();
    return true;
}

QString ClipboardPasteboard::string() const
{
    QClipboard* clipboard = _clipboard();
    return clipboard ? clipboard->text(QClipboard::Clipboard) : QString();
}

QImage ClipboardPasteboard::image() const
{
    QClipboard* clipboard = _clipboard();
    if (!clipboard)
        return {};
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    if (!data)
        return {};
    // Qt's image data is tried first; the PNG bytes serve when there is none or it converts to a
    // null image.
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull())
            return image;
    }
    if (data->hasFormat(pngType))
        return QImage::fromData(data->data(pngType), "PNG");
    return {};
}

int ClipboardPasteboard::itemCount() const
{
    if (_ownsContents())
        return m_itemCount;
    QClipboard* clipboard = _clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data)
        return 0;
    // An image offered in both forms counts once, so text with such an image makes 2.
    const bool hasImage = data->hasImage() || data->hasFormat(pngType);
    return (data->hasText() ? 1 : 0) + (hasImage ? 1 : 0);
}

QClipboard* ClipboardPasteboard::_clipboard()
{
    // QGuiApplication::clipboard() needs a GUI application object; with none, or with a plain
    // QCoreApplication, the answer is null.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::clipboard();
}

bool ClipboardPasteboard::_ownsContents() const
{
    QClipboard* clipboard = _clipboard();
    // Compares the objects, not their contents, so equal text from another program is not taken
    // for our own. The QPointer turns null when the published object is deleted, so a stale
    // address is never compared.
    return m_published && clipboard && clipboard->mimeData(QClipboard::Clipboard) == m_published.data();
}

void ClipboardPasteboard::_forgetIfReplaced()
{
    // Items written before another program took the clipboard are gone;
    // what is written now starts afresh rather than bringing them back.
    if (m_itemCount == 0 || _ownsContents())
        return;
    m_text.clear();
    m_hasText = false;
    m_image = QImage();
    m_png.clear();
    m_itemCount = 0;
}

void ClipboardPasteboard::_publish()
{
    auto* data = new QMimeData;
    if (m_hasText)
        data->setText(m_text);
    if (!m_image.isNull()) {
        data->setData(pngType, m_png);
        data->setImageData(m_image);
    }
    // The clipboard takes ownership of the data in the next call, so it is only watched here and
    // must not be deleted.
    m_published = data;
    // Used without a null check: both callers have made sure that there is a clipboard.
    _clipboard()->setMimeData(data, QClipboard::Clipboard);
}

} // namespace tarvel
