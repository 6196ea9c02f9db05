/*
 * Checks that an override stands in for the real keyboard in both modifier queries, and that the
 * Option key is read from Qt's Alt flag, alone or combined.
 */
#include "platform/ModifierState.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(ModifierState, OverrideReplacesTheKeyboardUntilCleared)
{
    const struct {
        Qt::KeyboardModifiers modifiers;
        bool optionDown;
    } cases[] = {
        { Qt::NoModifier, false },
        { Qt::AltModifier, true },
        { Qt::ShiftModifier | Qt::AltModifier, true },
        { Qt::ControlModifier | Qt::MetaModifier, false },
    };
    for (const auto& entry : cases) {
        setModifiersOverrideForTesting(entry.modifiers);
        EXPECT_EQ(currentModifiers(), entry.modifiers);
        EXPECT_EQ(isOptionKeyDown(), entry.optionDown);
    }
    // An empty optional lifts the override, which would otherwise outlive this test.
    setModifiersOverrideForTesting(std::nullopt);
    // The offscreen platform holds no keys.
    EXPECT_EQ(currentModifiers(), Qt::NoModifier);
}

} // namespace
} // namespace tarvel
