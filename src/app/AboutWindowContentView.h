#pragma once

#include <QPoint>
#include <QWidget>

#include <optional>

namespace tarvel {

// The About window's content: a vertical gradient from light grey at the
// bottom to white at the top. The window has no title bar, so dragging the
// background moves the window.
class AboutWindowContentView final : public QWidget {
    Q_OBJECT

public:
    explicit AboutWindowContentView(QWidget* parent = nullptr);

    static QColor bottomColor();
    static QColor topColor();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Where the press was, relative to the window, while the window is moved
    // by hand (when the window manager does not move it itself).
    std::optional<QPoint> m_dragOffset;
};

} // namespace tarvel
