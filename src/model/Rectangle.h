#pragma once

#include "model/CanvasObject.h"

namespace tarvel {

// A measured rectangle.
class Rectangle final : public CanvasObject {
public:
    Rectangle();

    static QString groupName();
    QString kindGroupName() const override { return groupName(); }

    static std::shared_ptr<Rectangle> rectangle();

    bool isSelectable() const override { return true; }
    // Width > 0 or height > 0.
    bool isValid() const override;
    std::shared_ptr<CanvasObject> duplicate() const override;
    // Writes the copy text of width and height.
    bool writeToPasteboard(Pasteboard& pasteboard) const override;
};

} // namespace tarvel
