#pragma once

#include "canvasview/LayerView.h"

#include <QImage>

namespace tarvel {

// The picture of a thumbnail view: its image stretched over the whole
// bounds, like layer contents with the "resize" gravity.
class ThumbnailImageView final : public LayerView {
    Q_OBJECT

public:
    explicit ThumbnailImageView(QWidget* parent = nullptr);
    ~ThumbnailImageView() override;

    QImage image() const { return m_image; }
    void setImage(const QImage& image);

protected:
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;

private:
    QImage m_image;
};

} // namespace tarvel
