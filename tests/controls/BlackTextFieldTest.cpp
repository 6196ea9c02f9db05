#include "controls/BlackTextField.h"
#include "controls/DarkControlDrawing.h"
#include "controls/DarkTextShadowEffect.h"

#include "ControlsTestSupport.h"
#include "TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// A field inside a window, as it always is: a widget's graphics effect
// shows when it is drawn as a child.
struct FieldFixture {
    explicit FieldFixture(const QString& text = QString(), QSize size = { 120, 22 })
    {
        window.resize(size);
        field = new BlackTextField(text, &window);
        field->setGeometry(QRect(QPoint(0, 0), size));
    }
    QImage render(double ratio = 1) { return test::renderControl(window, ratio); }

    QWidget window;
    BlackTextField* field;
};

// The shadow under the text: somewhere a light text pixel has a dark
// opaque one right under it.
bool hasShadowBelowText(const QImage& image)
{
    for (int y = 0; y + 1 < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor below = image.pixelColor(x, y + 1);
            const QColor text = image.pixelColor(x, y);
            const bool light = text.alpha() > 200 && std::abs(text.red() - LightTextColor().red()) <= 10;
            if (light && below.alpha() > 200 && below.red() < 40)
                return true;
        }
    }
    return false;
}

bool focus(FieldFixture& fixture)
{
    fixture.window.show();
    fixture.window.activateWindow();
    fixture.field->setFocus();
    return test::processEventsUntil([&] { return fixture.field->hasFocus(); });
}

TEST(BlackTextFieldTest, LooksOfTheDarkStyle)
{
    BlackTextField field;
    EXPECT_FALSE(field.hasFrame());
    EXPECT_TRUE(field.drawsBackground());
    EXPECT_EQ(field.palette().color(QPalette::Active, QPalette::Text), QColor(0xD8, 0xD8, 0xD8));
    EXPECT_EQ(field.palette().color(QPalette::Active, QPalette::Highlight), WhiteColor(0.5));
    EXPECT_NE(qobject_cast<DarkTextShadowEffect*>(field.graphicsEffect()), nullptr);
    EXPECT_EQ(field.font().pixelSize(), 13);
    EXPECT_TRUE(field.font().styleStrategy() & QFont::NoSubpixelAntialias);
}

TEST(BlackTextFieldTest, EditsInPlace)
{
    FieldFixture fixture("800");
    BlackTextField& field = *fixture.field;
    ASSERT_TRUE(focus(fixture));
    EXPECT_TRUE(field.isEditing());
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&field, "1200");
    EXPECT_EQ(field.text(), "1200");
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "120");
}

TEST(BlackTextFieldTest, BackgroundOutlineAndGradient)
{
    FieldFixture fixture;
    QImage image = fixture.render();
    // Outline: white 0.5 at alpha 0.25, one point along the edges.
    const QColor top = image.pixelColor(60, 0);
    EXPECT_NEAR(top.alpha(), 64, 6);
    EXPECT_NEAR(top.red(), 128, 4);
    // White from alpha 0 at the top to 0.25 at the bottom, over its own hard
    // black shadow.
    EXPECT_LT(image.pixelColor(60, 4).alpha(), image.pixelColor(60, 10).alpha());
    EXPECT_LT(image.pixelColor(60, 10).alpha(), image.pixelColor(60, 18).alpha());
    EXPECT_GT(image.pixelColor(60, 18).alphaF(), 0.2);
    EXPECT_LT(image.pixelColor(60, 18).alphaF(), 0.42);

    // Being edited: an opaque white 0.3 outline.
    ASSERT_TRUE(focus(fixture));
    image = fixture.render();
    EXPECT_TRUE(test::isNear(image.pixelColor(60, 0), QColor(77, 77, 77), 1));

    // Without a background, and not edited, an empty field shows nothing.
    FieldFixture plain;
    plain.field->setDrawsBackground(false);
    image = plain.render();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y).alpha(), 0) << x << ", " << y;
}

TEST(BlackTextFieldTest, TextIsLightWithAHardShadowBelow)
{
    FieldFixture fixture("H", { 60, 22 });
    fixture.field->setDrawsBackground(false);
    const QImage image = fixture.render();
    EXPECT_TRUE(hasShadowBelowText(image));
    // The text starts 2 points in from the left edge.
    int leftmost = image.width();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > 0)
                leftmost = std::min(leftmost, x);
        }
    }
    EXPECT_GE(leftmost, 2);
    EXPECT_LE(leftmost, 4);
}

} // namespace
} // namespace tarvel
