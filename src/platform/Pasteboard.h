#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace tarvel {

// The general pasteboard. Writers clear it first, so what they write
// replaces what was there.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // The system clipboard (text as text/plain, images as image/png).
    static Pasteboard& generalPasteboard();

    virtual void clearContents() = 0;
    virtual bool writeString(const QString& text) = 0;
    // The image's device pixel ratio tells its size in points.
    virtual bool writeImage(const QImage& image) = 0;

    virtual QString string() const = 0;
    virtual QImage image() const = 0;
    // The number of items written since the last clearContents.
    virtual int itemCount() const = 0;
};

} // namespace tarvel
