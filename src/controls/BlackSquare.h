#pragma once

#include <QWidget>

namespace tarvel {

// The dark square that fills the corner where a scroll view's two scroll
// bars meet, continuing their edge lines and lit from its top-left corner.
// Outside a scroll view it is a dark tile with a hairline frame.
class BlackSquare final : public QWidget {
    Q_OBJECT

public:
    explicit BlackSquare(QWidget* parent = nullptr);
    ~BlackSquare() override;

    // Whether its parent is a scroll area, which decides its look.
    bool isInsideScrollView() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarvel
