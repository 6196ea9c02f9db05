#pragma once

#include <QRectF>
#include <QtGlobal>

namespace tarvel {

// What the grapple tool needs of a grapple calculator: the scans for the
// edges to either side of a pixel through a distance plane. A plane byte
// greater than the threshold marks an edge between that pixel and its
// right-hand neighbour (horizontal plane) or the pixel below (vertical
// plane). Implementations register their shared instance with the
// GrappleCalculatorRegistry.
class GrappleCalculatorProtocol {
public:
    virtual ~GrappleCalculatorProtocol() = default;

    // Scans row startY of the horizontal plane; the run covers the columns
    // outX1 … outX2 − 1. Writes nothing without a plane.
    virtual void calculateHorizontalGrapple(const quint8* plane, quint64 planeWidth, quint64 planeHeight,
        quint64 startX, quint64 startY, quint8 threshold, quint64* outX1, quint64* outX2) const = 0;

    // Scans column startX of the vertical plane; the run covers the rows
    // outY1 … outY2 − 1. Writes nothing without a plane.
    virtual void calculateVerticalGrapple(const quint8* plane, quint64 planeWidth, quint64 planeHeight,
        quint64 startX, quint64 startY, quint8 threshold, quint64* outY1, quint64* outY2) const = 0;

    virtual void calculateExpansion(const quint8* plane, quint64 planeWidth, quint64 planeHeight, const QRectF& inRect,
        qint64 edge, QRectF* outRect) const = 0;
    virtual void calculateShrinkage(const quint8* plane, quint64 planeWidth, quint64 planeHeight, const QRectF& inRect,
        qint64 edge, QRectF* outRect) const = 0;
};

} // namespace tarvel
