// A program that names only the registry and the protocol, as the grapple
// tool does: the built-in calculator must still be found, although nothing
// here refers to its class.

#include "analysis/GrappleCalculatorProtocol.h"
#include "analysis/GrappleCalculatorRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvel {
namespace {

TEST(GrappleCalculatorRegistry, FindsTheBuiltInCalculatorInAProgramThatNamesOnlyTheRegistry)
{
    const GrappleCalculatorProtocol* calculator = GrappleCalculatorRegistry::shared().lastRegistered();
    ASSERT_NE(calculator, nullptr);
    const std::vector<quint8> plane = { 0, 0, 0, 9, 0, 0, 0, 0, 0, 0 };
    quint64 x1 = 0, x2 = 0;
    calculator->calculateHorizontalGrapple(plane.data(), 10, 1, 5, 0, 5, &x1, &x2);
    EXPECT_EQ(x1, 4u);
    EXPECT_EQ(x2, 11u);
}

} // namespace
} // namespace tarvel
