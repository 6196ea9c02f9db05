#pragma once

#include <QGraphicsEffect>

namespace tarvel {

// Gives everything a widget draws a hard black shadow one point below it,
// without blur: the dark text style, for widgets whose drawing the
// platform does (the text field's text, selection and insertion point).
class DarkTextShadowEffect final : public QGraphicsEffect {
    Q_OBJECT

public:
    explicit DarkTextShadowEffect(QObject* parent = nullptr);
    ~DarkTextShadowEffect() override;

protected:
    void draw(QPainter* painter) override;
};

} // namespace tarvel
