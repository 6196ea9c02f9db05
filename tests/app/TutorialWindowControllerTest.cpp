#include "app/TutorialWindowController.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(TutorialWindowControllerTest, TheArrowRisesToRestCentredUnderTheIcon)
{
    struct Case {
        const char* what;
        QRect icon;
        QRect screen;
        QRect endFrame;
        bool pointsDown;
    };
    const QSize arrow(64, 104);
    const QRect screen(0, 0, 1920, 1080);
    const Case cases[] = {
        // Its top 24 - 8 points below the icon's lower edge, as under a menu-bar item.
        { "tray at the top", QRect(1000, 2, 24, 24), screen, QRect(980, 42, 64, 104), false },
        { "odd sizes round", QRect(1001, 0, 23, 22), screen, QRect(981, 36, 64, 104), false },
        { "kept on screen at the right edge", QRect(1897, 1, 22, 26), screen, QRect(1856, 45, 64, 104), false },
        { "kept on screen at the left edge", QRect(0, 0, 22, 22), screen, QRect(0, 36, 64, 104), false },
        { "second screen", QRect(2500, 0, 24, 24), QRect(1920, 0, 1280, 1024), QRect(2480, 40, 64, 104), false },
        // A tray at the bottom is pointed at from above.
        { "tray at the bottom", QRect(1000, 1052, 24, 24), screen, QRect(980, 1052 - 24 + 8 - 104, 64, 104), true },
    };
    for (const Case& c : cases) {
        const auto frames = TutorialWindowController::calculateStartAndEndFrame(c.icon, arrow, c.screen);
        EXPECT_EQ(frames.endFrame, c.endFrame) << c.what;
        EXPECT_EQ(frames.pointsDown, c.pointsDown) << c.what;
        // The start lies 128 points further from the icon.
        EXPECT_EQ(frames.startFrame, c.endFrame.translated(0, c.pointsDown ? -128 : 128)) << c.what;
    }
}

TEST(TutorialWindowControllerTest, TheArtworkIsThere)
{
    const QSize size = TutorialWindowController::arrowSize();
    EXPECT_EQ(size, QSize(64, 104));
}

} // namespace
} // namespace tarvel
