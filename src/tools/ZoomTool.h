#pragma once

#include "Tool.h"

namespace tarvel {

// Zooms in or out one level about the clicked point.
class ZoomTool final : public Tool {
    Q_OBJECT
    Q_PROPERTY(bool zoomsIn READ zoomsIn WRITE setZoomsIn NOTIFY zoomsInChanged)

public:
    // Reads "zoomsIn"; a missing value means zooming in.
    explicit ZoomTool(const QVariantMap& dictionary = {});

    static QString zoomsInKey();

    // The stored direction.
    bool zoomsIn() const { return m_zoomsIn; }
    void setZoomsIn(bool zoomsIn);
    // The stored direction, inverted while the option key is held now.
    bool calculatedZoomsIn() const;

    void writeToDictionary(QVariantMap& dictionary) const override;
    std::optional<QCursor> cursor() const override;
    static const ToolDescription description;

    const ToolDescription* toolDescription() const override { return &description; }
    bool canSelectCanvasObject(const CanvasObject* object) const override;
    // The press is tracked (the base answer) so that the release arrives:
    // it zooms one level about the released point.
    void mouseUpWithEvent(QMouseEvent* event) override;

signals:
    void zoomsInChanged(bool zoomsIn);

private:
    bool m_zoomsIn = true;
};

} // namespace tarvel
