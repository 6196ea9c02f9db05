/*
 * Checks how LayerView schedules layout, places a whole-point widget around an exact fractional
 * frame, converts points and draws, and then checks EdgeInsets and WeakLink. RecordingView
 * overrides the layout and drawing hooks and keeps what it was given. Layout tests first let the
 * event loop run and reset the count or log, so that leftovers from creating the view are not
 * counted, and then compare before and after further turns. Child views are made with new and
 * belong to their parent widget, which lives on the test's stack.
 */
#include "canvasview/GraphicsContext.h"
#include "canvasview/LayerView.h"
#include "canvasview/WeakLink.h"

#include "RenderSupport.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarvel {
namespace {

// Records each layout with the name it was given, in one shared log.
class RecordingView final : public LayerView {
public:
    // The log may be null. Otherwise the view keeps its address, so the log has to outlive the
    // view.
    RecordingView(QString name, std::vector<QString>* log, QWidget* parent = nullptr)
        : LayerView(parent)
        , m_name(std::move(name))
        , m_log(log)
    {
    }

    // True puts the origin at the top left with y growing down, false at the bottom left with y
    // growing up. A change to this plain field notifies nobody, so the tests set it before the
    // frames that depend on it.
    bool flipped = true;
    bool asksForAnotherLayout = false;
    int layouts = 0;
    // Good only for a null check after drawing, since the painter need not exist any more.
    QPainter* contextDuringDrawing = nullptr;
    QRectF dirtyRectDuringDrawing;

    bool isFlipped() const override { return flipped; }

protected:
    void layoutSubviews() override
    {
        LayerView::layoutSubviews();
        ++layouts;
        if (m_log)
            m_log->push_back(m_name);
        if (asksForAnotherLayout) {
            // Cleared before asking again, so the view asks a single time instead of once per
            // layout without end.
            asksForAnotherLayout = false;
            setNeedsLayout();
        }
    }

    void drawRect(QPainter& painter, const QRectF& dirtyRect) override
    {
        // The current context has to be the very painter passed in, so that code drawing through
        // GraphicsContext lands on the same surface.
        contextDuringDrawing = GraphicsContext::current();
        EXPECT_EQ(contextDuringDrawing, &painter);
        dirtyRectDuringDrawing = dirtyRect;
    }

private:
    QString m_name;
    std::vector<QString>* m_log;
};

// Several turns leave room for work that queues more work, such as a layout that asks for another.
// processEvents returns when nothing is pending, so this does not wait for time to pass.
void runEventLoopTurns(int turns = 3)
{
    for (int turn = 0; turn < turns; ++turn)
        QCoreApplication::processEvents();
}

TEST(LayerViewLayout, ManyRequestsInOneTurnGiveOneLayoutInALaterTurn)
{
    RecordingView view("view", nullptr);
    runEventLoopTurns();
    view.layouts = 0;

    view.setNeedsLayout();
    view.setNeedsLayout();
    view.setNeedsLayout();
    EXPECT_TRUE(view.needsLayout());
    // Laying out at once would already show 3 here, and queuing one layout per request would show
    // 3 after the turns below.
    EXPECT_EQ(view.layouts, 0);

    runEventLoopTurns();
    EXPECT_EQ(view.layouts, 1);
    EXPECT_FALSE(view.needsLayout());
}

TEST(LayerViewLayout, LayoutIfNeededRunsNowAndOnlyOnce)
{
    RecordingView view("view", nullptr);
    runEventLoopTurns();
    view.layouts = 0;

    view.layoutIfNeeded();
    EXPECT_EQ(view.layouts, 0) << "nothing was pending";

    view.setNeedsLayout();
    view.layoutIfNeeded();
    EXPECT_EQ(view.layouts, 1);
    runEventLoopTurns();
    EXPECT_EQ(view.layouts, 1) << "the queued turn finds nothing left to do";
}

TEST(LayerViewLayout, ALayoutThatAsksForAnotherGetsItInALaterTurn)
{
    RecordingView view("view", nullptr);
    runEventLoopTurns();
    view.layouts = 0;

    view.asksForAnotherLayout = true;
    view.setNeedsLayout();
    view.layoutIfNeeded();
    EXPECT_EQ(view.layouts, 1) << "no layout runs inside another";
    // The request made inside layoutSubviews has to survive the end of that pass. If the flag were
    // cleared after the layout instead of before it, this would be false and the second layout
    // would be lost.
    EXPECT_TRUE(view.needsLayout());
    runEventLoopTurns();
    EXPECT_EQ(view.layouts, 2);
}

TEST(LayerViewLayout, SuperviewsAreLaidOutBeforeTheirSubviews)
{
    // Declared before the views, which hold its address and so have to be destroyed first.
    std::vector<QString> log;
    RecordingView parent("parent", &log);
    auto* child = new RecordingView("child", &log, &parent);
    auto* grandchild = new RecordingView("grandchild", &log, child);
    runEventLoopTurns();
    log.clear();

    // Requested in the reverse of the expected order, so serving the requests as they came in
    // would log the grandchild first and fail.
    grandchild->setNeedsLayout();
    child->setNeedsLayout();
    parent.setNeedsLayout();
    runEventLoopTurns();
    EXPECT_EQ(log, (std::vector<QString> { "parent", "child", "grandchild" }));
}

TEST(LayerViewLayout, ANewSizeAsksForLayoutAndAMoveDoesNot)
{
    RecordingView view("view", nullptr);
    view.setFrame(QRectF(0, 0, 50, 50));
    runEventLoopTurns();
    view.layouts = 0;

    view.setFrame(QRectF(10, 10, 50, 50));
    EXPECT_FALSE(view.needsLayout());
    view.setFrame(QRectF(10, 10, 60, 50));
    EXPECT_TRUE(view.needsLayout());
    runEventLoopTurns();
    EXPECT_EQ(view.layouts, 1);
}

TEST(LayerViewLayout, APendingLayoutOfADeletedViewIsDropped)
{
    auto view = std::make_unique<RecordingView>("view", nullptr);
    view->setNeedsLayout();
    view.reset();
    runEventLoopTurns();
    // Nothing is left to compare: the test fails by crashing if the queued layout still reaches
    // the deleted view.
    SUCCEED();
}

// One row of the table below. The frame is in the superview's coordinates, with that view's
// direction of y, while the geometry is in widget coordinates, measured from the top.
struct FrameCase {
    const char* name;
    QRectF superviewFrame;
    bool superviewFlipped;
    QRectF frame;
    // The smallest whole-point rectangle around the exact frame: x from 10.5 to 40.5 is covered by
    // 10 to 41, a width of 31.
    QRect geometry;
    // How far the exact frame's top left lies inside the widget.
    QPointF contentOffset;
};

class LayerViewFrames : public ::testing::TestWithParam<FrameCase> { };

TEST_P(LayerViewFrames, PlaceTheWidgetOnTheExactFrame)
{
    const FrameCase& c = GetParam();
    RecordingView superview("superview", nullptr);
    superview.flipped = c.superviewFlipped;
    superview.setFrame(c.superviewFrame);
    auto* view = new RecordingView("view", nullptr, &superview);
    view->setFrame(c.frame);

    EXPECT_EQ(view->geometry(), c.geometry) << c.name;
    EXPECT_EQ(view->frame(), c.frame) << c.name;
    EXPECT_EQ(view->bounds(), QRectF(QPointF(), c.frame.size())) << c.name;
    // The bounds' origin sits at the content offset within the widget.
    EXPECT_EQ(view->convertToWidget(QPointF(0, view->isFlipped() ? 0 : c.frame.height())), c.contentOffset) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, LayerViewFrames,
    ::testing::Values(
        FrameCase { "whole points", QRectF(0, 0, 200, 100), true, QRectF(10, 20, 30, 40), QRect(10, 20, 30, 40), QPointF(0, 0) },
        FrameCase { "half points", QRectF(0, 0, 200, 100), true, QRectF(10.5, 20.25, 30, 40), QRect(10, 20, 31, 41), QPointF(0.5, 0.25) },
        FrameCase { "negative half points", QRectF(0, 0, 200, 100), true, QRectF(-3.5, -0.5, 2, 1), QRect(-4, -1, 3, 2), QPointF(0.5, 0.5) },
        FrameCase { "not flipped", QRectF(0, 0, 200, 100), false, QRectF(10, 20, 30, 40), QRect(10, 40, 30, 40), QPointF(0, 0) },
        FrameCase { "not flipped, half points", QRectF(0, 0, 200, 100), false, QRectF(10, 20.5, 30, 40), QRect(10, 39, 30, 41), QPointF(0, 0.5) },
        FrameCase { "inside a fractional superview", QRectF(0.5, 0.25, 200, 100), true, QRectF(10, 20, 30, 40), QRect(10, 20, 31, 41), QPointF(0.5, 0.25) }),
    [](const auto& info) {
        // GoogleTest wants only letters, digits and underscores in these names, so "half points"
        // becomes half_points. Case names must still differ after this, as duplicates are refused.
        std::string name = info.param.name;
        for (char& character : name)
            if (!std::isalnum(static_cast<unsigned char>(character)))
                character = '_';
        return name;
    });

TEST(LayerViewFrame, SubviewsOfAViewThatIsNotFlippedStayAtTheBottomWhenItGrows)
{
    RecordingView superview("superview", nullptr);
    superview.flipped = false;
    superview.setFrame(QRectF(0, 0, 200, 100));
    auto* view = new RecordingView("view", nullptr, &superview);
    view->setFrame(QRectF(10, 0, 30, 20));
    EXPECT_EQ(view->geometry(), QRect(10, 80, 30, 20));

    // The widget has to move although nothing was set on the child: its top was 100 - 20 = 80 and
    // is now 150 - 20 = 130, while the frame, measured from the bottom, stays the same.
    superview.setFrame(QRectF(0, 0, 200, 150));
    EXPECT_EQ(view->geometry(), QRect(10, 130, 30, 20));
    EXPECT_EQ(view->frame(), QRectF(10, 0, 30, 20));
}

TEST(LayerViewFrame, SubviewsFollowTheFractionalPartOfTheirSuperview)
{
    RecordingView superview("superview", nullptr);
    superview.setFrame(QRectF(0, 0, 100, 100));
    auto* view = new RecordingView("view", nullptr, &superview);
    view->setFrame(QRectF(10, 10, 20, 20));
    EXPECT_EQ(view->geometry(), QRect(10, 10, 20, 20));

    // The child's exact left and right edges are now at 10.5 and 30.5 in the superview's widget,
    // so its own widget has to cover 10 to 31.
    superview.setFrame(QRectF(0.5, 0, 100, 100));
    EXPECT_EQ(view->geometry(), QRect(10, 10, 21, 20));
    EXPECT_EQ(view->frame(), QRectF(10, 10, 20, 20));
}

TEST(LayerViewFrame, AGeometrySetThroughTheWidgetReplacesTheFrame)
{
    RecordingView superview("superview", nullptr);
    superview.flipped = false;
    superview.setFrame(QRectF(0, 0, 200, 100));
    auto* view = new RecordingView("view", nullptr, &superview);
    // Starts with a fractional frame, so the checks below show that setGeometry drops the fraction
    // as well as the position.
    view->setFrame(QRectF(10.5, 20.5, 30, 40));

    // The new bottom edge is at 50 + 40 = 90 from the top, which leaves y = 100 - 90 = 10.
    view->setGeometry(QRect(5, 50, 30, 40));
    EXPECT_EQ(view->frame(), QRectF(5, 10, 30, 40)) << "measured from the superview's bottom";
    EXPECT_EQ(view->convertFromWidget(QPointF(0, 0)), QPointF(0, 0)) << "the widget's corner is the bounds' origin again";
}

TEST(LayerViewFrame, FramesThatAreNotFiniteOrNegativeBecomeEmptyAndFinite)
{
    RecordingView view("view", nullptr);
    // Each bad value becomes 0 by itself. A NaN that got through would fail the comparison, since
    // it equals nothing.
    view.setFrame(QRectF(qInf(), qQNaN(), -5, qInf()));
    EXPECT_EQ(view.frame(), QRectF(0, 0, 0, 0));
}

TEST(LayerViewConversion, PointsOfAViewThatIsNotFlippedGrowUpward)
{
    RecordingView view("view", nullptr);
    view.flipped = false;
    view.setFrame(QRectF(0.5, 0.5, 100, 50));
    // The exact frame starts half a point inside the widget, so this widget point is its top left,
    // where y is 50. On the way back, (10, 0) becomes 10 + 0.5 across and 50 - 0 + 0.5 down.
    EXPECT_EQ(view.convertFromWidget(QPointF(0.5, 0.5)), QPointF(0, 50));
    EXPECT_EQ(view.convertToWidget(QPointF(10, 0)), QPointF(10.5, 50.5));
    // Mirrored within the height of 50: 50 - 0 - 5 = 45.
    EXPECT_EQ(view.flippedRect(QRectF(0, 0, 10, 5)), QRectF(0, 45, 10, 5));
}

TEST(LayerViewConversion, BetweenSiblingViews)
{
    RecordingView superview("superview", nullptr);
    superview.setFrame(QRectF(0, 0, 300, 300));
    auto* first = new RecordingView("first", nullptr, &superview);
    first->setFrame(QRectF(10.5, 20, 50, 50));
    auto* second = new RecordingView("second", nullptr, &superview);
    second->flipped = false;
    second->setFrame(QRectF(100, 100, 50, 50));

    // first's (0, 0) is superview's (10.5, 20); second's bottom-left corner
    // is superview's (100, 150).
    EXPECT_EQ(second->convertPointFromView(QPointF(0, 0), first), QPointF(-89.5, 130));
    // In second, (0, 50) is the top left corner, the superview's (100, 100); taking away first's
    // (10.5, 20) leaves (89.5, 80). The superview itself works as a source too: 60 - 10.5 = 49.5
    // and 70 - 20 = 50.
    EXPECT_EQ(first->convertPointFromView(QPointF(0, 50), second), QPointF(89.5, 80));
    EXPECT_EQ(first->convertPointFromView(QPointF(60, 70), &superview), QPointF(49.5, 50));
}

TEST(LayerViewDrawing, DrawsInBoundsCoordinatesOnTheExactFrame)
{
    LayerView superview;
    superview.setFrame(QRectF(0, 0, 20, 4));
    superview.setBackgroundColor(Qt::white);
    auto* view = new RecordingView("view", nullptr, &superview);
    view->setBackgroundColor(Qt::red);
    view->setFrame(QRectF(4.5, 0, 3, 4));

    // The widget begins at point 4, device column 8, but the frame only at 4.5. Column 8 is
    // therefore inside the red view's widget and must still show the superview's white.
    const QImage image = test::renderWidget(superview, 2);
    // At two device pixels per point the red view covers device columns 9 to 14.
    EXPECT_EQ(test::pixelAt(image, 8, 2), QColor(Qt::white));
    EXPECT_EQ(test::pixelAt(image, 9, 2), QColor(Qt::red));
    EXPECT_EQ(test::pixelAt(image, 14, 2), QColor(Qt::red));
    EXPECT_EQ(test::pixelAt(image, 15, 2), QColor(Qt::white));
    EXPECT_EQ(view->contextDuringDrawing != nullptr, true);
    EXPECT_EQ(GraphicsContext::current(), nullptr) << "every push is popped";
    // The widget's left edge lies half a point before the bounds' origin, so a full redraw starts
    // at a negative x.
    EXPECT_EQ(view->dirtyRectDuringDrawing.left(), -0.5) << "the dirty rect is in bounds coordinates";
}

// With this attribute Qt does not paint what lies behind the widget first. A view that is
// translucent, or leaves part of its widget uncovered, would then show stale pixels there.
TEST(LayerViewDrawing, OnlyAnExactOpaqueViewPromisesToPaintEveryPixel)
{
    LayerView view;
    view.setFrame(QRectF(0, 0, 10, 10));
    EXPECT_FALSE(view.testAttribute(Qt::WA_OpaquePaintEvent)) << "clear by default";
    view.setBackgroundColor(Qt::black);
    EXPECT_TRUE(view.testAttribute(Qt::WA_OpaquePaintEvent));
    view.setFrame(QRectF(0.5, 0, 10, 10));
    EXPECT_FALSE(view.testAttribute(Qt::WA_OpaquePaintEvent)) << "a sliver of the widget lies outside the frame";
    view.setFrame(QRectF(0, 0, 10, 10));
    view.setBackgroundColor(QColor(0, 0, 0, 128));
    EXPECT_FALSE(view.testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST(LayerViewDrawing, ContentScaleFactorIsTheScreensDevicePixelRatio)
{
    LayerView view;
    EXPECT_EQ(view.contentScaleFactor(), view.devicePixelRatioF());
    EXPECT_GT(view.contentScaleFactor(), 0);
}

// Counts the presses that reach it.
class PressCountingView final : public LayerView {
public:
    using LayerView::LayerView;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        // An accepted press does not go on to the parent widget, so each press is counted by one
        // view only.
        event->accept();
    }
};

TEST(LayerViewDrawing, DrawingOutsetsGrowTheWidgetButNotWhatIsPressed)
{
    PressCountingView superview;
    superview.setFrame(QRectF(0, 0, 100, 100));
    auto* view = new PressCountingView(&superview);
    view->setFrame(QRectF(40, 40, 20, 10));
    view->setDrawingOutsets({ 2, 3, 2, 3 });
    // Insets are given as top, left, bottom, right: 40 - 3 = 37, 40 - 2 = 38, 20 + 6 = 26 and 10 +
    // 4 = 14. The bounds' origin is then at (3, 2) in the widget.
    EXPECT_EQ(view->geometry(), QRect(37, 38, 26, 14));
    EXPECT_EQ(view->frame(), QRectF(40, 40, 20, 10));
    EXPECT_EQ(view->convertFromWidget(QPointF(3, 2)), QPointF(0, 0));

    superview.show();
    // Through the window, so that the widget under the point is looked up.
    QWindow* window = superview.windowHandle();
    ASSERT_NE(window, nullptr);
    // x = 38 is inside the grown widget, which starts at 37, but left of the frame, which starts
    // at 40.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(38, 45));
    EXPECT_EQ(view->presses, 0);
    EXPECT_EQ(superview.presses, 1) << "a press on the outsets reaches the superview";
    // The delay of a second keeps the two clicks from joining into a double click, which would
    // arrive as a different event.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(45, 45), 1000);
    EXPECT_EQ(view->presses, 1);
    EXPECT_EQ(superview.presses, 1);

    view->setDrawingOutsets(EdgeInsets::zero());
    EXPECT_EQ(view->geometry(), QRect(40, 40, 20, 10));
}

TEST(EdgeInsets, GrowAndShrinkRectangles)
{
    // Four different values show which side each one moves. Growing gives x = 10 - 2, y = 10 - 1,
    // width 10 + 2 + 4 = 16 and height 10 + 1 + 3 = 14.
    const EdgeInsets insets { 1, 2, 3, 4 };
    EXPECT_EQ(insets.outset(QRectF(10, 10, 10, 10)), QRectF(8, 9, 16, 14));
    EXPECT_EQ(insets.inset(QRectF(10, 10, 10, 10)), QRectF(12, 11, 4, 6));
    EXPECT_TRUE(EdgeInsets::zero().isZero());
    EXPECT_FALSE(insets.isZero());
}

struct Target final : WeakLinkTarget {
    int value = 7;
};

TEST(WeakLink, ReadsNullOnceItsTargetIsGone)
{
    auto target = std::make_unique<Target>();
    WeakLink<Target> link(target.get());
    EXPECT_EQ(link.get(), target.get());

    // Copied while a link to the original exists. The copy must not take that link over: it has to
    // read null below although the copy lives on.
    const Target copy = *target;
    target.reset();
    EXPECT_EQ(link.get(), nullptr);
    EXPECT_FALSE(link);
    EXPECT_EQ(WeakLink<Target>().get(), nullptr);
    EXPECT_EQ(copy.value, 7);
}

TEST(WeakLink, ACopyOfATargetIsANewTarget)
{
    auto original = std::make_unique<Target>();
    // The other way round: the link leads to the copy, so the end of the original must not clear
    // it. A copy that shared the original's link state would fail here.
    Target copy = *original;
    WeakLink<Target> toCopy(&copy);
    original.reset();
    EXPECT_EQ(toCopy.get(), &copy);
}

} // namespace
} // namespace tarvel
