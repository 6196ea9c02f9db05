/*
 * Runs the views of guides, lines, rectangles and the marquee inside a canvas harness and checks
 * how each kind answers, lies and reacts to the mouse. A test adds a model object to the canvas,
 * fetches the view made for it and then sends mouse and key events to that view or to the canvas
 * view. The results are read back from the model's rectangle or offset, the view's frames and
 * colours, the measurement label, the cursor readout and the calls recorded by the controller.
 * Label visibility and layer frames follow from a layout, so tests run one where they need it.
 * Preferences and the cursor readout are shared by all tests and have to be left as they were.
 */
#include "CanvasViewTestSupport.h"

#include "canvasview/MeasurementLabel.h"
#include "settings/MeasurementText.h"
#include "settings/Preferences.h"
#include "readout/CursorInfo.h"

namespace tarvel {
namespace {

using test::CanvasHarness;
using test::ViewCall;

class ObjectViewKindsTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test works with a half-built
    // harness.
    void SetUp() override { ASSERT_TRUE(harness.isReady()); }
    void TearDown() override
    {
        // The readout is shared, and a test that stops in the middle of a gesture would leave its
        // text behind. A null string stands for no readout.
        for (const QString& key : { CursorInfo::newRectangleKey(), CursorInfo::newMarqueeKey() })
            CursorInfo::sharedInstance()->setTextForKey(QString(), key);
    }

    // Adds the object, lays out so that the view's frame is up to date, and returns the view. The
    // pointer doesn't own the view, which belongs to the canvas side and not to the test.
    template <typename Kind>
    Kind* add(const std::shared_ptr<CanvasObject>& object)
    {
        harness.canvas->addCanvasObject(object);
        harness.layout();
        return harness.viewOf<Kind>(object);
    }

    // The direction is fixed at creation, while the rectangle gives place and length. Callers pass
    // a thickness of 1, which is one canvas pixel.
    std::shared_ptr<Line> makeLine(const QRectF& rect, bool vertical)
    {
        auto line = Line::lineVertical(vertical);
        line->setRect(rect);
        return line;
    }

    static QString readout(const QString& key) { return CursorInfo::sharedInstance()->textForKey(key); }

    CanvasHarness harness { QSize(300, 200) };
};

TEST_F(ObjectViewKindsTest, EachKindAnswersItsPlaceLabelAndKnobs)
{
    auto* guide = add<GuideObjectView>(Guide::guideWithOffset(5, true));
    auto* vertical = add<LineObjectView>(makeLine(QRectF(1, 1, 1, 9), true));
    auto* horizontal = add<LineObjectView>(makeLine(QRectF(1, 1, 9, 1), false));
    auto* rectangle = add<RectangleObjectView>(Rectangle::rectangle());
    auto* marquee = add<MarqueeObjectView>(std::make_shared<Marquee>());

    // The ranks are wide apart between kinds: rectangles at 0, lines around 500, the marquee at
    // 1000 and guides just above it. A preview line gets 501, one below a placed line.
    EXPECT_EQ(guide->canvasOrder(), 1001);
    EXPECT_EQ(marquee->canvasOrder(), 1000);
    EXPECT_EQ(vertical->canvasOrder(), 502);
    EXPECT_EQ(rectangle->canvasOrder(), 0);

    EXPECT_EQ(guide->measurementLabelStyle(), MeasurementLabelStyle::None);
    EXPECT_EQ(vertical->measurementLabelStyle(), MeasurementLabelStyle::Height);
    EXPECT_EQ(horizontal->measurementLabelStyle(), MeasurementLabelStyle::Width);
    EXPECT_EQ(rectangle->measurementLabelStyle(), MeasurementLabelStyle::Size);
    EXPECT_EQ(marquee->measurementLabelStyle(), MeasurementLabelStyle::None);

    EXPECT_TRUE(guide->resizeKnobEdges().empty());
    // A line offers two knobs, and which two depends on its direction. A rectangle offers all
    // eight, while guides and the marquee can't be resized by knobs.
    EXPECT_EQ(vertical->resizeKnobEdges(), (std::vector<int> { 2, 7 }));
    EXPECT_EQ(horizontal->resizeKnobEdges(), (std::vector<int> { 4, 5 }));
    EXPECT_EQ(rectangle->resizeKnobEdges(), (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8 }));
    EXPECT_TRUE(marquee->resizeKnobEdges().empty());

    // The cursor shows the way a guide can move: a vertical one goes sideways, a horizontal one up
    // and down.
    EXPECT_EQ(guide->cursor()->shape(), Qt::SizeHorCursor);
    EXPECT_EQ(add<GuideObjectView>(Guide::guideWithOffset(5, false))->cursor()->shape(), Qt::SizeVerCursor);
    EXPECT_EQ(vertical->cursor()->shape(), Qt::ArrowCursor);
    EXPECT_EQ(rectangle->cursor()->shape(), Qt::ArrowCursor);
    // The marquee returns no cursor at all, which is different from returning the arrow.
    EXPECT_FALSE(marquee->cursor().has_value());

    // The two kinds without a label style also report their label as hidden. For lines the style
    // stays, and the preview state below is what hides the label.
    EXPECT_TRUE(guide->isMeasurementLabelHidden());
    EXPECT_FALSE(vertical->isMeasurementLabelHidden());
    EXPECT_FALSE(rectangle->isMeasurementLabelHidden());
    EXPECT_TRUE(marquee->isMeasurementLabelHidden());

    auto preview = makeLine(QRectF(3, 3, 1, 9), true);
    // Set before the object is added, so that the view starts out as a preview.
    preview->setPreview(true);
    auto* previewView = add<LineObjectView>(preview);
    EXPECT_EQ(previewView->canvasOrder(), 501);
    EXPECT_TRUE(previewView->isMeasurementLabelHidden());
}

TEST_F(ObjectViewKindsTest, LineLayersSitOnThePixelsMiddle)
{
    harness.view->setMagnification(2);
    auto* view = add<LineObjectView>(makeLine(QRectF(10, 5, 1, 20), true));
    // The canvas pixel from 10 to 11 covers 20 to 22 at magnification 2, with its middle at 21.
    // The view is 4 points wide about that middle, so it starts at 19.
    EXPECT_EQ(view->frame(), QRectF(19, 10, 4, 40));
    EXPECT_EQ(view->lineLayerFrame(), QRectF(1.5, 0, 1, 40));
    EXPECT_EQ(view->startAnchorLayerFrame(), QRectF(1, 0, 2, 1));
    EXPECT_EQ(view->endAnchorLayerFrame(), QRectF(1, 39, 2, 1));

    auto* horizontal = add<LineObjectView>(makeLine(QRectF(10, 5, 20, 1), false));
    // The horizontal line gives the same numbers with the axes swapped: the middle is at 5 * 2 + 1
    // = 11, so the view starts at 9.
    EXPECT_EQ(horizontal->frame(), QRectF(20, 9, 40, 4));
    EXPECT_EQ(horizontal->lineLayerFrame(), QRectF(0, 1.5, 40, 1));
    EXPECT_EQ(horizontal->startAnchorLayerFrame(), QRectF(0, 1, 1, 2));
    EXPECT_EQ(horizontal->endAnchorLayerFrame(), QRectF(39, 1, 1, 2));
}

TEST_F(ObjectViewKindsTest, EndCapsShowOnceAPixelIsWideEnough)
{
    // Both lines stay on the canvas through all the magnifications, so the loop also checks that
    // existing views change and not just new ones.
    auto* vertical = add<LineObjectView>(makeLine(QRectF(10, 5, 1, 20), true));
    auto* horizontal = add<LineObjectView>(makeLine(QRectF(10, 5, 20, 1), false));
    // The directions have different thresholds: horizontal caps appear at 5, vertical ones at 6.
    // The values 4, 5 and 6 pin both edges.
    const struct {
        double magnification;
        bool verticalCaps;
        bool horizontalCaps;
    } cases[] = {
        { 4, false, false },
        { 5, false, true },
        { 6, true, true },
        { 32, true, true },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.magnification);
        harness.view->setMagnification(entry.magnification);
        // The anchors are read after a layout at the new magnification.
        harness.layout();
        EXPECT_EQ(vertical->areAnchorsShown(), entry.verticalCaps);
        EXPECT_EQ(horizontal->areAnchorsShown(), entry.horizontalCaps);
    }
}

TEST_F(ObjectViewKindsTest, LinesTakeThePreviewColourWhileBeingCreated)
{
    const Preferences* preferences = Preferences::sharedInstance();
    auto* view = add<LineObjectView>(makeLine(QRectF(10, 5, 1, 20), true));
    // value() is the colour a view is heading for, even while a fade runs. The shown colour is
    // presentationValue(), which the next test reads.
    EXPECT_EQ(view->color().value(), preferences->placedGrappleColor());

    // A tool creating a line: start, newborn, end, then not newborn.
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    // The canvas point is passed separately from the event, so the event's own position of (20,
    // 20) doesn't decide where tracking starts.
    view->startTrackingWithEvent(&event, QPointF(10, 5));
    view->setNewborn(true);
    EXPECT_EQ(view->color().value(), preferences->previewGrappleColor());
    harness.layout();
    MeasurementLabel* label = harness.view->measurementLabelForGUID(view->canvasObject()->GUID());
    EXPECT_TRUE(label->isHidden());
    // Discards what the controller has recorded so far, so that the list compared below holds the
    // end of the gesture alone.
    harness.controller->takeCalls();
    view->endTrackingWithEvent(&event, QPointF(10, 5));
    // The label comes back as soon as tracking ends, with its pop-in, before the newborn state is
    // taken away and without another layout.
    EXPECT_FALSE(label->isHidden());
    EXPECT_TRUE(label->sublayer().animationKeys().contains(QStringLiteral("popIn")));
    view->setNewborn(false);
    EXPECT_EQ(view->color().value(), preferences->placedGrappleColor());
    // Ending the gesture and leaving the newborn state are two steps, but together they must
    // report the new object once.
    const std::vector<ViewCall> expected { { "didFinalizeNewborn", view } };
    EXPECT_EQ(harness.controller->takeCalls(), expected);

    auto preview = makeLine(QRectF(3, 3, 1, 9), true);
    // A preview line has the preview colour without any gesture, unlike the line above, which took
    // it while newborn.
    preview->setPreview(true);
    EXPECT_EQ(add<LineObjectView>(preview)->color().value(), preferences->previewGrappleColor());
}

TEST_F(ObjectViewKindsTest, ANewLineFadesToThePlacedColourWhenItsGestureEnds)
{
    const Preferences* preferences = Preferences::sharedInstance();
    auto* view = add<LineObjectView>(makeLine(QRectF(10, 5, 1, 20), true));
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);

    // The grapple tool's order: newborn, start, end, then not newborn.
    view->setNewborn(true);
    view->startTrackingWithEvent(&event, QPointF(10, 5));
    // Lets the fade to the preview colour finish, so that the fade after the gesture starts from a
    // known colour.
    ASSERT_TRUE(test::processEventsUntil([&] { return !view->color().isAnimating(); }, 2000));
    EXPECT_EQ(view->color().presentationValue(), preferences->previewGrappleColor());
    view->endTrackingWithEvent(&event, QPointF(10, 5));
    view->setNewborn(false);
    // Leaving the newborn state asks for the colour the fade already heads
    // for, which leaves the fade running.
    EXPECT_TRUE(view->color().isAnimating());
    // No events were processed since the gesture ended, so the shown colour can't have arrived
    // yet. If leaving the newborn state had set the colour at once, this would fail.
    EXPECT_NE(view->color().presentationValue(), preferences->placedGrappleColor());
    ASSERT_TRUE(test::processEventsUntil([&] { return !view->color().isAnimating(); }, 2000));
    EXPECT_EQ(view->color().presentationValue(), preferences->placedGrappleColor());
}

TEST_F(ObjectViewKindsTest, GuidesLieTwoPointsIntoTheirViewAndJumpToPixelBoundaries)
{
    harness.view->setMagnification(4);
    auto guide = Guide::guideWithOffset(20, true);
    auto* view = add<GuideObjectView>(guide);
    // Offset 20 is view x 80 at magnification 4. The view starts 2 points before it, at 78, and
    // the sublayer at x 2 puts the drawn line back on 80.
    EXPECT_EQ(view->frame().x(), 78);
    EXPECT_EQ(view->frame().width(), 4);
    EXPECT_EQ(view->sublayerFrame(), QRectF(2, 0, 1, view->frame().height()));

    // The controller's answer decides whether a press may start a gesture. The press at x 80 then
    // lands inside the guide's span from 78 to 82.
    harness.controller->shouldTrack = [](CanvasObjectView*) { return true; };
    test::press(harness.view, QPointF(80, 50));
    EXPECT_TRUE(view->isTrackingGuide());
    // The target colour changes at once with the press, while the shown one is still fading
    // towards it.
    EXPECT_EQ(view->color().value(), Preferences::sharedInstance()->activeGuideColor());
    EXPECT_TRUE(view->color().isAnimating());
    // Canvas x 123.6 is view x 494.4.
    test::drag(harness.view, QPointF(494.4, 60));
    // Offsets are rounded to the nearest whole canvas pixel, so 123.6 becomes 124 and not 123.
    EXPECT_EQ(guide->offset(), 124);
    test::release(harness.view, QPointF(494.4, 60));
    EXPECT_FALSE(view->isTrackingGuide());
    EXPECT_EQ(view->color().value(), Preferences::sharedInstance()->placedGuideColor());
}

TEST_F(ObjectViewKindsTest, AGuideDraggedOutOfARulerFollowsTheMouseOverThatRuler)
{
    harness.view->setMagnification(2);
    // Stands in for the horizontal ruler, which holds the mouse while its
    // button is down.
    QWidget ruler(harness.scrollArea.get());
    ruler.setGeometry(0, 0, 300, 20);
    ruler.show();
    auto guide = Guide::guideVertical(false);
    harness.canvas->addCanvasObject(guide);
    // The view is there right after the object is added. No layout is needed to find it.
    auto* view = harness.viewOf<GuideObjectView>(guide);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 10), ruler.mapToGlobal(QPointF(50, 10)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    // The press happened in the ruler's coordinates and has to be turned into the canvas view's
    // before the guide can use it. The result stays in a smart pointer, as trackWithEvent() takes
    // a plain one.
    const auto converted = harness.view->convertedMouseEvent(&press, &ruler);
    view->trackWithEvent(converted.get(), true);
    EXPECT_TRUE(view->isTrackingGuide());
    const QPointF inRuler(60, 70);
    // The moves go to the ruler because Qt keeps sending them to the widget where the button went
    // down. The guide must follow them all the same.
    test::drag(&ruler, inRuler);
    // The expected place goes through global coordinates, so it holds wherever the ruler and the
    // view lie. Halving it in the next line undoes the magnification of 2.
    const QPointF inView = harness.view->mapFromGlobal(ruler.mapToGlobal(inRuler));
    EXPECT_EQ(guide->offset(), std::round(inView.y() / 2));
    test::release(&ruler, inRuler);
    EXPECT_FALSE(view->isTrackingGuide());
    EXPECT_FALSE(harness.view->isTrackingGesture());
    // The guide was dropped over the canvas, so it stays. The next test covers a drop outside.
    EXPECT_EQ(harness.canvas->canvasObjectsWithGroupName(Guide::groupName()).size(), 1u);
}

TEST_F(ObjectViewKindsTest, AGuideDraggedOffTheCanvasIsRemoved)
{
    harness.view->setMagnification(2);
    auto guide = Guide::guideWithOffset(20, false);
    add<GuideObjectView>(guide);
    // Offset 20 at magnification 2 lies at y 40, so this press hits the guide.
    test::press(harness.view, QPointF(100, 40));
    test::drag(harness.view, QPointF(100, -3));
    test::release(harness.view, QPointF(100, -3));
    // View y -3 is canvas y -1.5, which rounds to -2 and so lies outside the canvas. The guide can
    // still be read after its removal because the test holds a shared pointer to it.
    EXPECT_EQ(guide->offset(), -2);
    EXPECT_TRUE(harness.canvas->canvasObjectsWithGroupName(Guide::groupName()).empty());
}

TEST_F(ObjectViewKindsTest, ANewRectangleIsDrawnFromCornerToCorner)
{
    auto rectangle = Rectangle::rectangle();
    auto* view = add<RectangleObjectView>(rectangle);
    MeasurementLabel* label = harness.view->measurementLabelForGUID(rectangle->GUID());
    // Adding the rectangle may already have been recorded, so the list is emptied before the
    // gesture.
    harness.controller->takeCalls();

    // The rectangle tool hands its press to the new view.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(10, 10), harness.view->mapToGlobal(QPointF(10, 10)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The second argument marks the object as newborn, which isNewborn() confirms in the next
    // line. The event goes straight to the view, as the rectangle has no size yet that a press
    // could hit.
    view->trackWithEvent(&down, true);
    EXPECT_TRUE(view->isNewborn());
    EXPECT_EQ(view->downPoint(), QPointF(10, 10));
    test::drag(harness.view, QPointF(30, 25));
    EXPECT_EQ(rectangle->rect(), QRectF(10, 10, 20, 15));
    EXPECT_EQ(readout(CursorInfo::newRectangleKey()), MeasurementSizeString(20, 15));
    harness.layout();
    // While the rectangle is being drawn its size appears in the cursor readout, and the label
    // stays hidden so that it isn't shown twice.
    EXPECT_TRUE(label->isHidden());

    // Dragging up and left of the press makes the size positive again.
    test::drag(harness.view, QPointF(4, 3));
    EXPECT_EQ(rectangle->rect(), QRectF(4, 3, 6, 7));
    // Goes back to the first corner before the release, so the gesture ends with a rectangle that
    // has an area and is kept.
    test::drag(harness.view, QPointF(30, 25));
    test::release(harness.view, QPointF(30, 25));
    EXPECT_FALSE(view->isNewborn());
    // The release clears the readout. The label takes over at the next layout.
    EXPECT_TRUE(readout(CursorInfo::newRectangleKey()).isNull());
    harness.layout();
    EXPECT_FALSE(label->isHidden());
    const std::vector<ViewCall> expected { { "didFinalizeNewborn", view } };
    EXPECT_EQ(harness.controller->takeCalls(), expected);
}

TEST_F(ObjectViewKindsTest, ShiftSquaresANewRectangle)
{
    auto rectangle = Rectangle::rectangle();
    auto* view = add<RectangleObjectView>(rectangle);
    // The global position is left at (0, 0), yet the rectangle starts at (10, 10), so the local
    // position is the one that counts.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    view->trackWithEvent(&down, true);
    test::drag(harness.view, QPointF(20, 30));
    // Pressing Shift must act without a mouse move. The longer side wins: 10 by 20 becomes 20 by
    // 20.
    test::pressModifiers(harness.view, Qt::ShiftModifier, Qt::Key_Shift);
    EXPECT_EQ(rectangle->rect(), QRectF(10, 10, 20, 20));
    test::releaseModifiers(harness.view, Qt::Key_Shift);
    // The mouse position is remembered unsquared, so letting go of Shift brings back 10 by 20.
    EXPECT_EQ(rectangle->rect(), QRectF(10, 10, 10, 20));
    test::release(harness.view, QPointF(20, 30));
}

TEST_F(ObjectViewKindsTest, TheSpaceBarMovesANewRectangleAndThenDrawsFromTheFarCorner)
{
    auto rectangle = Rectangle::rectangle();
    auto* view = add<RectangleObjectView>(rectangle);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    view->trackWithEvent(&down, true);
    test::drag(harness.view, QPointF(30, 25));
    // From here on the mouse moves the rectangle instead of sizing it. The drag from (30, 25) to
    // (50, 45) shifts it by 20 both ways, from (10, 10) to (30, 30), and keeps 20 by 15.
    test::sendKey(harness.view, QEvent::KeyPress, Qt::Key_Space, " ");
    test::drag(harness.view, QPointF(50, 45));
    EXPECT_EQ(rectangle->rect(), QRectF(30, 30, 20, 15));
    test::sendKey(harness.view, QEvent::KeyRelease, Qt::Key_Space, " ");
    // The mouse is at the bottom-right corner, so the top-left one is fixed.
    EXPECT_EQ(view->downPoint(), QPointF(30, 30));
    // Sizing goes on from the new corner: 60 - 30 = 30 wide and 40 - 30 = 10 high.
    test::drag(harness.view, QPointF(60, 40));
    EXPECT_EQ(rectangle->rect(), QRectF(30, 30, 30, 10));
    test::release(harness.view, QPointF(60, 40));
}

TEST_F(ObjectViewKindsTest, ARectangleDrawnWithoutAreaIsRemoved)
{
    auto rectangle = Rectangle::rectangle();
    auto* view = add<RectangleObjectView>(rectangle);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    view->trackWithEvent(&down, true);
    // A release at the place of the press leaves 0 by 0, and such a rectangle is taken off the
    // canvas.
    test::release(harness.view, QPointF(10, 10));
    EXPECT_TRUE(harness.canvas->canvasObjectsWithGroupName(Rectangle::groupName()).empty());
    // A line of a rectangle, 0 wide, stays.
    auto thin = Rectangle::rectangle();
    auto* thinView = add<RectangleObjectView>(thin);
    thinView->trackWithEvent(&down, true);
    // This one is 0 by 8. One side above zero is enough to be kept, so the count of 1 below is
    // this rectangle alone.
    test::drag(harness.view, QPointF(10, 18));
    test::release(harness.view, QPointF(10, 18));
    EXPECT_EQ(harness.canvas->canvasObjectsWithGroupName(Rectangle::groupName()).size(), 1u);
}

TEST_F(ObjectViewKindsTest, ThePlacedRectangleMovesLikeAnyObject)
{
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(10, 10, 20, 20));
    add<RectangleObjectView>(rectangle);
    // The press lies inside the rectangle and goes through the canvas view, so this is an ordinary
    // move: (10, 1) is added to the origin and the size stays.
    test::press(harness.view, QPointF(15, 15));
    test::drag(harness.view, QPointF(25, 16));
    test::release(harness.view, QPointF(25, 16));
    EXPECT_EQ(rectangle->rect(), QRectF(20, 11, 20, 20));
    // The readout belongs to rectangles being drawn. Moving a placed one must not fill it.
    EXPECT_TRUE(readout(CursorInfo::newRectangleKey()).isNull());
}

TEST_F(ObjectViewKindsTest, TheMarqueeIsRedrawnFromEveryPressAndShowsItsSize)
{
    auto marquee = std::make_shared<Marquee>();
    // Starts with an old selection, to show that the press throws it away and begins again with an
    // empty rectangle at the mouse.
    marquee->setRect(QRectF(50, 50, 10, 10));
    auto* view = add<MarqueeObjectView>(marquee);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Not newborn, unlike the new rectangles above: the marquee is drawn afresh all the same.
    view->trackWithEvent(&down, false);
    EXPECT_EQ(marquee->rect(), QRectF(10, 10, 0, 0));
    EXPECT_TRUE(readout(CursorInfo::newMarqueeKey()).isNull());
    test::drag(harness.view, QPointF(40, 10));
    // No area in one dimension: no readout.
    EXPECT_EQ(marquee->rect(), QRectF(10, 10, 30, 0));
    EXPECT_TRUE(readout(CursorInfo::newMarqueeKey()).isNull());
    test::drag(harness.view, QPointF(40, 30));
    // The readout appears once both sides are above zero, here 40 - 10 = 30 by 30 - 10 = 20.
    EXPECT_EQ(readout(CursorInfo::newMarqueeKey()), MeasurementSizeString(30, 20));
    test::release(harness.view, QPointF(40, 30));
    EXPECT_EQ(marquee->rect(), QRectF(10, 10, 30, 20));
    // The release ends the readout but leaves the marquee's rectangle in place.
    EXPECT_TRUE(readout(CursorInfo::newMarqueeKey()).isNull());
}

TEST_F(ObjectViewKindsTest, TheAntsMarchOnlyWhileTheMarqueeIsShown)
{
    // The phase advances every 0.04 seconds and wraps after 32 steps: 1.25 / 0.04 is 31.25, which
    // gives 31, and 1.29 / 0.04 is 32.25, which gives 0. The times lie beside the multiples of
    // 0.04 to keep clear of rounding.
    EXPECT_EQ(MarqueeObjectView::phaseForElapsedSeconds(0), 0);
    EXPECT_EQ(MarqueeObjectView::phaseForElapsedSeconds(0.039), 0);
    EXPECT_EQ(MarqueeObjectView::phaseForElapsedSeconds(0.041), 1);
    EXPECT_EQ(MarqueeObjectView::phaseForElapsedSeconds(1.25), 31);
    EXPECT_EQ(MarqueeObjectView::phaseForElapsedSeconds(1.29), 0);

    auto marquee = std::make_shared<Marquee>();
    marquee->setRect(QRectF(5, 5, 10, 10));
    // Guarded, because the view is looked at again after its object has left the canvas. The
    // pointer would turn null if the view were destroyed.
    QPointer<MarqueeObjectView> view = add<MarqueeObjectView>(marquee);
    EXPECT_FALSE(view->pattern().isNull());
    EXPECT_TRUE(view->isAnimating());
    const int phase = view->phase();
    // The phase changes as the event loop runs, so the test waits for any change and not for a
    // certain value.
    EXPECT_TRUE(test::processEventsUntil([&] { return view->phase() != phase; }, 2000));
    const auto segments = view->segmentFrames();
    // The segments are in the view's coordinates. The first is the 10 by 1 top edge, and the last
    // one checked is the right edge, at 10 - 1 = 9.
    EXPECT_EQ(segments[0], QRectF(0, 0, 10, 1));
    EXPECT_EQ(segments[3], QRectF(9, 0, 1, 10));
    harness.canvas->removeCanvasObject(marquee);
    ASSERT_FALSE(view.isNull());
    // Taking the marquee off the canvas must stop the animation even though the view still exists.
    EXPECT_FALSE(view->isAnimating());
}

TEST_F(ObjectViewKindsTest, PreferenceChangesReachTheLabels)
{
    auto line = makeLine(QRectF(10, 10, 1, 80), true);
    add<LineObjectView>(line);
    MeasurementLabel* label = harness.view->measurementLabelForGUID(line->GUID());
    EXPECT_EQ(label->text(), MeasurementString(80));
    Preferences* preferences = Preferences::sharedInstance();
    // This fixture doesn't reset the scale mode, so the test remembers it and puts it back at the
    // end. The expectations in between don't stop the test, so the last line is reached even if
    // one fails.
    const qint64 scaleMode = preferences->scaleMode();
    preferences->setScaleMode(2);
    // The label has followed the change by itself, without a layout or an updateText() call from
    // here. The literal 40, half of 80, shows that the text really changed.
    EXPECT_EQ(label->text(), MeasurementString(80));
    EXPECT_EQ(label->text(), QStringLiteral("40"));
    preferences->setScaleMode(scaleMode);
}

} // namespace
} // namespace tarvel
