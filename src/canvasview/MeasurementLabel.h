#pragma once

#include "canvasview/EdgeInsets.h"
#include "canvasview/Layer.h"
#include "canvasview/MeasurementLabelOwner.h"
#include "canvasview/WeakLink.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace tarvel {

class MeasurementLabelLayer;

// The small dark pill beside a line or rectangle that shows its measurement.
// The text is made again from the owning view's object whenever the label
// is measured, so updateText() is the only invalidation a change of the
// object or of the scale setting needs.
//
// A label is no widget: it keeps its frame, visibility and animations, and
// whatever draws it (the canvas view's label layer) paints it with paint()
// and is told when its painted area needs drawing again. Presses on it are
// routed by the canvas view to the owning view.
class MeasurementLabel final : public QObject, private Layer::Observer {
    Q_OBJECT

public:
    explicit MeasurementLabel(const QRectF& frame = QRectF(), QObject* parent = nullptr);
    ~MeasurementLabel() override;

    // Held weakly.
    MeasurementLabelOwner* owningObjectView() const { return m_owningObjectView.get(); }
    void setOwningObjectView(MeasurementLabelOwner* view);

    // The measurement changed: asks for a new size, layout and drawing.
    void updateText();
    void doPopInAnimationWithDuration(double seconds);

    // ceil(text width) + 12 by ceil(text height) + 4; 12 × 4 without text.
    QSizeF intrinsicContentSize() const;
    // The same as of the last updateText() (or the first asking), without
    // making the text again: what the layout of many labels asks for.
    QSizeF layoutContentSize() const;

    // The current measurement text; null when there is no owner or its style
    // shows no measurement.
    QString text() const;

    // Where the label lies, in the coordinates of what draws it.
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame);
    // (0, 0) and the frame's size.
    QRectF bounds() const { return QRectF(QPointF(), m_frame.size()); }

    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    void setVisible(bool visible) { setHidden(!visible); }
    void hide() { setHidden(true); }
    void show() { setHidden(false); }

    // The layer follows the frame at the next layout.
    bool needsLayout() const { return m_needsLayout; }
    void layoutIfNeeded();

    // How far beyond its frame the label paints: the pop-in's overshoot.
    EdgeInsets drawingOutsets() const { return m_drawingOutsets; }
    // The frame with the outsets: all the label may paint.
    QRectF paintedArea() const { return m_drawingOutsets.outset(m_frame); }

    // Paints the pill and the text at the frame, in the painter's
    // coordinates (those of the frame), as the layer's animations show it now.
    void paint(QPainter& painter) const;

    // Where the pill and text are drawn; it carries the pop-in animations.
    Layer& sublayer() { return m_sublayer; }
    const Layer& sublayer() const { return m_sublayer; }

private:
    friend class MeasurementLabelLayer;

    struct TextAttributes {
        QFont font;
        QColor foreground;
        Qt::Alignment alignment;
        double lineSpacing;
        double maximumLineHeight;
        // Of the font, worked out once: the height of a line, at most
        // maximumLineHeight, and its baseline below the line's top.
        double lineHeight;
        double baseline;
    };

    static const TextAttributes& _attributes();
    QSizeF _textSize(const QString& text) const;
    QSizeF _pillSize(const QString& text) const;
    // The text as of the last updateText(): layout and painting ask for it
    // of every label on every pass, and only updateText() changes it.
    const QString& _currentText() const;

    void layerNeedsDisplay() override { _setNeedsDisplay(); }
    void layerAnimationsDidEnd() override { _updateDrawingOutsets(); }

    void _drawLayer(QPainter& painter, const Layer& layer) const;
    // What paint() draws, for a painter the layer has readied for many
    // labels (antialiased shapes and text, in base's coordinates), with no
    // state saved and restored: false, drawing nothing, while an animation
    // is under way. The painter's transform and pen are left changed.
    bool _paintUnanimated(QPainter& painter, const QTransform& base) const;
    void _drawText(QPainter& painter, const QString& text, const QPointF& origin) const;
    void _updateDrawingOutsets();
    // Tells the layer that draws the label that the area it painted, and
    // the one it paints now, need drawing.
    void _setNeedsDisplay();
    void _setLayer(MeasurementLabelLayer* layer);

    // The last text measured and its size: layout and painting ask for the
    // size of every label on every pass, and the text seldom changes
    // between them.
    mutable QString m_measuredText;
    mutable QSizeF m_measuredTextSize;
    mutable QString m_currentText;
    mutable bool m_hasCurrentText = false;
    QRectF m_frame;
    // What was last painted, so that a move or a hide repaints it.
    QRectF m_paintedArea;
    EdgeInsets m_drawingOutsets;
    bool m_hidden = false;
    bool m_needsLayout = false;
    Layer m_sublayer;
    WeakLink<MeasurementLabelOwner> m_owningObjectView;
    MeasurementLabelLayer* m_layer = nullptr;
};

} // namespace tarvel
