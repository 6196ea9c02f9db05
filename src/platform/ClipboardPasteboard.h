#pragma once

#include "Pasteboard.h"

#include <QMimeData>
#include <QPointer>

class QClipboard;

namespace tarvel {

// The desktop clipboard through QClipboard. Text goes out as text/plain;
// images as image/png bytes and as Qt's image data, so that other programs
// can take whichever image type they ask for. The clipboard carries one
// text and one image at a time: a second string replaces the first.
// Without a QGuiApplication every write fails and every read is empty.
class ClipboardPasteboard final : public Pasteboard {
public:
    ClipboardPasteboard() = default;
    ClipboardPasteboard(const ClipboardPasteboard&) = delete;
    ClipboardPasteboard& operator=(const ClipboardPasteboard&) = delete;

    void clearContents() override;
    bool writeString(const QString& text) override;
    bool writeImage(const QImage& image) override;

    QString string() const override;
    QImage image() const override;
    // While the clipboard still holds what this pasteboard wrote, the
    // number of items written; otherwise the number of kinds (text, image)
    // another program put there.
    int itemCount() const override;


private:
    static QClipboard* _clipboard();
    bool _ownsContents() const;
    void _forgetIfReplaced();
    void _publish();

    QString m_text;
    bool m_hasText = false;
    QImage m_image;
    QByteArray m_png;
    int m_itemCount = 0;
    QPointer<QMimeData> m_published;
};

} // namespace tarvel
