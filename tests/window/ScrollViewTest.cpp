/*
 * Shows a ScrollView holding a plain page and checks the layout of its parts and how they stay in
 * step. Scrolling is driven from both ends, through a scroll bar and through the clip view, and
 * the bar values, the clip view's origin and the page's position must agree each time. Resizing
 * the page alone must update the ranges and the centring. The last two tests use views that are
 * not shown, for the link from a canvas view to its scroll area and for key events.
 */
#include "window/ScrollView.h"

#include "canvasview/CanvasView.h"
#include "controls/BlackScroller.h"
#include "controls/BlackSquare.h"
#include "window/CenteringClipView.h"

#include "TestSupport.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// With both bars forced on, a 500 × 400 view keeps 500 − 15 = 485 by 400 − 15 = 385 for the page,
// whatever the page's size. The expected numbers below rest on this.
struct ScrollFixture {
    explicit ScrollFixture(QSize document, QSize size = { 500, 400 })
    {
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.resize(size);
        auto* page = new QWidget;
        page->resize(document);
        view.setDocumentView(page);
        view.show();
        // Sizes and visibility are read only after the window is exposed, when Qt has laid out the
        // bars and the viewport.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        this->page = page;
    }
    ScrollView view;
    QWidget* page;
};

TEST(ScrollViewTest, DarkPartsInTheirPlaces)
{
    ScrollFixture fixture({ 800, 600 });
    ScrollView& view = fixture.view;
    EXPECT_EQ(view.horizontalScrollBar(), view.horizontalScroller());
    EXPECT_EQ(view.verticalScrollBar(), view.verticalScroller());
    EXPECT_EQ(view.viewport(), view.contentView());
    ASSERT_NE(view.bottomRight(), nullptr);
    // 15 by 15 in the corner where the scroll bars meet.
    EXPECT_EQ(view.bottomRight()->geometry(), QRect(485, 385, 15, 15));
    EXPECT_TRUE(view.bottomRight()->isVisible());
    // Qt keeps each scroll bar in a container of its own.
    const auto placeOf = [&](QWidget* part) { return QRect(part->mapTo(&view, QPoint(0, 0)), part->size()); };
    EXPECT_EQ(placeOf(view.verticalScroller()), QRect(485, 0, 15, 385));
    EXPECT_EQ(placeOf(view.horizontalScroller()), QRect(0, 385, 485, 15));
    EXPECT_EQ(view.contentSize(), QSize(485, 385));
    EXPECT_TRUE(view.isOpaque());
    EXPECT_EQ(view.focusPolicy(), Qt::NoFocus);
}

TEST(ScrollViewTest, ScrollBarsAndClipViewMoveTogether)
{
    ScrollFixture fixture({ 800, 600 });
    ScrollView& view = fixture.view;
    // A bar's range ends where the page's far edge meets the view's: 800 − 485 = 315 across and
    // 600 − 385 = 215 down.
    EXPECT_EQ(view.horizontalScroller()->maximum(), 800 - 485);
    EXPECT_EQ(view.verticalScroller()->maximum(), 600 - 385);
    EXPECT_EQ(view.horizontalScroller()->pageStep(), 485);

    view.horizontalScroller()->setValue(100);
    EXPECT_EQ(view.contentView()->boundsOrigin(), QPointF(100, 0));
    EXPECT_EQ(fixture.page->pos(), QPoint(-100, 0));

    // The other direction: the clip view is scrolled and both bars must follow.
    view.contentView()->scrollToPoint(QPointF(50, 20));
    EXPECT_EQ(view.horizontalScroller()->value(), 50);
    EXPECT_EQ(view.verticalScroller()->value(), 20);
    EXPECT_EQ(view.documentVisibleRect(), QRectF(50, 20, 485, 385));
}

TEST(ScrollViewTest, SmallDocumentsAreCentred)
{
    // Both axes have the same spare space, (300 − 485) / 2 = (200 − 385) / 2 = −92.5, so both show
    // the same rounding.
    ScrollFixture fixture({ 300, 200 });
    ScrollView& view = fixture.view;
    EXPECT_EQ(view.horizontalScroller()->maximum(), 0);
    // round(-92.5) is -93: the document starts 93 points in.
    EXPECT_EQ(fixture.page->pos(), QPoint(93, 93));

    // Growing past the view makes it scrollable from the top-left corner.
    fixture.page->resize(1000, 700);
    EXPECT_EQ(view.horizontalScroller()->maximum(), 1000 - 485);
    EXPECT_EQ(fixture.page->pos(), QPoint(0, 0));
    view.horizontalScroller()->setValue(400);
    // Shrinking again centres it.
    fixture.page->resize(100, 100);
    EXPECT_EQ(view.horizontalScroller()->maximum(), 0);
    // The earlier offset of 400 must not survive: (100 − 485) / 2 = −192.5, which std::round takes
    // away from zero to −193.
    EXPECT_EQ(view.contentView()->boundsOrigin().x(), std::round((100 - 485) / 2.0));
}

TEST(ScrollViewTest, CanvasViewFindsItsScrollArea)
{
    ScrollView view;
    view.resize(400, 300);
    auto* canvasView = new CanvasView();
    view.setDocumentView(canvasView);
    EXPECT_EQ(canvasView->enclosingScrollArea(), &view);
}

TEST(ScrollViewTest, KeysPassOnToTheWindow)
{
    QWidget window;
    auto* view = new ScrollView(&window);
    view->resize(300, 200);
    auto* page = new QWidget;
    page->resize(900, 900);
    view->setDocumentView(page);
    // A key event starts out accepted, so it ends unaccepted only if the view ignores it. The
    // 900-point page leaves room to scroll, so a value of 0 shows that the key was not used.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &down);
    EXPECT_FALSE(down.isAccepted());
    EXPECT_EQ(view->verticalScroller()->value(), 0);
}

} // namespace
} // namespace tarvel
