#pragma once

#include "controls/VectorImage.h"

#include <QAbstractButton>

namespace tarvel {

// A borderless momentary-change button that is just its artwork: one image
// normally and the other while it is held down, stretched over the button.
class ImageButton final : public QAbstractButton {
    Q_OBJECT

public:
    ImageButton(const VectorImage& image, const VectorImage& pressedImage, QWidget* parent = nullptr);
    ~ImageButton() override;

    VectorImage image() const { return m_image; }
    VectorImage pressedImage() const { return m_pressedImage; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const VectorImage m_image;
    const VectorImage m_pressedImage;
};

} // namespace tarvel
