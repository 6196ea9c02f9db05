#pragma once

#include "canvasview/LayerView.h"

#include <QPointer>
#include <vector>

namespace tarvel {

// The canvas window's content view: a plain view that is not flipped
// (subview frames are measured from its bottom edge) and keeps the views it
// is told to fill (the overlay's shroud, the windowed mode's bottom view)
// at its bounds as it resizes.
class CanvasWindowRootView final : public LayerView {
    Q_OBJECT

public:
    explicit CanvasWindowRootView(QWidget* parent = nullptr);
    ~CanvasWindowRootView() override;

    bool isFlipped() const override { return false; }

    // The view gets the bounds now and after every resize.
    void addFillingSubview(QWidget* view);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void layoutSubviews() override;

private:
    void _fill();

    std::vector<QPointer<QWidget>> m_fillingSubviews;
};

} // namespace tarvel
