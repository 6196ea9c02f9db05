#pragma once

#include "canvasview/LayerView.h"

#include <QPointer>

namespace tarvel {

class BottomShadowView;
class LibraryCollectionView;
class RulerView;
class ScrollView;
class WindowResizerKnob;

// The canvas window's main area below the top bar: the canvas scroll view
// with the horizontal ruler above it and the vertical ruler to its left, the
// library strip along the bottom with a strip of shadow at its top edge, and
// the overlay panel's resizer knob in the bottom-right corner.
class CanvasBottomView final : public LayerView {
    Q_OBJECT

public:
    static constexpr double rulerThickness = 16;

    CanvasBottomView(ScrollView* canvasScrollView, RulerView* horizontalRuler, RulerView* verticalRuler,
        LibraryCollectionView* libraryCollectionView, BottomShadowView* bottomShadow, WindowResizerKnob* resizerKnob,
        QWidget* parent = nullptr);
    ~CanvasBottomView() override;

    // The area of the scroll view and the rulers.
    QRectF canvasAreaRect() const;

protected:
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;

private:
    double _libraryHeight() const;

    QPointer<ScrollView> m_canvasScrollView;
    QPointer<RulerView> m_horizontalRuler;
    QPointer<RulerView> m_verticalRuler;
    QPointer<LibraryCollectionView> m_libraryCollectionView;
    QPointer<BottomShadowView> m_bottomShadow;
    QPointer<WindowResizerKnob> m_resizerKnob;
};

} // namespace tarvel
