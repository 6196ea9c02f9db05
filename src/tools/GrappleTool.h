#pragma once

#include "Tool.h"

namespace tarvel {

// Measures the distance between the image edges around the pointer.
class GrappleTool final : public Tool {
    Q_OBJECT
    Q_PROPERTY(bool vertical READ isVertical WRITE setVertical NOTIFY verticalChanged)

public:
    // Reads "vertical"; a missing value means vertical.
    explicit GrappleTool(const QVariantMap& dictionary = {});

    static QString verticalKey();

    // The stored orientation.
    bool isVertical() const { return m_vertical; }
    void setVertical(bool vertical);
    // The stored orientation, inverted while the option key is held now.
    bool calculatedIsVertical() const;

    void writeToDictionary(QVariantMap& dictionary) const override;
    std::optional<QCursor> cursor() const override;
    QString name() const override;
    char16_t shortcutKey() const override;
    // Lines, grapples included.
    bool canSelectCanvasObject(const CanvasObject* object) const override;
    bool mouseDownWithEvent(QMouseEvent* event) override;

signals:
    void verticalChanged(bool vertical);

private:
    bool m_vertical = true;
};

} // namespace tarvel
