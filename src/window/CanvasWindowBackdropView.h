#pragma once

#include <QPixmap>
#include <QWidget>

namespace tarvel {

// What the overlay shows behind its shroud when the window system cannot
// let the screen show through: the picture of the screen taken just before
// the overlay came up. Clicks pass through it to the shroud.
class CanvasWindowBackdropView final : public QWidget {
    Q_OBJECT

public:
    explicit CanvasWindowBackdropView(QWidget* parent = nullptr);
    ~CanvasWindowBackdropView() override;

    QPixmap picture() const { return m_picture; }
    // A null picture paints nothing.
    void setPicture(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};

} // namespace tarvel
