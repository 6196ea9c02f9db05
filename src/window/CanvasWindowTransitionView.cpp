/*
 * Paints one moment of a transition from stored values. The setters store a value and ask for a
 * repaint; paintEvent then draws the shroud, the panel picture and the zoom image in that order,
 * so a later layer covers an earlier one. It has no clock of its own: whoever drives the animation
 * sets the values for each step.
 */
#include "window/CanvasWindowTransitionView.h"

#include "platform/PhaseLog.h"

#include <QPainter>

namespace tarvel {

CanvasWindowTransitionView::CanvasWindowTransitionView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

CanvasWindowTransitionView::~CanvasWindowTransitionView() = default;

void CanvasWindowTransitionView::setShroudAlpha(double alpha)
{
    m_shroudAlpha = alpha;
    update();
}

void CanvasWindowTransitionView::setPanelPicture(const QPixmap& picture, const QRectF& pictureFrame, const QRectF& panelFrame)
{
    m_panelPicture = picture;
    m_panelPictureFrame = pictureFrame;
    m_panelFrame = panelFrame;
    // A new picture starts unscaled, at its reference frame, until setCurrentPanelFrame moves it.
    m_currentPanelFrame = panelFrame;
    update();
}

void CanvasWindowTransitionView::setPanelAlpha(double alpha)
{
    m_panelAlpha = alpha;
    update();
}

void CanvasWindowTransitionView::setCurrentPanelFrame(const QRectF& frame)
{
    m_currentPanelFrame = frame;
    update();
}

void CanvasWindowTransitionView::setZoomImage(const QImage& image)
{
    m_zoomImage = image;
    update();
}

void CanvasWindowTransitionView::setZoomImageFrame(const QRectF& frame)
{
    m_zoomImageFrame = frame;
    update();
}

void CanvasWindowTransitionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_shroudAlpha > 0 && m_shroudColor.alpha() > 0) {
        QColor shroud = m_shroudColor;
        // The two alphas multiply: a colour alpha of 0.5 at a shroud alpha of 0.4 fills with 0.2.
        shroud.setAlphaF(float(m_shroudColor.alphaF() * m_shroudAlpha));
        painter.fillRect(rect(), shroud);
    }
    // The test for an empty panel frame also keeps the divisions below from dividing by zero.
    if (!m_panelPicture.isNull() && m_panelAlpha > 0 && !m_panelFrame.isEmpty()) {
        // The picture scales with the panel about the panel's own origin.
        const double scaleX = m_currentPanelFrame.width() / m_panelFrame.width();
        const double scaleY = m_currentPanelFrame.height() / m_panelFrame.height();
        // With the panel at (100, 100) sized 400 x 200 and its picture at (80, 80) sized 440 x
        // 240, a current frame at (200, 150) sized 200 x 100 gives scales of 0.5 and a target at
        // (190, 140) sized 220 x 120.
        const QRectF target(m_currentPanelFrame.x() + (m_panelPictureFrame.x() - m_panelFrame.x()) * scaleX,
            m_currentPanelFrame.y() + (m_panelPictureFrame.y() - m_panelFrame.y()) * scaleY,
            m_panelPictureFrame.width() * scaleX, m_panelPictureFrame.height() * scaleY);
        painter.save();
        painter.setOpacity(m_panelAlpha);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(target, m_panelPicture, QRectF(m_panelPicture.rect()));
        painter.restore();
    }
    if (!m_zoomImage.isNull() && !m_zoomImageFrame.isEmpty()) {
        // The capture's pixels, enlarged or reduced without smoothing.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(m_zoomImageFrame, m_zoomImage);
    }
    // Each frame of a transition is a frame of the canvas window on screen.
    logPhase("transition-frame");
}

} // namespace tarvel
