/*
 * Checks BlackButton's mapping from stored numbers to types, its layout, its drawing and its
 * response to input. Layout is read from imageRect() and titleRect(), while drawing is checked by
 * rendering the button to an image and looking for artwork or for pixels near the title colour.
 * Most cases need no window; the keyboard and mouse case shows one, since focus works only in an
 * active window. Sizes and places are in points, so a render at ratio 2 doubles the pixel
 * positions.
 */
#include "controls/BlackButton.h"
#include "controls/ControlImages.h"
#include "controls/DarkControlDrawing.h"

#include "ControlsTestSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

using test::containsImageAt;
using test::renderControl;

TEST(BlackButtonTest, StoredTypesAndTheirBehaviour)
{
    struct Case {
        qint64 stored;
        BlackButton::Type type;
        bool checkable;
        bool exclusive;
    };
    // Values 0 to 7 each have a type, and numbers outside that range fall back to MomentaryPushIn,
    // as -1 and 8 show. Radio alone is exclusive, and the three momentary types are not checkable.
    const Case cases[] = {
        { 0, BlackButton::Type::MomentaryLight, false, false },
        { 1, BlackButton::Type::PushOnPushOff, true, false },
        { 2, BlackButton::Type::Toggle, true, false },
        { 3, BlackButton::Type::Switch, true, false },
        { 4, BlackButton::Type::Radio, true, true },
        { 5, BlackButton::Type::MomentaryChange, false, false },
        { 6, BlackButton::Type::OnOff, true, false },
        { 7, BlackButton::Type::MomentaryPushIn, false, false },
        { -1, BlackButton::Type::MomentaryPushIn, false, false },
        { 8, BlackButton::Type::MomentaryPushIn, false, false },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.stored);
        BlackButton button(BlackButton::typeFromStoredValue(entry.stored));
        EXPECT_EQ(button.type(), entry.type);
        EXPECT_EQ(button.isCheckable(), entry.checkable);
        EXPECT_EQ(button.autoExclusive(), entry.exclusive);
    }
}

TEST(BlackButtonTest, ImageAndTitlePlaces)
{
    QImage picture(10, 6, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    struct Case {
        BlackButton::Type type;
        QSize frame;
        // An empty rectangle means that the type shows no image even though one is set.
        QRectF image;
    };
    // In the 31 by 21 frame, 10.5 rounds up to 11 across, while (21 - 1 - 6) / 2 is exactly 7.
    // Radio ignores the 10 by 6 picture's size and keeps a 16-point square for its artwork.
    const Case cases[] = {
        // Centred, half a point above the middle: round((30 - 10) / 2), round((20 - 1 - 6) / 2).
        { BlackButton::Type::MomentaryPushIn, { 30, 20 }, { 10, 7, 10, 6 } },
        { BlackButton::Type::MomentaryLight, { 31, 21 }, { 11, 7, 10, 6 } },
        { BlackButton::Type::Radio, { 80, 20 }, { 2, 2, 16, 16 } },
        { BlackButton::Type::Switch, { 80, 20 }, {} },
        { BlackButton::Type::MomentaryChange, { 80, 20 }, {} },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(int(entry.type));
        BlackButton button(entry.type);
        button.setImage(VectorImage::fromImage(picture));
        button.resize(entry.frame);
        EXPECT_EQ(button.imageRect(), entry.image);
        // The title starts 20 points in whatever the type, so a 30-point frame leaves it 10.
        EXPECT_EQ(button.titleRect(), QRectF(20, 0, entry.frame.width() - 20, entry.frame.height()));
    }
}

TEST(BlackButtonTest, RadioShowsTheImageOfItsState)
{
    BlackButton button(BlackButton::Type::Radio);
    button.resize(20, 20);
    // Renders afresh on each call, so it sees the state set just before. The artwork is looked for
    // at (2, 2), the corner of the radio's image rectangle.
    const auto shows = [&](const char* name) {
        const QImage image = renderControl(button);
        return containsImageAt(image, ControlImages::imageNamed(name).imageForRatio(1), QPoint(2, 2));
    };
    EXPECT_TRUE(shows("RadioNormal"));
    button.setDown(true);
    EXPECT_TRUE(shows("RadioHighlighted"));
    button.setDown(false);
    button.setChecked(true);
    EXPECT_TRUE(shows("RadioSelected"));
    // A pressed button that is already on keeps the selected artwork; the highlighted one is only
    // for a button that is off.
    button.setDown(true);
    EXPECT_TRUE(shows("RadioSelected"));
}

TEST(BlackButtonTest, RadioArtworkIsDrawnAtTwiceThePixelsOnADenseScreen)
{
    BlackButton button(BlackButton::Type::Radio);
    button.resize(20, 20);
    const QImage image = renderControl(button, 2);
    // The image's corner at 2 points lands on pixel 4 at ratio 2, and the artwork is requested for
    // that ratio too instead of being scaled up.
    EXPECT_TRUE(containsImageAt(image, ControlImages::imageNamed("RadioNormal").imageForRatio(2), QPoint(4, 4)));
}

TEST(BlackButtonTest, TitleIsLightWithAHardShadowBelow)
{
    BlackButton button(BlackButton::Type::Radio, "Horizontal");
    button.resize(button.sizeHint());
    const QImage image = renderControl(button);
    // The title's lowest light pixel has the shadow's black right under it.
    int lowest = -1;
    int column = -1;
    for (int y = 0; y < image.height(); ++y) {
        // Starting at 20 skips the radio artwork, whose light pixels could pass for the title.
        // Later matches overwrite earlier ones, so the scan ends with the rightmost match in the
        // lowest row.
        for (int x = 20; x < image.width(); ++x) {
            if (test::isNear(image.pixelColor(x, y), LightTextColor(), 8)) {
                lowest = y;
                column = x;
            }
        }
    }
    ASSERT_GE(lowest, 0) << "no title pixels";
    ASSERT_LT(lowest + 1, image.height());
    const QColor below = image.pixelColor(column, lowest + 1);
    // The alpha check is needed because a fully clear pixel also reads as red 0 and would pass for
    // black.
    EXPECT_GT(below.alpha(), 200);
    EXPECT_LT(below.red(), 40);
}

TEST(BlackButtonTest, RadioButtonsFollowTheKeyboardAndTheMouse)
{
    QWidget parent;
    // Both buttons share a parent, since Qt's auto-exclusive buttons switch each other off only
    // among siblings. The parent also deletes them.
    auto* first = new BlackButton(BlackButton::Type::Radio, "In", &parent);
    auto* second = new BlackButton(BlackButton::Type::Radio, "Out", &parent);
    first->setGeometry(0, 0, 60, 20);
    second->setGeometry(70, 0, 60, 20);
    first->setChecked(true);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    // A click takes no focus from the canvas, but selects.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_TRUE(second->isChecked());
    EXPECT_FALSE(first->isChecked());
    EXPECT_EQ(first->focusPolicy(), Qt::TabFocus);

    first->setFocus();
    parent.activateWindow();
    // The window system activates a window in its own time, so the key presses have to wait until
    // the focus has arrived.
    ASSERT_TRUE(test::processEventsUntil([&] { return first->hasFocus(); }));
    QTest::keyClick(first, Qt::Key_Space);
    EXPECT_TRUE(first->isChecked());
    EXPECT_FALSE(second->isChecked());
    QTest::keyClick(first, Qt::Key_Right);
    EXPECT_TRUE(second->hasFocus());
}

TEST(BlackButtonTest, MomentaryButtonClicksWithoutStayingOn)
{
    BlackButton button(BlackButton::Type::MomentaryPushIn);
    button.resize(20, 20);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);
    // The click is reported once, but the button is not checkable and so has no state left over.
    EXPECT_FALSE(button.isChecked());
}

} // namespace
} // namespace tarvel

namespace tarvel {
namespace {

TEST(BlackButtonTest, TitleShowsInsideAParentToo)
{
    QWidget parent;
    parent.resize(200, 80);
    auto* button = new BlackButton(BlackButton::Type::Radio, "Horizontal", &parent);
    // The title starts 20 points into the button, at x = 70 in the parent, and the button covers
    // rows 30 to 50. The loops below scan from there, at ratio 2 from pixel 140 and over rows 60
    // to 99.
    button->setGeometry(50, 30, button->sizeHint().width(), 20);
    for (const double ratio : { 1.0, 2.0 }) {
        SCOPED_TRACE(ratio);
        const QImage image = test::renderControl(parent, ratio);
        int light = 0;
        for (int y = int(30 * ratio); y < int(50 * ratio); ++y)
            for (int x = int(70 * ratio); x < image.width(); ++x)
                light += test::isNear(image.pixelColor(x, y), LightTextColor(), 8) ? 1 : 0;
        // The count only has to show that the text is there and not clipped or painted over; its
        // exact value depends on the font.
        EXPECT_GT(light, 10);
    }
}

} // namespace
} // namespace tarvel
