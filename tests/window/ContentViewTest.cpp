/*
 * Checks how a content view places its subviews, reports clicks and rounds its corners. Subview
 * frames count y from the bottom, while Qt's geometry counts it from the top, so the placement
 * tests compare the two. The drawing tests render a parent window into a transparent image, where
 * an alpha of 0 means that neither the panel nor its children covered the pixel.
 */
#include "window/ContentView.h"

#include "ChromeTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

class RecordingContentDelegate final : public ContentViewDelegate {
public:
    std::vector<ContentView*> clicks;
    void contentViewClickedWithEvent(ContentView* view, QMouseEvent*) override { clicks.push_back(view); }
};

TEST(ContentViewTest, NotFlippedSubviewsSitFromTheBottom)
{
    ContentView panel(QRectF(0, 0, 200, 100));
    EXPECT_FALSE(panel.isFlipped());
    EXPECT_EQ(panel.cornerRadius(), 0);
    // The top bar of a panel: its frame's y is the panel's height less its own.
    auto* top = new LayerView(&panel);
    // From the bottom this y is 70, so Qt's y is 100 - 70 - 30 = 0. The lower view likewise gets
    // 100 - 0 - 70 = 30 and starts where the bar ends.
    top->setFrame(QRectF(0, 100 - 30, 200, 30));
    EXPECT_EQ(top->geometry(), QRect(0, 0, 200, 30));
    auto* bottom = new LayerView(&panel);
    bottom->setFrame(QRectF(0, 0, 200, 70));
    EXPECT_EQ(bottom->geometry(), QRect(0, 30, 200, 70));
}

TEST(ContentViewTest, AClickIsReportedOnTheRelease)
{
    ContentView view(QRectF(0, 0, 100, 100));
    RecordingContentDelegate delegate;
    view.setDelegate(&delegate);
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(delegate.clicks.empty());
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(delegate.clicks.size(), 1u);
    EXPECT_EQ(delegate.clicks[0], &view);
    // A full click with the right button must leave the count as it was.
    QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(delegate.clicks.size(), 1u);
}

TEST(ContentViewTest, RoundedPanelKeepsItsSubviewsInside)
{
    QWidget window;
    window.resize(240, 140);
    auto* panel = new ContentView(QRectF(20, 20, 200, 100), &window);
    panel->setBackgroundColor(QColor(26, 26, 26));
    panel->setCornerRadius(8);
    EXPECT_EQ(panel->cornerRadius(), 8);
    // A child that would fill the panel's corners with red.
    auto* child = new QWidget(panel);
    child->setGeometry(0, 0, 200, 100);
    child->setAutoFillBackground(true);
    QPalette colors = child->palette();
    colors.setColor(QPalette::Window, Qt::red);
    child->setPalette(colors);

    const QImage image = test::renderChrome(window);
    // In window coordinates the panel runs from (20, 20) to (219, 119), so these are its outermost
    // corner pixels. Rounding the panel's own background would not hold back the child; that takes
    // a mask.
    EXPECT_EQ(image.pixelColor(20, 20).alpha(), 0);
    EXPECT_EQ(image.pixelColor(219, 119).alpha(), 0);
    EXPECT_EQ(image.pixelColor(120, 70), QColor(Qt::red));
    // On the edge between the corners the panel is whole.
    EXPECT_EQ(image.pixelColor(120, 20), QColor(Qt::red));
    // The mask is in the panel's coordinates. With a radius of 8 the curve meets the top edge at x
    // = 8, which is therefore inside.
    EXPECT_FALSE(panel->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(panel->mask().contains(QPoint(8, 0)));

    panel->setCornerRadius(0);
    // An empty mask is Qt's state for a widget that is not clipped.
    EXPECT_TRUE(panel->mask().isEmpty());
}

TEST(ContentViewTest, BackgroundIsDrawnWithinTheCornerRadius)
{
    QWidget window;
    window.resize(120, 120);
    auto* panel = new ContentView(QRectF(10, 10, 100, 100), &window);
    // Half-transparent black gives covered pixels an alpha of 128, so anything strictly between 0
    // and 128 is partly covered.
    panel->setBackgroundColor(QColor(0, 0, 0, 128));
    const QImage square = test::renderChrome(window);
    EXPECT_EQ(square.pixelColor(10, 10).alpha(), 128);
    panel->setCornerRadius(8);
    const QImage rounded = test::renderChrome(window);
    EXPECT_EQ(rounded.pixelColor(10, 10).alpha(), 0);
    EXPECT_EQ(rounded.pixelColor(60, 60).alpha(), 128);
    // Antialiased along the curve: some pixel on the corner's diagonal is
    // partly covered.
    bool partial = false;
    // The curve crosses the diagonal about 8 - 8 / √2 ≈ 2.3 pixels in, well within the eight
    // pixels looked at.
    for (int k = 0; k < 8; ++k) {
        const int alpha = rounded.pixelColor(10 + k, 10 + k).alpha();
        partial = partial || (alpha > 0 && alpha < 128);
    }
    EXPECT_TRUE(partial);
}

} // namespace
} // namespace tarvel
