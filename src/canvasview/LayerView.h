#pragma once

#include "canvasview/EdgeInsets.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace tarvel {

// The base of the system's own views. Beyond a plain widget it offers:
//
// - An exact frame in points. Frames may be fractional; the widget covers
//   the enclosing whole-point rectangle and shifts its painting and its
//   subviews so that they fall exactly on the frame. A frame lies in the
//   superview's coordinates, measured from its bottom edge when the
//   superview is a LayerView that is not flipped.
// - Coalesced layout: setNeedsLayout() asks for one layoutSubviews() in a
//   later turn of the event loop, however often it is called before then;
//   layoutIfNeeded() runs a pending layout now.
// - Drawing through drawRect() in bounds coordinates (always y down, as
//   Qt paints), over an optional background colour.
class LayerView : public QWidget {
    Q_OBJECT

public:
    explicit LayerView(QWidget* parent = nullptr);
    explicit LayerView(const QRectF& frame, QWidget* parent = nullptr);
    ~LayerView() override;

    QRectF frame() const;
    void setFrame(const QRectF& frame);
    // (0, 0) and the frame's size.
    QRectF bounds() const;

    // Whether y grows downward in the bounds. Only frames of subviews and the
    // point conversions follow it; painting is always y down.
    virtual bool isFlipped() const { return true; }

    // Between widget coordinates (Qt's, from the widget's top-left corner)
    // and bounds coordinates.
    QPointF convertFromWidget(const QPointF& widgetPoint) const;
    QPointF convertToWidget(const QPointF& boundsPoint) const;
    // A point in another view's bounds coordinates (or, when that view is not
    // a LayerView, its widget coordinates; when null, the window's) converted
    // into this view's bounds coordinates.
    QPointF convertPointFromView(const QPointF& point, const QWidget* view) const;
    // The rectangle mirrored about the middle of the bounds' height: turns a
    // y-up rectangle into the y-down one painting uses, and back.
    QRectF flippedRect(const QRectF& rect) const;

    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    // Runs a pending layout of this view now, then those of its LayerView
    // subviews, parents before children.
    void layoutIfNeeded();

    void setNeedsDisplay();
    void setNeedsDisplayInRect(const QRectF& boundsRect);

    // Device pixels per point of the screen that shows the view.
    double contentScaleFactor() const;

    // Whether the bounds start at the device pixel boundary nearest the
    // widget's top-left corner rather than at the corner itself (see
    // DevicePixelAlignmentOffset): painting, subviews and the point
    // conversions then move by less than a device pixel on screens of
    // fractional scale, so that what is drawn at whole device pixels of the
    // bounds is drawn on whole device pixels of the screen. Off by default.
    bool alignsBoundsToDevicePixels() const { return m_alignsBoundsToDevicePixels; }
    void setAlignsBoundsToDevicePixels(bool aligns);

    // A clear colour (the default) leaves the view transparent.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

    // How far outside its bounds the view may paint (an animation's
    // overshoot, say). Presses there reach the superview, not this view.
    EdgeInsets drawingOutsets() const { return m_drawingOutsets; }
    void setDrawingOutsets(const EdgeInsets& outsets);

protected:
    // Called once per pending layout. Overrides place their subviews and call
    // the base first; the base places nothing.
    virtual void layoutSubviews() { }
    // Draws the view's content over its background; the painter is in bounds
    // coordinates and is also GraphicsContext::current() meanwhile.
    virtual void drawRect(QPainter& painter, const QRectF& dirtyRect);
    // The screen's scale factor changed (or the view first learnt it); the
    // base asks for layout and display.
    virtual void contentScaleFactorDidChange();

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool _ownsGeometry() const;
    QPointF _frameOffset() const;
    QPointF _contentOffset() const;
    QRectF _frameFromGeometry() const;
    QRectF _widgetRectInSuperview(const QRectF& frame) const;
    void _applyFrame();
    void _reapplySubviewFrames();
    QPointF _deviceAlignment() const;
    void _checkDeviceAlignment();
    void _checkContentScaleFactor();
    void _runScheduledLayout();

    QRectF m_frame;
    QRect m_appliedGeometry;
    QPointF m_contentOffset;
    bool m_hasFrame = false;
    EdgeInsets m_drawingOutsets;
    QColor m_backgroundColor = Qt::transparent;
    bool m_needsLayout = false;
    bool m_layoutScheduled = false;
    double m_lastContentScaleFactor = 0;
    bool m_alignsBoundsToDevicePixels = false;
    // The alignment the subviews' widgets were last placed with.
    QPointF m_appliedAlignment;
};

} // namespace tarvel
