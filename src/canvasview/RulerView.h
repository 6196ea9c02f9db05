#pragma once

#include "canvasview/RulerViewDelegate.h"
#include "canvasview/WeakLink.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QWidget>

#include <optional>

class QPainter;

namespace tarvel {

// A dark strip along the top (horizontal) or the left side (vertical) of the
// canvas with tick marks and numbers in screenshot pixels, following the
// canvas's scroll offset and magnification. The numbers are the measurement
// text of each pixel, so the scale setting changes them but not where the
// marks are. Drawing happens in y-down coordinates with the inner edge (next
// to the canvas) at the bottom of a horizontal ruler and the right of a
// vertical one.
class RulerView final : public QWidget {
    Q_OBJECT

public:
    explicit RulerView(QWidget* parent = nullptr);
    ~RulerView() override;

    bool isVertical() const { return m_vertical; }
    // Does not redraw; the owner sets it before the ruler is shown.
    void setVertical(bool vertical);

    // Points along the ruler of the screenshot's coordinate 0: minus the
    // scroll position. Setting a new value redraws; an equal one does not.
    double offset() const { return m_offset; }
    void setOffset(double offset);

    double magnification() const { return m_magnification; }
    void setMagnification(double magnification);

    RulerViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(RulerViewDelegate* delegate);

    // Device pixels per point of the window's screen.
    double backingScaleFactor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void drawRect(QPainter& painter, const QRectF& dirtyRect);
    void _drawBackgroundInContext(QPainter& painter);
    void _drawTickMarksInContext(QPainter& painter);
    void _drawOverlayInContext(QPainter& painter);
    void _drawNumber(QPainter& painter, const QString& text, double position);
    const QImage& _numberImage(const QString& text, double ratio);
    const QFont& _numberFont() const;
    void _updateCursor();

    bool m_vertical = false;
    double m_offset = 0;
    double m_magnification = 1;
    WeakLink<RulerViewDelegate> m_delegate;
    bool m_tracking = false;

    mutable std::optional<QFont> m_numberFont;
    // Rendered numbers with their soft shadows, at one device pixel ratio.
    QHash<QString, QImage> m_numberImages;
    double m_numberImagesRatio = 0;
};

} // namespace tarvel
