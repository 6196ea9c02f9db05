#pragma once

#include "model/CanvasObject.h"

namespace tarvel {

// A guide dragged out of a ruler: a vertical guide at x = offset or a
// horizontal one at y = offset. Its rect is not used.
class Guide final : public CanvasObject {
public:
    // A horizontal guide with offset negative infinity (not placed yet).
    Guide();

    static QString groupName();
    QString kindGroupName() const override { return groupName(); }

    static std::shared_ptr<Guide> guideVertical(bool vertical);
    static std::shared_ptr<Guide> guideWithOffset(double offset, bool vertical);

    bool isVertical() const { return m_vertical; }
    double offset() const { return m_offset; }
    void setOffset(double offset) { setBracketed(m_offset, offset); }

    // Inside the canvas: 0 <= offset < width (vertical) or height; a guide
    // on no canvas is not valid.
    bool isValid() const override;

    void writeToDictionary(QVariantMap& dictionary) const override;
    bool readFromDictionary(const QVariantMap& dictionary) override;

private:
    bool m_vertical = false;
    double m_offset;
};

} // namespace tarvel
