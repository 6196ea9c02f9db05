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
// A press on the label acts as a press on its owning view: the press and
// the drags, release and double click after it are sent to that view, in
// its coordinates. Without an owner they reach the label's superview.
class MeasurementLabel final : public LayerView {
    Q_OBJECT

public:
    explicit MeasurementLabel(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~MeasurementLabel() override;

    // The owner must be a QWidget as well; it is held weakly.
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
