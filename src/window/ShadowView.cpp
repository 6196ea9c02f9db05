#include "window/ShadowView.h"

#include "style/DevicePixels.h"
#include "controls/DarkControlDrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarvel {

ShadowView::ShadowView(QWidget* parent)
    : RoundedPanelView(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

ShadowView::ShadowView(const QRectF& frame, QWidget* parent)
    : RoundedPanelView(frame, parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

ShadowView::~ShadowView() = default;

void ShadowView::cornerRadiusDidChange()
{
    updateLayer();
    setNeedsLayout();
}

void ShadowView::setShadow(const std::optional<ViewShadow>& shadow)
{
    if (shadow == m_shadow)
        return;
    m_shadow = shadow;
    updateLayer();
}

void ShadowView::layoutSubviews()
{
    LayerView::layoutSubviews();
    // The shadow follows this path, not the view's contents.
    const QRectF area = bounds();
    const double radius = std::min({ cornerRadius(), area.width() / 2, area.height() / 2 });
    QPainterPath path;
    path.addRoundedRect(area, radius, radius);
    m_shadowPath = path;
    update();
}

void ShadowView::updateLayer()
{
    if (m_shadow && m_shadow->color.isValid() && m_shadow->color.alpha() > 0) {
        // Colour and opacity are kept apart so that the tile is blurred at full strength and faded
        // only when painted. A change of opacity alone therefore reuses the tile.
        QColor opaque = m_shadow->color;
        opaque.setAlphaF(1);
        m_shadowColor = opaque;
        m_shadowOpacity = m_shadow->color.alphaF();
        m_shadowRadius = std::max(0.0, m_shadow->blurRadius);
        m_shadowOffset = m_shadow->offset;
    } else {
        // The colour, radius and offset keep their earlier values here; zero opacity alone marks
        // the shadow as off.
        m_shadowOpacity = 0;
    }
    _updateDrawingOutsets();
    update();
}

void ShadowView::_updateDrawingOutsets()
{
    if (m_shadowOpacity <= 0) {
        setDrawingOutsets(EdgeInsets::zero());
        return;
    }
    // The outsets make room for drawing beyond the bounds. A blur of 10 reaches 15, so an offset
    // of (0, 4) gives 15 left and right, 11 at the top and 19 at the bottom. An offset larger than
    // the reach leaves 0 on the side it moves away from.
    const double reach = std::ceil(m_shadowRadius * 1.5);
    EdgeInsets outsets;
    outsets.left = std::max(0.0, reach - m_shadowOffset.x());
    outsets.right = std::max(0.0, reach + m_shadowOffset.x());
    outsets.top = std::max(0.0, reach - m_shadowOffset.y());
    outsets.bottom = std::max(0.0, reach + m_shadowOffset.y());
    setDrawingOutsets(outsets);
}

QImage ShadowView::_blurredShape(const QSizeF& shapeSize, double ratio) const
{
    const QSize pixels(int(std::ceil(shapeSize.width() * ratio)), int(std::ceil(shapeSize.height() * ratio)));
    QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
    if (shape.isNull())
        return QImage();
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        const double radius = std::min({ cornerRadius(), shapeSize.width() / 2, shapeSize.height() / 2 });
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(), shapeSize), radius, radius);
        painter.fillPath(path, m_shadowColor);
    }
    shape.setDevicePixelRatio(ratio);
    return ShadowForImage(shape, m_shadowColor, m_shadowRadius).image;
}

const QImage& ShadowView::_shadowTile(double ratio)
{
    const QString key = QString("%1/%2/%3/%4").arg(ratio).arg(cornerRadius()).arg(m_shadowRadius).arg(m_shadowColor.rgb());
    if (key == m_shadowTileKey)
        return m_shadowTile;
    // A shape just big enough that its middle rows and columns are alike, so
    // that they stretch to any size.
    const double reach = std::ceil(m_shadowRadius * 1.5);
    const double side = 2 * (cornerRadius() + reach) + 2;
    m_shadowTile = _blurredShape(QSizeF(side, side), ratio);
    m_shadowTileKey = key;
    return m_shadowTile;
}

void ShadowView::_drawShadow(QPainter& painter)
{
    if (m_shadowOpacity <= 0)
        return;
    const double ratio = DevicePixelRatio(painter);
    const QRectF shape = bounds().translated(m_shadowOffset);
    const double reach = std::ceil(m_shadowRadius * 1.5);
    const double margin = 2 * reach + cornerRadius();

    painter.save();
    painter.setOpacity(painter.opacity() * m_shadowOpacity);
    if (shape.width() < 2 * (margin - reach) + 2 || shape.height() < 2 * (margin - reach) + 2) {
        const QImage whole = _blurredShape(shape.size(), ratio);
        const double wholeReach = (whole.width() / ratio - shape.width()) / 2;
        painter.drawImage(shape.topLeft() - QPointF(wholeReach, wholeReach), whole);
        painter.restore();
        return;
    }

    const QImage& tile = _shadowTile(ratio);
    // The tile's blur reaches as far beyond its shape as the view's does.
    const double tileReach = (tile.width() / ratio - (2 * (cornerRadius() + reach) + 2)) / 2;
    const QRectF target = shape.adjusted(-tileReach, -tileReach, tileReach, tileReach);
    const double edge = margin - reach + tileReach;
    const double sourceEdge = edge * ratio;
    const double sourceSide = tile.width();
    const double xs[4] = { target.left(), target.left() + edge, target.right() - edge, target.right() };
    const double ys[4] = { target.top(), target.top() + edge, target.bottom() - edge, target.bottom() };
    const double sxs[4] = { 0, sourceEdge, sourceSide - sourceEdge, sourceSide };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF piece(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
            const QRectF source(QPointF(sxs[column], sxs[row]), QPointF(sxs[column + 1], sxs[row + 1]));
            if (piece.isEmpty() || source.isEmpty())
                continue;
            painter.drawImage(piece, tile, source);
        }
    }
    painter.restore();
}

void ShadowView::drawRect(QPainter& painter, const QRectF&)
{
    painter.setRenderHint(QPainter::Antialiasing);
    _drawShadow(painter);
    if (backgroundColor().alpha() == 0)
        return;
    const QRectF area = bounds();
    const double radius = std::min({ cornerRadius(), area.width() / 2, area.height() / 2 });
    QPainterPath path;
    path.addRoundedRect(area, radius, radius);
    painter.fillPath(path, backgroundColor());
}

} // namespace tarvel
