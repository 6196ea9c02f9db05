#pragma once

#include <QHash>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

namespace tarvel {

class CanvasObjectView;
class MeasurementLabel;

// The measurement labels of one canvas view, drawn by it above every object
// view: one MeasurementLabel per object view that has a label style, in
// the order they were made (later ones lie above earlier ones). The layer
// places them, paints those under a dirty area, finds the one under a point
// and asks the canvas view to repaint where a label moved, changed, showed
// or hid.
class MeasurementLabelLayer final {
public:
    // Asks for the area (canvas view coordinates) to be painted again. A
    // layout or a change of every text asks for many at once, which the
    // canvas view gathers.
    using DisplayRequest = std::function<void(const QRectF&)>;

    explicit MeasurementLabelLayer(DisplayRequest setNeedsDisplayInRect);
    ~MeasurementLabelLayer();
    MeasurementLabelLayer(const MeasurementLabelLayer&) = delete;
    MeasurementLabelLayer& operator=(const MeasurementLabelLayer&) = delete;

    // Makes the label of the view when its style shows one: a zero frame,
    // hidden as the view says, found under its object's GUID.
    MeasurementLabel* addLabelForView(CanvasObjectView* view);
    // Room for this many more labels, when views come in bulk.
    void reserve(size_t more);
    // The label under the view's object's GUID goes; it is released once
    // control returns to the event loop.
    void removeLabelForView(const CanvasObjectView* view);

    // In the order they were made.
    const std::vector<MeasurementLabel*>& labels() const { return m_labels; }
    MeasurementLabel* labelForGUID(const QString& GUID) const { return m_labelsByGUID.value(GUID); }

    // Places every label on its view's frame: centred, shown unless the view
    // hides it, and a line's label slid along its line off the lines of the
    // other orientation among views (the canvas view's, topmost first).
    void layout(const std::vector<CanvasObjectView*>& views);

    // Every label's measurement changed (the scale setting).
    void updateTexts();

    // Paints the shown labels whose painted area meets dirtyRect; the
    // painter is in canvas view coordinates.
    void paint(QPainter& painter, const QRectF& dirtyRect) const;

    // The topmost shown label whose frame holds the point, or null.
    MeasurementLabel* labelAtPoint(QPointF point) const;

private:
    friend class MeasurementLabel;

    void _labelNeedsDisplay(const QRectF& before, const QRectF& now);
    void _labelWillGo(MeasurementLabel* label);

    DisplayRequest m_setNeedsDisplayInRect;
    std::vector<MeasurementLabel*> m_labels;
    QHash<QString, MeasurementLabel*> m_labelsByGUID;
};

} // namespace tarvel
