#pragma once

#include "Tool.h"
#include "platform/NotificationCenter.h"

#include <QPointF>

#include <memory>

namespace tarvel {

class GrappleCalculatorProtocol;
class GrappleCalculatorRegistry;
class Line;

// Measures the distance between the image edges around the pointer. While
// the tool is selected a preview grapple follows the mouse: a one-pixel line
// from the nearest edge above (left of) the pointer to the nearest edge below
// (right of) it, found in the canvas's distance planes and stopped early by
// guides and the edges of rectangles. A click places a real grapple there;
// dragging before the release raises the threshold, so that weaker edges
// are passed over.
class GrappleTool final : public Tool {
    Q_OBJECT
    Q_PROPERTY(bool vertical READ isVertical WRITE setVertical NOTIFY verticalChanged)
    Q_PROPERTY(int tolerance READ tolerance WRITE setTolerance NOTIFY toleranceChanged)
    Q_PROPERTY(bool attachesToGuides READ attachesToGuides WRITE setAttachesToGuides NOTIFY attachesToGuidesChanged)

public:
    // Reads "vertical"; a missing value means vertical. The tool hears
    // "ImageDistanceMapReady" from any map for as long as it lives.
    explicit GrappleTool(const QVariantMap& dictionary = {});
    ~GrappleTool() override;

    static QString verticalKey();
    static QString previewGrappleKey();
    static QString newGrappleKey();

    // The calculator of the registry's last registration; kept once found.
    // Null while none is registered.
    static GrappleCalculatorProtocol* calculator();
    // Whether there is a calculator to measure with.
    static bool isEnabled();
    // Looks calculators up in registry from now on (the program's own when
    // null) and forgets the one found so far.
    static void setCalculatorRegistryForTesting(GrappleCalculatorRegistry* registry);

    // The stored orientation.
    bool isVertical() const { return m_vertical; }
    void setVertical(bool vertical);
    // The stored orientation, inverted while the option key is held now.
    bool calculatedIsVertical() const;
    // The threshold a hover or a press measures with.
    quint8 calculatedThreshold() const { return 0; }

    // Kept for the tool's options but read by no computation and never
    // stored, so an options view has no reason to show them.
    int tolerance() const { return m_tolerance; }
    void setTolerance(int tolerance);
    bool attachesToGuides() const { return m_attachesToGuides; }
    void setAttachesToGuides(bool attachesToGuides);

    // Brings the preview in line with the selection, the last mouse point,
    // the option key and the canvas's guides, rectangles and planes.
    void updatePreviewGrapple();

    // The canvas point the preview is computed at; NaN while unknown.
    QPointF lastPreviewGrapplePoint() const { return m_lastPreviewGrapplePoint; }
    const std::shared_ptr<Line>& previewGrapple() const { return m_previewGrapple; }
    // The grapple being placed, between the press and the release.
    const std::shared_ptr<Line>& newGrapple() const { return m_newGrapple; }
    // The line whose computation waits for the distance planes.
    const std::shared_ptr<Line>& waitingLine() const { return m_waitingLine; }

    void writeToDictionary(QVariantMap& dictionary) const override;
    std::optional<QCursor> cursor() const override;
    static const ToolDescription description;

    const ToolDescription* toolDescription() const override { return &description; }
    bool letsObjectViewTrack(const CanvasObjectView* view) const override;
    // Lines, grapples included.
    bool canSelectCanvasObject(const CanvasObject* object) const override;

    void reset() override;
    void didSelect() override;
    void didUnselect() override;
    void canvasWindowDidAppear() override;
    void flagsChangedWithEvent(QKeyEvent* event) override;
    void mouseMovedWithEvent(QMouseEvent* event) override;
    void mouseExitedWithEvent(QEvent* event) override;
    bool mouseDownWithEvent(QMouseEvent* event) override;
    void mouseDraggedWithEvent(QMouseEvent* event) override;
    void mouseUpWithEvent(QMouseEvent* event) override;

signals:
    void verticalChanged(bool vertical);
    void toleranceChanged(int tolerance);
    void attachesToGuidesChanged(bool attachesToGuides);

private:
    void _updateLastPreviewGrapplePointWithCurrentMouseLocation();
    void _updateLine(const std::shared_ptr<Line>& line, QPointF point, quint8 threshold);
    void _removePreviewGrapple();
    void _updateNewGrappleWithEvent(QMouseEvent* event);
    void _handleDistanceMapReady(const Notification& notification);

    bool m_vertical = true;
    int m_tolerance = 0;
    bool m_attachesToGuides = false;
    QPointF m_lastPreviewGrapplePoint;
    std::shared_ptr<Line> m_previewGrapple;
    std::shared_ptr<Line> m_newGrapple;
    std::shared_ptr<Line> m_waitingLine;
    QPointF m_waitingPoint;
    quint8 m_waitingThreshold = 0;
    QPointF m_downPoint;
    QPointF m_originalPoint;
    quint8 m_originalThreshold = 0;
    NotificationToken m_distanceMapObservation;
};

} // namespace tarvel
