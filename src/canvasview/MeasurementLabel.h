#pragma once

#include "canvasview/Layer.h"
#include "canvasview/LayerView.h"
#include "canvasview/MeasurementLabelOwner.h"
#include "canvasview/WeakLink.h"

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>

#include <optional>

class QMouseEvent;

namespace tarvel {

// The small dark pill beside a line or rectangle that shows its measurement.
// The text is made again from the owning view's object whenever the label
// is measured or drawn, so updateText() is the only invalidation a change of
// the object or of the scale setting needs.
//
// A press on the label acts as a press on its owning view: when the owner
// is a widget, the press and the drags, release and double click after it
// are sent to it, in its coordinates. Otherwise (no owner, or an owner that
// is painted by the canvas view) they reach the label's superview, which
// hands them on.
class MeasurementLabel final : public LayerView {
    Q_OBJECT

public:
    explicit MeasurementLabel(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~MeasurementLabel() override;

    // Held weakly.
    MeasurementLabelOwner* owningObjectView() const { return m_owningObjectView.get(); }
    void setOwningObjectView(MeasurementLabelOwner* view);

    // The measurement changed: asks for a new size, layout and drawing.
    void updateText();
    void doPopInAnimationWithDuration(double seconds);

    // ceil(text width) + 12 by ceil(text height) + 4; 12 × 4 without text.
    QSizeF intrinsicContentSize() const;
    QSize sizeHint() const override;

    // The current measurement text; null when there is no owner or its style
    // shows no measurement.
    QString text() const;

    // Where the pill and text are drawn; it carries the pop-in animations.
    Layer& sublayer() { return m_sublayer; }
    const Layer& sublayer() const { return m_sublayer; }

protected:
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct TextAttributes {
        QFont font;
        QColor foreground;
        Qt::Alignment alignment;
        double lineSpacing;
        double maximumLineHeight;
    };

    const QFont& _font() const;
    const TextAttributes& _attributes() const;
    QSizeF _textSize(const QString& text) const;
    QSizeF _pillSize(const QString& text) const;

    void _drawLayer(QPainter& painter, const Layer& layer);
    void _drawText(QPainter& painter, const QString& text, const QPointF& origin);
    void _updateDrawingOutsets();
    bool _forwardToOwningView(QMouseEvent* event);

    mutable std::optional<QFont> m_font;
    mutable std::optional<TextAttributes> m_attributes;
    // The last text measured and its size: layout asks for the size of
    // every label on every pass, and the text seldom changes between them.
    mutable QString m_measuredText;
    mutable QSizeF m_measuredTextSize;
    Layer m_sublayer;
    WeakLink<MeasurementLabelOwner> m_owningObjectView;
    bool m_forwardingGesture = false;
};

} // namespace tarvel
