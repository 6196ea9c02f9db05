#pragma once

#include "canvasview/LayerView.h"
#include "canvasview/WeakLink.h"
#include "platform/NotificationCenter.h"

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractScrollArea;
class QInputEvent;
class QMouseEvent;

namespace tarvel {

class Canvas;
class CanvasObjectView;
class CanvasViewDelegate;
class GestureEventRouter;
class MeasurementLabel;
class MeasurementLabelLayer;

// Shows one canvas: the screenshot enlarged by the magnification with
// nearest-neighbour sampling, above it one object view per canvas object in
// a fixed stacking order, the resize knobs of the selection and the
// measurement labels. It converts between its own coordinates (points, y
// down) and canvas coordinates (screenshot pixels): one canvas pixel is
// s = magnification ÷ backing scale factor points wide. It decides the
// cursor and passes mouse events on the empty canvas and the object views'
// tracking questions to its delegate.
//
// One canvas pixel at magnification m is m device pixels, so the mouse is
// read to the device pixel: from the window position Qt keeps in every
// mouse event, and from the window system for the current mouse location.
// On a screen of fractional scale the view's bounds start at the device
// pixel nearest its top-left corner (LayerView::alignsBoundsToDevicePixels),
// so that what is drawn at a device pixel is the pixel a press there
// measures.
//
// The view is the widget of a scroll area (QAbstractScrollArea). It paints
// only the exposed part of the screenshot, so a frame costs the same at any
// magnification. Object views are painted items, and so are the labels,
// above them all (MeasurementLabelLayer).
class CanvasView final : public LayerView {
    Q_OBJECT

public:
    explicit CanvasView(std::shared_ptr<Canvas> canvas = nullptr, QWidget* parent = nullptr);
    CanvasView(const QRectF& frame, std::shared_ptr<Canvas> canvas, QWidget* parent = nullptr);
    ~CanvasView() override;

    const std::shared_ptr<Canvas>& canvas() const { return m_canvas; }

    // Held weakly: reads as null once the delegate is gone.
    CanvasViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(CanvasViewDelegate* delegate);

    // 1 at creation.
    double magnification() const { return m_magnification; }
    // A different value resizes the view, lays it out again and updates the
    // cursor; an equal one does nothing.
    void setMagnification(double magnification);
    // Zooms so that the canvas point stays under the mouse (pinch zooming);
    // without the mouse over the view the scroll offset stays as it was.
    void setMagnificationPinnedAtCanvasPoint(double magnification, QPointF canvasPoint);
    // Zooms and scrolls so that the canvas point is in the middle of the
    // scroll area; an equal magnification neither zooms nor scrolls.
    void setMagnificationCenteredAtCanvasPoint(double magnification, QPointF canvasPoint);
    // Size = canvas size × s, unrounded (the widget covers it in whole points).
    void sizeToFit();
    QSizeF exactSize() const { return m_exactSize; }
    // The canvas point in the middle of the visible part.
    QPointF canvasPointAtCenter() const;

    // Device pixels per point of the window (the screen's scale factor).
    double backingScaleFactor() const;
    // s: points per canvas pixel.
    double pointsPerCanvasPixel() const;

    QPointF canvasPointForPoint(QPointF point) const;
    // Both coordinates rounded to whole pixels, halves away from zero.
    QPointF roundedCanvasPointForPoint(QPointF point) const;
    QPointF canvasPointForEvent(const QMouseEvent* event) const;
    QPointF roundedCanvasPointForEvent(const QMouseEvent* event) const;
    // The view point of a canvas point.
    QPointF pointForCanvasPoint(QPointF canvasPoint) const;
    // True, with the unrounded canvas point of the mouse, when the mouse is
    // over the view; false (point untouched) otherwise.
    bool convertMouseLocationToCanvasPoint(QPointF* point) const;
    // The same event with its position in this view's widget coordinates,
    // to the device pixel, from the widget that received it (a ruler, a
    // label); without one, from its global position. Its global position is
    // the exact position's.
    std::unique_ptr<QMouseEvent> convertedMouseEvent(const QMouseEvent* event, const QWidget* receiver) const;

    // The topmost object view under the point (view coordinates) that the
    // delegate lets track, or null.
    CanvasObjectView* canvasObjectHitTest(QPointF point);
    // Sets the cursor for the mouse location now.
    void invalidateCursors();

    // The view is kept (and owned) until removed; removal releases it once
    // control returns to the event loop, so a view may be removed during
    // its own gesture.
    void addCanvasObjectView(CanvasObjectView* view);
    void addCanvasObjectViews(const std::vector<CanvasObjectView*>& views);
    void removeCanvasObjectView(CanvasObjectView* view);
    void updateCanvasObjectView(CanvasObjectView* view);
    // Topmost first.
    const std::vector<CanvasObjectView*>& canvasObjectViews() const { return m_canvasObjectViews; }
    // In the order they were made.
    const std::vector<MeasurementLabel*>& measurementLabels() const;
    MeasurementLabel* measurementLabelForGUID(const QString& GUID) const;
    // The label's frame from the last layout.
    QRectF measurementLabelFrame(const MeasurementLabel* label) const;

    // Called by a newborn view when its creation gesture ends.
    void makeVisibleAndPopInLabelForView(CanvasObjectView* view);

    // Called by object views; each forwards to the delegate.
    CanvasObjectView* duplicateObjectView(CanvasObjectView* view);
    void objectViewDoubleClick(CanvasObjectView* view);
    bool shouldTrackObjectView(CanvasObjectView* view);
    void willTrackObjectView(CanvasObjectView* view);
    void didTrackObjectView(CanvasObjectView* view);

    // Gestures. While one runs, every left drag and the release (whichever
    // widget receives them), and for object gestures every key and modifier
    // change, reach handler in order, converted into this view's
    // coordinates, until it answers true; completion then runs. Other input
    // waits until the gesture is over.
    using GestureHandler = std::function<bool(QInputEvent*)>;
    void beginGestureTracking(GestureHandler handler, bool receivesKeys, std::function<void()> completion);
    bool isTrackingGesture() const;

    // The scroll area showing this view, or null.
    QAbstractScrollArea* enclosingScrollArea() const;
    // The part of the view inside the scroll area's viewport.
    QRectF visibleRect() const;

    // Runs the pending layout now.
    void layoutNow();
    // The screenshot as painted: opaque pixels in the painting format.
    const QImage& displayImage() const { return m_displayImage; }

protected:
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contentScaleFactorDidChange() override;

private:
    friend class CanvasObjectView;

    void _setNeedsDisplayForObjectView(const CanvasObjectView* view);
    void _setNeedsDisplayInRect(const QRectF& rect);
    void _setNeedsDisplayInGatheredAreas();
    QRectF _paintedArea(const CanvasObjectView* view) const;
    void _drawScreenshot(QPainter& painter, const QRectF& dirtyRect);
    void _mouseDown(QMouseEvent* event);
    void _handlePress(QMouseEvent* event);
    void _sortCanvasObjectViews();
    void _layoutObjectViews();
    void _layoutMeasurementLabels();
    void _recomputeCursorRects();
    void _preferencesDidChange();
    void _scrollTo(QPointF point);
    // Sets the magnification; the size of the scroll area's viewport when it
    // changed and there is a scroll area, none otherwise.
    std::optional<QSize> _changeMagnificationInScrollArea(double magnification);
    void _scrollToCenter(QPointF point, QSize clip);
    bool _isMouseOverView(QPointF* location) const;
    CanvasObjectView* _objectViewAtPoint(QPointF point) const;

    std::shared_ptr<Canvas> m_canvas;
    WeakLink<CanvasViewDelegate> m_delegate;
    double m_magnification = 1;
    QSizeF m_exactSize;
    QImage m_displayImage;
    bool m_firstFramePainted = false; // for the phase log
    // Scratch for the blocks of magnified pixels, kept between frames.
    QImage m_blockImage;
    std::vector<CanvasObjectView*> m_canvasObjectViews;
    std::unique_ptr<MeasurementLabelLayer> m_labelLayer;
    bool m_needsObjectViewReorder = false;
    // The backing scale factor of the last layout.
    bool m_hasLaidOut = false;
    double m_layoutScaleFactor = 0;
    // While laying out, the areas to repaint are kept here and asked for
    // at the end.
    bool m_gatheringDisplay = false;
    std::vector<QRectF> m_gatheredAreas;
    GestureEventRouter* m_gestureRouter = nullptr;
    NotificationToken m_preferencesObserver;
};

} // namespace tarvel
