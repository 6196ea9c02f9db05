/*
 * Checks a view's shadow both as stored values and as rendered pixels. The value tests set a
 * shadow or corner radius and read the derived properties back. The pixel tests place the view in
 * a transparent-cornered or empty window, render it through test::renderChrome and look at alpha.
 * Two of them measure the result against referenceShadow, which blurs the whole rounded shape in
 * one go, so the view may draw its shadow another way as long as it looks the same.
 */
#include "window/ShadowView.h"

#include "style/DarkStyle.h"
#include "controls/DarkControlDrawing.h"

#include "ChromeTestSupport.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// The panel's shadow: black, 4 points down, blur 16.
const ViewShadow panelShadow { Qt::black, QPointF(0, 4), 16 };

TEST(ShadowViewTest, LayerValuesFromTheShadow)
{
    ShadowView view(QRectF(0, 0, 300, 200));
    EXPECT_EQ(view.cornerRadius(), 0);
    EXPECT_EQ(view.shadowOpacity(), 0);

    // The colour's alpha moves into the opacity: 128 / 255 ≈ 0.502, while the colour reads back as
    // opaque black.
    view.setShadow(ViewShadow { QColor(0, 0, 0, 128), QPointF(0, 4), 16 });
    EXPECT_EQ(view.shadowColor(), QColor(Qt::black));
    EXPECT_NEAR(view.shadowOpacity(), 0.5, 0.01);
    EXPECT_EQ(view.shadowRadius(), 16);
    EXPECT_EQ(view.shadowOffset(), QPointF(0, 4));

    // A fully transparent colour must give the same zero opacity as having no shadow at all.
    view.setShadow(ViewShadow { QColor(0, 0, 0, 0), QPointF(0, 4), 16 });
    EXPECT_EQ(view.shadowOpacity(), 0);
    view.setShadow(std::nullopt);
    EXPECT_EQ(view.shadowOpacity(), 0);
}

TEST(ShadowViewTest, ShadowPathIsTheRoundedBounds)
{
    ShadowView view(QRectF(0, 0, 300, 200));
    view.setCornerRadius(8);
    view.layoutIfNeeded();
    QPainterPath expected;
    expected.addRoundedRect(QRectF(0, 0, 300, 200), 8, 8);
    EXPECT_EQ(view.shadowPath(), expected);
}

TEST(ShadowViewTest, ClicksPassThrough)
{
    ShadowView view;
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
}

// The shadow as it should look: the rounded shape blurred as a whole.
QImage referenceShadow(QSize canvas, QRectF shape, double radius)
{
    QImage shapeImage(shape.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    shapeImage.fill(Qt::transparent);
    {
        // The inner scope ends the painter before shapeImage is read for blurring.
        QPainter painter(&shapeImage);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(), shape.size()), radius, radius);
        painter.fillPath(path, Qt::black);
    }
    const CastShadow cast = ShadowForImage(shapeImage, Qt::black, 16);
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The shape was drawn at its image's origin, so its position enters only here; cast.origin
    // shifts the blurred image relative to the shape's corner.
    painter.drawImage(shape.topLeft() + cast.origin, cast.image);
    return image;
}

TEST(ShadowViewTest, ShadowFallsAroundThePanelAsOneBlurredShape)
{
    QWidget window;
    window.resize(460, 360);
    // The window owns the view and deletes it.
    auto* view = new ShadowView(QRectF(80, 80, 300, 200), &window);
    view->setCornerRadius(8);
    view->setShadow(panelShadow);
    view->layoutIfNeeded();
    const QImage image = test::renderChrome(window);
    // The reference has no offset of its own, so the 4 points down are in its rectangle: 80 + 4 =
    // 84.
    const QImage reference = referenceShadow(window.size(), QRectF(80, 84, 300, 200), 8);

    int worst = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            worst = std::max(worst, std::abs(image.pixelColor(x, y).alpha() - reference.pixelColor(x, y).alpha()));
        }
    }
    EXPECT_LE(worst, 3);
    // Offset down: darker below the panel than above it.
    EXPECT_GT(image.pixelColor(230, 290).alpha(), image.pixelColor(230, 70).alpha());
    // This pixel lies 64 above the shadow's top edge at 84, four times the blur.
    EXPECT_EQ(image.pixelColor(230, 20).alpha(), 0);
}

TEST(ShadowViewTest, PanelGroundWithinTheCornerRadius)
{
    QWidget window;
    window.resize(200, 200);
    auto* view = new ShadowView(QRectF(50, 50, 100, 100), &window);
    view->setBackgroundColor(DarkBackgroundColor());
    view->setCornerRadius(8);
    const QImage image = test::renderChrome(window);
    EXPECT_EQ(image.pixelColor(100, 100), QColor(26, 26, 26));
    // The pixel's centre is about 10.6 from the corner arc's centre at (58, 58), beyond the radius
    // of 8.
    EXPECT_EQ(image.pixelColor(50, 50).alpha(), 0);
}

TEST(ShadowViewTest, SmallViewsAreBlurredWhole)
{
    QWidget window;
    window.resize(160, 160);
    // The height of 30 is less than twice the blur of 16, so the falloffs from opposite edges
    // overlap.
    auto* view = new ShadowView(QRectF(60, 60, 40, 30), &window);
    view->setCornerRadius(8);
    view->setShadow(panelShadow);
    const QImage image = test::renderChrome(window);
    const QImage reference = referenceShadow(window.size(), QRectF(60, 64, 40, 30), 8);
    int worst = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            worst = std::max(worst, std::abs(image.pixelColor(x, y).alpha() - reference.pixelColor(x, y).alpha()));
    EXPECT_LE(worst, 3);
}

} // namespace
} // namespace tarvel
