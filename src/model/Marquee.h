#pragma once

#include "model/CanvasObject.h"

namespace tarvel {

// The selection marquee: never stored, never recorded for undo.
class Marquee final : public CanvasObject {
public:
    Marquee();

    static QString groupName();
    QString kindGroupName() const override { return groupName(); }

    // Width > 0 or height > 0.
    bool isValid() const override;
    bool participatesInUndo() const override { return false; }
    bool isPersistent() const override { return false; }

    // The screenshot pixels under the rectangle (widened to whole pixels
    // and cut to the image), as an image whose size in points is its pixel
    // size divided by the primary screen's scale factor. False when the
    // marquee is not valid, is on no canvas with a screenshot, or lies
    // outside the image.
    bool writeToPasteboard(Pasteboard& pasteboard) const override;
    // The image writeToPasteboard writes; null when there is none.
    QImage copiedImage() const;
};

} // namespace tarvel
