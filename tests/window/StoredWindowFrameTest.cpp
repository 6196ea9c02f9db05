/*
 * Reads stored window frames as text against a list of screens and expects either a usable frame
 * or none, with sizes held between the minimum and the screen's size.
 */
#include "window/StoredWindowFrame.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(StoredWindowFrame, OnlyFiniteFramesOnAScreenAreRestoredNoLargerThanTheScreen)
{
    // The text "1800 0 3000 3000" covers 120 points of the first screen's width and all 1280 of
    // the second's, so the second sets the limit; the position stays.
    const QList<QRect> screens { QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024) };
    const QSize minimum(400, 300);
    const struct {
        const char* text;
        std::optional<QRect> frame;
    } cases[] = {
        { "100 200 800 600", QRect(100, 200, 800, 600) },
        { "100 200 10 10", QRect(100, 200, 400, 300) },
        { "2000 100 800 600", QRect(2000, 100, 800, 600) },
        // Mostly on the smaller screen: cut to its size.
        { "1800 0 3000 3000", QRect(1800, 0, 1280, 1024) },
        { "0 0 2147483647 2147483647", QRect(0, 0, 1920, 1080) },
        { "2147483647 0 800 600", std::nullopt },
        { "-2147483648 -2147483648 2147483647 2147483647", std::nullopt },
        { "1e300 0 800 600", std::nullopt },
        { "nan 0 800 600", std::nullopt },
        { "inf 0 800 600", std::nullopt },
        { "0 0 -inf 600", std::nullopt },
        { "5000 5000 800 600", std::nullopt },
        { "100 200 800", std::nullopt },
        { "100 200 800 600 1", std::nullopt },
        { "a b c d", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& entry : cases)
        EXPECT_EQ(StoredWindowFrame::frameFromText(entry.text, screens, minimum), entry.frame) << entry.text;
    // Without screens even a good frame gives none.
    EXPECT_EQ(StoredWindowFrame::frameFromText("100 200 800 600", {}, minimum), std::nullopt);
    // A frame partly off the left side still counts as on a screen and comes back unmoved.
    const QRect frame(-50, 20, 640, 480);
    EXPECT_EQ(StoredWindowFrame::frameFromText(StoredWindowFrame::text(frame), screens, minimum), frame);
}

} // namespace
} // namespace tarvel
