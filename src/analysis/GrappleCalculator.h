#pragma once

#include "GrappleCalculatorProtocol.h"

namespace tarvel {

// The program's grapple calculator. It has no state; its shared instance is
// made on first request and lives for the whole process.
class GrappleCalculator final : public GrappleCalculatorProtocol {
public:
    static GrappleCalculator* sharedInstance();

    void calculateHorizontalGrapple(const quint8* plane, quint64 planeWidth, quint64 planeHeight, quint64 startX,
        quint64 startY, quint8 threshold, quint64* outX1, quint64* outX2) const override;
    void calculateVerticalGrapple(const quint8* plane, quint64 planeWidth, quint64 planeHeight, quint64 startX,
        quint64 startY, quint8 threshold, quint64* outY1, quint64* outY2) const override;

    // Both give back the rectangle they are given.
    void calculateExpansion(const quint8* plane, quint64 planeWidth, quint64 planeHeight, const QRectF& inRect,
        qint64 edge, QRectF* outRect) const override;
    void calculateShrinkage(const quint8* plane, quint64 planeWidth, quint64 planeHeight, const QRectF& inRect,
        qint64 edge, QRectF* outRect) const override;
};

} // namespace tarvel
