#pragma once

#include "model/CanvasObject.h"

namespace tarvel {

// A measured line along its rectangle: vertical lines measure the height,
// horizontal ones the width; the other side is the thickness. A preview
// line is the grapple's live line, never stored.
class Line final : public CanvasObject {
public:
    // A horizontal, non-preview line.
    Line();

    static QString groupName();
    QString kindGroupName() const override { return groupName(); }

    static std::shared_ptr<Line> lineVertical(bool vertical);

    bool isVertical() const { return m_vertical; }
    bool isPreview() const { return m_preview; }
    void setPreview(bool preview) { setBracketed(m_preview, preview); }
    double length() const { return m_vertical ? rect().height() : rect().width(); }

    bool isSelectable() const override { return true; }
    bool isPersistent() const override { return CanvasObject::isPersistent() && !m_preview; }
    // Null for a preview line.
    std::shared_ptr<CanvasObject> duplicate() const override;
    // Writes the number text of the length.
    bool writeToPasteboard(Pasteboard& pasteboard) const override;

    void writeToDictionary(QVariantMap& dictionary) const override;
    bool readFromDictionary(const QVariantMap& dictionary) override;

private:
    bool m_vertical = false;
    bool m_preview = false;
};

} // namespace tarvel
