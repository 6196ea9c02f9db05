/*
 * Pins down the edge scans of the grapple calculator and the rule by which a registry picks a
 * calculator. One table of one-dimensional cases drives both scans: the horizontal test lays each
 * case out as a row, the vertical test as a column, and both expect the same pair of numbers.
 * Other tests cover refused input, the rectangle methods that hand back their input, and the
 * shared instance. The registry tests use a second, do-nothing calculator to tell which
 * registration wins.
 */
#include "analysis/GrappleCalculator.h"
#include "analysis/GrappleCalculatorRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvel {
namespace {

struct ScanCase {
    const char* name;
    std::vector<quint8> line;
    quint64 start;
    quint8 threshold;
    quint64 first;
    quint64 end;
};

// first is one past the nearest edge left of start, or 0 without one; end is one past the nearest
// edge at or right of start, or the length plus 1 without one. An edge is a byte strictly above
// the threshold. In the first case the 9 at index 3 gives 4, and no edge on the right of ten bytes
// gives 11. The start byte belongs to the right-hand scan alone, so an edge at start 5 gives 0 and
// 6.
const std::vector<ScanCase> scanCases = {
    { "edge to the left only", { 0, 0, 0, 9, 0, 0, 0, 0, 0, 0 }, 5, 5, 4, 11 },
    { "edge to the right only", { 0, 0, 0, 0, 0, 0, 0, 9, 0, 0 }, 2, 5, 0, 8 },
    { "edge at the start pixel", { 0, 0, 0, 0, 0, 9, 0, 0, 0, 0 }, 5, 5, 0, 6 },
    { "byte equal to the threshold", { 0, 0, 5, 0, 0, 0, 0, 5, 0, 0 }, 4, 5, 0, 11 },
    { "just above the threshold", { 0, 0, 6, 0, 0, 0, 0, 6, 0, 0 }, 4, 5, 3, 8 },
    { "column 0 is never examined", { 9, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 5, 5, 0, 11 },
    { "start 0", { 9, 9, 0, 0, 0, 0, 0, 0, 0, 0 }, 0, 5, 0, 1 },
    { "start 1", { 9, 9, 0, 0, 0, 0, 0, 0, 0, 0 }, 1, 5, 0, 2 },
    { "nearest edges win", { 0, 9, 9, 0, 0, 0, 9, 9, 0, 0 }, 4, 5, 3, 7 },
    { "edge in the last column", { 0, 0, 0, 0, 0, 0, 0, 0, 0, 9 }, 3, 5, 0, 10 },
    { "threshold 255 stops nowhere", { 255, 255, 255, 255 }, 2, 255, 0, 5 },
    { "threshold 0 stops at any difference", { 0, 1, 0, 0, 1, 0 }, 3, 0, 2, 5 },
};

TEST(GrappleCalculator, HorizontalScanFindsTheEdgesOfTheRow)
{
    const GrappleCalculator& calculator = *GrappleCalculator::sharedInstance();
    for (const ScanCase& scan : scanCases) {
        // The row sits between two rows of strong edges, which must not count.
        const quint64 width = scan.line.size();
        // 200 exceeds every threshold in the table except 255, so a scan that strays into a
        // neighbouring row stops early and gives the wrong numbers.
        std::vector<quint8> plane(width * 3, 200);
        std::copy(scan.line.begin(), scan.line.end(), plane.begin() + std::ptrdiff_t(width));
        quint64 x1 = 99, x2 = 99;
        calculator.calculateHorizontalGrapple(plane.data(), width, 3, scan.start, 1, scan.threshold, &x1, &x2);
        EXPECT_EQ(x1, scan.first) << scan.name;
        EXPECT_EQ(x2, scan.end) << scan.name;
    }
}

TEST(GrappleCalculator, VerticalScanFindsTheEdgesOfTheColumn)
{
    const GrappleCalculator& calculator = *GrappleCalculator::sharedInstance();
    for (const ScanCase& scan : scanCases) {
        const quint64 height = scan.line.size();
        const quint64 width = 3;
        // The case fills the middle column of three. A scan that steps by 1 instead of by width
        // would meet the 200s on either side.
        std::vector<quint8> plane(width * height, 200);
        for (quint64 y = 0; y < height; ++y)
            plane[y * width + 1] = scan.line[y];
        quint64 y1 = 99, y2 = 99;
        calculator.calculateVerticalGrapple(plane.data(), width, height, 1, scan.start, scan.threshold, &y1, &y2);
        EXPECT_EQ(y1, scan.first) << scan.name;
        EXPECT_EQ(y2, scan.end) << scan.name;
    }
}

TEST(GrappleCalculator, WritesNothingWithoutAPlaneOrOutsideIt)
{
    const GrappleCalculator& calculator = *GrappleCalculator::sharedInstance();
    const std::vector<quint8> plane(4 * 3, 0);
    struct Start {
        const quint8* plane;
        quint64 x;
        quint64 y;
    };
    // The three starts are a null plane, x equal to the width and y equal to the height, the first
    // coordinates outside. The 77s must survive, so a caller has to initialise its outputs.
    for (const Start& start : { Start { nullptr, 1, 1 }, Start { plane.data(), 4, 1 }, Start { plane.data(), 1, 3 } }) {
        quint64 first = 77, end = 77;
        calculator.calculateHorizontalGrapple(start.plane, 4, 3, start.x, start.y, 0, &first, &end);
        EXPECT_EQ(first, 77u);
        EXPECT_EQ(end, 77u);
        calculator.calculateVerticalGrapple(start.plane, 4, 3, start.x, start.y, 0, &first, &end);
        EXPECT_EQ(first, 77u);
        EXPECT_EQ(end, 77u);
    }
}

TEST(GrappleCalculator, ExpansionAndShrinkageGiveBackTheRectangle)
{
    const GrappleCalculator& calculator = *GrappleCalculator::sharedInstance();
    const std::vector<quint8> plane(16, 9);
    const QRectF rect(1.5, 2, 3.25, 4);
    // The result does not depend on the plane or the edge: one call gets a plane full of 9s, the
    // other a null plane of size 0 by 0.
    for (qint64 edge = 0; edge <= 8; ++edge) {
        QRectF expanded, shrunk;
        calculator.calculateExpansion(plane.data(), 4, 4, rect, edge, &expanded);
        calculator.calculateShrinkage(nullptr, 0, 0, rect, edge, &shrunk);
        EXPECT_EQ(expanded, rect);
        EXPECT_EQ(shrunk, rect);
    }
}

TEST(GrappleCalculator, SharedInstanceIsMadeOnce)
{
    EXPECT_NE(GrappleCalculator::sharedInstance(), nullptr);
    EXPECT_EQ(GrappleCalculator::sharedInstance(), GrappleCalculator::sharedInstance());
}

class OtherCalculator final : public GrappleCalculatorProtocol {
public:
    static GrappleCalculatorProtocol* sharedInstance()
    {
        // A function-local static is constructed on the first call and keeps one address, which
        // lets the registry test compare pointers.
        static OtherCalculator calculator;
        return &calculator;
    }
    void calculateHorizontalGrapple(const quint8*, quint64, quint64, quint64, quint64, quint8, quint64*, quint64*) const override { }
    void calculateVerticalGrapple(const quint8*, quint64, quint64, quint64, quint64, quint8, quint64*, quint64*) const override { }
    void calculateExpansion(const quint8*, quint64, quint64, const QRectF&, qint64, QRectF*) const override { }
    void calculateShrinkage(const quint8*, quint64, quint64, const QRectF&, qint64, QRectF*) const override { }
};

// Gives the built-in calculator a factory whose return type is the protocol pointer, the same
// signature as OtherCalculator::sharedInstance. Function pointers with different return types do
// not convert to each other.
GrappleCalculatorProtocol* builtIn()
{
    return GrappleCalculator::sharedInstance();
}

TEST(GrappleCalculatorRegistry, TheProgramRegistryHoldsTheBuiltInCalculatorFromTheStart)
{
    // Nothing in this test registers a calculator, and the test below works on its own registry,
    // so the shared one must have been filled before the tests run.
    EXPECT_EQ(GrappleCalculatorRegistry::shared().lastRegistered(), GrappleCalculator::sharedInstance());
}

TEST(GrappleCalculatorRegistry, AnswersTheLastRegisteredCalculatorOrNull)
{
    GrappleCalculatorRegistry registry;
    EXPECT_EQ(registry.lastRegistered(), nullptr);
    registry.registerCalculator(&builtIn);
    EXPECT_EQ(registry.lastRegistered(), GrappleCalculator::sharedInstance());
    registry.registerCalculator(&OtherCalculator::sharedInstance);
    EXPECT_EQ(registry.lastRegistered(), OtherCalculator::sharedInstance());
    // Registering a known factory again does not move it to the end, so the other calculator
    // remains the answer.
    registry.registerCalculator(&builtIn);
    EXPECT_EQ(registry.lastRegistered(), OtherCalculator::sharedInstance());
}

} // namespace
} // namespace tarvel
