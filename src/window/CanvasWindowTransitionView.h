#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QWidget>

namespace tarvel {

// What the overlay window shows while it animates in or out: the shroud at
// a part of its dimming, a picture of the panel (with its shadow) at a part
// of its opacity and scaled about its centre, and the captured image flying
// into the canvas, magnified without smoothing. It lies over the window's
// other views for the 0.25 seconds of a transition and lets every click
// through.
class CanvasWindowTransitionView final : public QWidget {
    Q_OBJECT

public:
    explicit CanvasWindowTransitionView(QWidget* parent = nullptr);
    ~CanvasWindowTransitionView() override;

    void setShroudColor(const QColor& color) { m_shroudColor = color; }
    // 0 to 1 of the shroud colour's own alpha.
    void setShroudAlpha(double alpha);

    // The panel's picture covers pictureFrame when the panel stands at
    // panelFrame (both in this view's coordinates).
    void setPanelPicture(const QPixmap& picture, const QRectF& pictureFrame, const QRectF& panelFrame);
    double panelAlpha() const { return m_panelAlpha; }
    void setPanelAlpha(double alpha);
    // Where the panel stands now; the picture follows it.
    QRectF currentPanelFrame() const { return m_currentPanelFrame; }
    void setCurrentPanelFrame(const QRectF& frame);

    // A null image shows none.
    void setZoomImage(const QImage& image);
    bool hasZoomImage() const { return !m_zoomImage.isNull(); }
    QRectF zoomImageFrame() const { return m_zoomImageFrame; }
    void setZoomImageFrame(const QRectF& frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_shroudColor = Qt::transparent;
    double m_shroudAlpha = 0;
    QPixmap m_panelPicture;
    QRectF m_panelPictureFrame;
    QRectF m_panelFrame;
    QRectF m_currentPanelFrame;
    double m_panelAlpha = 0;
    QImage m_zoomImage;
    QRectF m_zoomImageFrame;
};

} // namespace tarvel
