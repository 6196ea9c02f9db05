#pragma once

#include "canvasview/LayerView.h"
#include "canvasview/WeakLink.h"
#include "window/ContentViewDelegate.h"

#include <QPainterPath>

namespace tarvel {

// A plain panel view of the overlay window: the dimming shroud over the
// whole screen, or the rounded panel that holds the top bar and the canvas.
// It is not flipped (subview frames are measured from its bottom edge),
// reports a left click to its delegate on the release, and draws its
// background colour within its corner radius. A rounded view also keeps its
// subviews inside its rounded shape.
class ContentView final : public LayerView {
    Q_OBJECT

public:
    explicit ContentView(QWidget* parent = nullptr);
    explicit ContentView(const QRectF& frame, QWidget* parent = nullptr);
    ~ContentView() override;

    bool isFlipped() const override { return false; }

    ContentViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ContentViewDelegate* delegate) { m_delegate = delegate; }

    // The colour filling the view within its corner radius; clear at
    // creation. Kept here rather than in the base, whose fill is square.
    QColor backgroundColor() const { return m_fillColor; }
    void setBackgroundColor(const QColor& color);

    // 0 at creation.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);

    // The outline of the view in its widget coordinates: its frame's
    // rectangle with the rounded corners.
    QPainterPath outline() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _updateMask();

    WeakLink<ContentViewDelegate> m_delegate;
    QColor m_fillColor = Qt::transparent;
    double m_cornerRadius = 0;
};

} // namespace tarvel
