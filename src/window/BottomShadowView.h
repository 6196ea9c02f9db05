#pragma once

#include <QWidget>

namespace tarvel {

// A strip of shadow placed in the window's layout: the "BottomShadow"
// artwork stretched to the view's bounds in both directions independently.
// Clicks pass through it.
class BottomShadowView final : public QWidget {
    Q_OBJECT

public:
    explicit BottomShadowView(QWidget* parent = nullptr);
    ~BottomShadowView() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarvel
