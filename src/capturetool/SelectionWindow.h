#pragma once

#include <QBackingStore>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWindow>

#include <optional>

namespace tarvel {

class SelectionSession;

// One frameless window over one whole screen, above everything, showing the
// screen's frozen picture pixel for pixel, the selection on it and the loupe
// while the pointer is over it. It paints in device pixels, once in full
// when first shown, later only what changed, so that dragging stays smooth
// on large screens; when the window system asks for pixels it already has
// it only sends them again. Input goes to the session.
class SelectionWindow final : public QWindow {
    Q_OBJECT
public:
    // The picture may come later (setPicture), if the window shows a pixmap
    // of the screen meanwhile.
    SelectionWindow(SelectionSession* session, int area, QScreen* screen, QImage picture);

    // Has the X server paint the window with the pixmap of the frozen
    // screen, so that it shows when mapped without being painted here.
    bool showPixmapAsBackground(quint32 pixmap);
    void setPicture(QImage picture);

    // The selection in this picture's pixels, if it lies on this screen.
    // While dimmed, everything outside the selection is shaded.
    void setSelection(std::optional<QRect> selection, bool dimmed);
    // The pixel under the pointer, if it is over this screen, the
    // coordinates to show for it and the corner of the pointer the loupe
    // should go to.
    void setPointer(std::optional<QPoint> pixel, const QString& text, Qt::Corner loupeCorner);

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    qreal scale() const;
    QRect sizeLabelRect(const QRect& selection) const;
    QRect loupeRect() const;
    void updateDevicePixels(const QRegion& region);
    void render(const QRegion& region);
    void paint(QPainter& painter, const QRegion& region);
    void paintSelection(QPainter& painter, const QRect& selection);

    SelectionSession* m_session;
    int m_area;
    QBackingStore m_backingStore;
    // What needs painting at the next update request, in points.
    QRegion m_dirty;
    QImage m_picture;
    std::optional<QRect> m_selection;
    bool m_dimmed = false;
    std::optional<QPoint> m_pointer;
    QString m_pointerText;
    Qt::Corner m_loupeCorner = Qt::BottomRightCorner;
    bool m_exposed = false;
    bool m_painted = false;
    bool m_backgroundShowsPicture = false;
};

} // namespace tarvel
