#pragma once

#include "window/RoundedPanelView.h"
#include "window/ViewShadow.h"

#include <QImage>
#include <QPainterPath>

#include <optional>

namespace tarvel {

// A view that only casts the overlay panel's shadow: it lies under the
// panel with the panel's frame, fills its rounded rectangle with its
// background colour and draws the shadow of that shape around it. Clicks
// pass through it to what lies below.
class ShadowView final : public RoundedPanelView {
    Q_OBJECT

public:
    explicit ShadowView(QWidget* parent = nullptr);
    explicit ShadowView(const QRectF& frame, QWidget* parent = nullptr);
    ~ShadowView() override;



    // None at creation.
    std::optional<ViewShadow> shadow() const { return m_shadow; }
    void setShadow(const std::optional<ViewShadow>& shadow);

    // What the shadow is drawn with, as the last layout and update set it:
    // the rounded rectangle of the bounds, the colour made opaque, the
    // opacity (the colour's alpha; 0 without a shadow colour), the blur
    // radius and the offset.
    QPainterPath shadowPath() const { return m_shadowPath; }
    QColor shadowColor() const { return m_shadowColor; }
    double shadowOpacity() const { return m_shadowOpacity; }
    double shadowRadius() const { return m_shadowRadius; }
    QPointF shadowOffset() const { return m_shadowOffset; }

protected:
    void cornerRadiusDidChange() override;
    void layoutSubviews() override;
    // Takes the corner radius and the shadow's values into what is drawn.
    void updateLayer();
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;

private:
    void _updateDrawingOutsets();
    void _drawShadow(QPainter& painter);
    QImage _blurredShape(const QSizeF& shapeSize, double ratio) const;
    const QImage& _shadowTile(double ratio);

    std::optional<ViewShadow> m_shadow;

    QPainterPath m_shadowPath;
    QColor m_shadowColor = Qt::black;
    double m_shadowOpacity = 0;
    double m_shadowRadius = 0;
    QPointF m_shadowOffset;

    // The blurred corner-and-edge pieces, for one ratio, radius and blur.
    QImage m_shadowTile;
    QString m_shadowTileKey;
};

} // namespace tarvel
