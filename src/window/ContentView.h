#pragma once

#include "window/RoundedPanelView.h"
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
class ContentView final : public RoundedPanelView {
    Q_OBJECT

public:
    explicit ContentView(QWidget* parent = nullptr);
    explicit ContentView(const QRectF& frame, QWidget* parent = nullptr);
    ~ContentView() override;

    bool isFlipped() const override { return false; }

    ContentViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ContentViewDelegate* delegate) { m_delegate = delegate; }



    // The outline of the view in its widget coordinates: its frame's
    // rectangle with the rounded corners.
    QPainterPath outline() const;

protected:
    void cornerRadiusDidChange() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _updateMask();

    WeakLink<ContentViewDelegate> m_delegate;
};

} // namespace tarvel
