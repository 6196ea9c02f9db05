/*
 * Checks where a MeasurementLabelLayer puts its labels, which repaints it asks for and what it
 * paints, mostly by comparing it with a slower, simpler way to the same result. The fixture's
 * add() makes a view, places it and registers it with the layer; layout() then has to run over
 * stacked() before label frames mean anything. The layer reports areas to repaint through a
 * callback that fills requests, which tests clear between steps to look at one step alone.
 * Placement is held against a search that steps label by label, painting against each label
 * painted on its own.
 */
#include "canvasview/CanvasLayout.h"
#include "canvasview/CanvasObjectView.h"
#include "canvasview/MeasurementLabel.h"
#include "canvasview/MeasurementLabelLayer.h"
#include "canvasview/ObjectViewFactory.h"
#include "model/Guide.h"
#include "model/Line.h"
#include "model/Rectangle.h"

#include "CanvasViewTestSupport.h"
#include "RenderSupport.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarvel {
namespace {

// A label layer on its own, with object views placed by hand and every
// repaint it asks for recorded.
class MeasurementLabelLayerTest : public ::testing::Test {
protected:
    // Frame and model are set apart: the object's own rectangle gives the label its text, the
    // frame given here its place. The returned pointer stays valid as views grows, because the
    // vector holds owning pointers and not the views themselves.
    CanvasObjectView* add(const std::shared_ptr<CanvasObject>& object, const QRectF& frame)
    {
        views.push_back(std::unique_ptr<CanvasObjectView>(ObjectViewFactory::viewForCanvasObject(object)));
        views.back()->setFrame(frame);
        layer.addLabelForView(views.back().get());
        return views.back().get();
    }

    // The views in the order they were added.
    std::vector<CanvasObjectView*> stacked() const
    {
        std::vector<CanvasObjectView*> all;
        for (const auto& view : views)
            all.push_back(view.get());
        return all;
    }

    // Whether the recorded repaints cover the area.
    bool repainted(const QRectF& area) const
    {
        // A single request has to hold the whole area; two that cover half each do not count.
        // QRectF never contains an area of zero width or height, so callers need a label that has
        // been laid out.
        for (const QRectF& requested : requests) {
            if (requested.contains(area))
                return true;
        }
        return false;
    }

    static std::shared_ptr<Line> line(bool vertical)
    {
        auto line = Line::lineVertical(vertical);
        line->setRect(vertical ? QRectF(0, 0, 1, 100) : QRectF(0, 0, 100, 1));
        return line;
    }

    // Declared before the layer, whose callback writes here. Members are destroyed in reverse
    // order, so this list and the views outlast the layer.
    std::vector<QRectF> requests;
    std::vector<std::unique_ptr<CanvasObjectView>> views;
    MeasurementLabelLayer layer { [this](const QRectF& area) { requests.push_back(area); } };
};

TEST_F(MeasurementLabelLayerTest, OnlyViewsWithALabelStyleGetALabel)
{
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(0, 0, 30, 20));
    auto guide = Guide::guideWithOffset(5, true);
    add(rectangle, QRectF(10, 10, 30, 20));
    add(guide, QRectF(5, -100, 4, 300));
    // The guide is added like the rectangle but gets no label, so indices into labels() match
    // those into views only where every object has one.
    ASSERT_EQ(layer.labels().size(), 1u);
    EXPECT_EQ(layer.labelForGUID(rectangle->GUID()), layer.labels().front());
    EXPECT_EQ(layer.labelForGUID(guide->GUID()), nullptr);
}

TEST_F(MeasurementLabelLayerTest, PlacesLabelsAsTheOneByOneSearchDoes)
{
    // A vertical line crossed by horizontal ones below its centre, one
    // beside it that crosses nothing, and a rectangle.
    CanvasObjectView* crossed = add(line(true), QRectF(100, 20, 4, 100));
    std::vector<QRectF> crossings;
    // The vertical line spans 20 to 120 with its centre at 70. The lines at 72, 76 and 83 cross
    // it; the one at 300 lies past its end and must not count.
    for (const double y : { 72.0, 76.0, 83.0, 300.0 })
        crossings.push_back(add(line(false), QRectF(50, y, 100, 4))->frame());
    CanvasObjectView* alone = add(line(true), QRectF(400, 20, 4, 100));
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(0, 0, 30, 20));
    CanvasObjectView* box = add(rectangle, QRectF(200, 200, 60, 40));
    layer.layout(stacked());

    const auto labelOf = [&](const CanvasObjectView* view) { return layer.labelForGUID(view->canvasObject()->GUID()); };
    // Where the label would lie if nothing were in its way, which is also where the stepping
    // search starts.
    const QRectF start = CanvasLayout::centredLabelFrame(crossed->frame(), labelOf(crossed)->intrinsicContentSize());
    const QRectF expected = CanvasLayout::labelFrameForLineByStepping(true, crossed->frame(), start, crossings);
    EXPECT_EQ(labelOf(crossed)->frame(), expected);
    // 72 is the top edge of the highest crossing line, and the label may reach at most half a unit
    // past it.
    EXPECT_LT(expected.bottom(), 72.0 + 0.5) << "it climbed above the crossing lines";
    // The horizontal lines end at x = 150 and the rectangle at 260, so nothing reaches the line at
    // 400 and its label keeps the centred place.
    EXPECT_EQ(labelOf(alone)->frame(),
        CanvasLayout::centredLabelFrame(alone->frame(), labelOf(alone)->intrinsicContentSize()));
    EXPECT_EQ(labelOf(box)->frame(), CanvasLayout::centredLabelFrame(box->frame(), labelOf(box)->intrinsicContentSize()));
    for (const MeasurementLabel* label : layer.labels())
        EXPECT_FALSE(label->isHidden());
}

// Enough line labels for the searches to be shared out among threads:
// each still lands where the one-by-one search over every line puts it.
TEST_F(MeasurementLabelLayerTest, ACrowdOfLinesIsPlacedAsTheOneByOneSearchDoes)
{
    // A fixed seed, so that a failing index can be looked at again in the next run.
    QRandomGenerator random(31);
    for (int index = 0; index < 1500; ++index) {
        const bool vertical = index % 2 == 0;
        const QPointF corner(random.bounded(600.0), random.bounded(400.0));
        const double length = 10 + random.bounded(150.0);
        // The thickness of 4.25 and the random corners put edges at fractions of a pixel, where a
        // search that rounds differently would show.
        add(line(vertical), vertical ? QRectF(corner, QSizeF(4.25, length)) : QRectF(corner, QSizeF(length, 4.25)));
    }
    layer.layout(stacked());

    std::vector<QRectF> verticalFrames, horizontalFrames;
    for (const auto& view : views) {
        // The cast holds because this test adds nothing but lines.
        const bool vertical = static_cast<Line*>(view->canvasObject().get())->isVertical();
        (vertical ? verticalFrames : horizontalFrames).push_back(view->frame());
    }
    size_t moved = 0;
    for (size_t index = 0; index < views.size(); ++index) {
        const CanvasObjectView* view = views[index].get();
        const bool vertical = index % 2 == 0;
        // Every view here has a label, so both lists share their indices; the parity of the index
        // likewise repeats the direction chosen when the line was added.
        const MeasurementLabel* label = layer.labels()[index];
        const QRectF start = CanvasLayout::centredLabelFrame(view->frame(), label->intrinsicContentSize());
        // Only lines of the other direction are obstacles: a vertical line's label is searched
        // against the horizontal frames.
        const QRectF expected = CanvasLayout::labelFrameForLineByStepping(
            vertical, view->frame(), start, vertical ? horizontalFrames : verticalFrames);
        ASSERT_TRUE(label->frame().topLeft() == expected.topLeft() && label->frame().size() == expected.size()) << index;
        moved += expected != start;
    }
    // Guards the comparison itself. If most labels kept their centred place, the test would pass
    // without trying the search; more than 750 of the 1500 have to move.
    EXPECT_GT(moved, views.size() / 2) << "a crowd where most labels step aside";
}

TEST_F(MeasurementLabelLayerTest, AskForTheOldAndTheNewAreaWhenAnObjectMoves)
{
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(0, 0, 30, 20));
    CanvasObjectView* view = add(rectangle, QRectF(10, 10, 60, 40));
    MeasurementLabel* label = layer.labelForGUID(rectangle->GUID());
    layer.layout(stacked());
    const QRectF before = label->frame();
    // An empty frame could never count as repainted, so the checks below would say nothing.
    ASSERT_FALSE(before.isEmpty());
    EXPECT_TRUE(repainted(before)) << "where it first shows";

    // A second layout with the same frames must be silent, or each pass would cause another paint.
    requests.clear();
    layer.layout(stacked());
    EXPECT_TRUE(requests.empty()) << "nothing moved, nothing to paint";

    view->setFrame(QRectF(200, 150, 60, 40));
    layer.layout(stacked());
    EXPECT_NE(label->frame(), before);
    EXPECT_TRUE(repainted(before)) << "where it was";
    EXPECT_TRUE(repainted(label->frame())) << "where it is";

    requests.clear();
    // Changes the model while the view's frame stays. updateText() asks for a repaint of the label
    // at its present size; the frame grows to fit the longer text only in the layout that follows.
    rectangle->setRect(QRectF(0, 0, 3000, 2000));
    label->updateText();
    EXPECT_TRUE(repainted(label->frame())) << "a new text";
    const QRectF narrow = label->frame();
    layer.layout(stacked());
    EXPECT_GT(label->frame().width(), narrow.width());
    EXPECT_TRUE(repainted(label->frame()));

    requests.clear();
    const QRectF shown = label->frame();
    label->hide();
    EXPECT_TRUE(repainted(shown)) << "hiding clears it";
    // A hidden label cannot be hit although it keeps its frame, and showing it brings it back at
    // the same point.
    EXPECT_EQ(layer.labelAtPoint(shown.center()), nullptr);
    label->show();
    EXPECT_EQ(layer.labelAtPoint(shown.center()), label);

    requests.clear();
    layer.removeLabelForView(view);
    EXPECT_TRUE(layer.labels().empty());
    EXPECT_TRUE(repainted(shown)) << "a removed label leaves its place";
    // The label outlives its removal from the layer until Qt handles the posted deferred delete.
    // Only then does the guarded pointer turn null, which proves that the label is really deleted.
    const QPointer<MeasurementLabel> removed = label;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(removed.isNull());
}

TEST_F(MeasurementLabelLayerTest, LaterLabelsLieAboveEarlierOnes)
{
    auto first = Rectangle::rectangle();
    first->setRect(QRectF(0, 0, 30, 20));
    auto second = Rectangle::rectangle();
    second->setRect(QRectF(0, 0, 40, 20));
    add(first, QRectF(10, 10, 60, 40));
    add(second, QRectF(12, 10, 60, 40));
    layer.layout(stacked());
    // The frames are centred on (40, 30) and (42, 30), so the two labels overlap and the middle of
    // the first is covered by the second.
    const QPointF middle = layer.labelForGUID(first->GUID())->frame().center();
    EXPECT_EQ(layer.labelAtPoint(middle), layer.labelForGUID(second->GUID()));
    EXPECT_EQ(layer.labelAtPoint(QPointF(-50, -50)), nullptr);
}

TEST_F(MeasurementLabelLayerTest, PaintsEachShownLabelWhereItLiesOnly)
{
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(0, 0, 80, 30));
    add(rectangle, QRectF(20, 20, 160, 60));
    layer.layout(stacked());
    const MeasurementLabel* label = layer.labels().front();

    // Over white at scale 1 and 2: the label's own painting, moved to its frame.
    for (const double ratio : { 1.0, 2.0 }) {
        // Sized in device pixels, 400 by 200 at scale 2, while the device pixel ratio lets the
        // painter keep working in the layer's own units.
        QImage canvas(QSize(200, 100) * ratio, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(Qt::white);
        {
            // The inner scope ends the painter before the image is read.
            QPainter painter(&canvas);
            layer.paint(painter, QRectF(0, 0, 200, 100));
        }
        QImage alone(label->frame().size().toSize() * ratio, QImage::Format_ARGB32_Premultiplied);
        alone.setDevicePixelRatio(ratio);
        alone.fill(Qt::white);
        {
            QPainter painter(&alone);
            // A label paints at its frame's place in the layer, so that corner is moved to the
            // origin of the small image.
            painter.translate(-label->frame().topLeft());
            label->paint(painter);
        }
        test::keepScreenshot(canvas, QString("label-layer-scale%1").arg(ratio));
        // The label's corner in device pixels, which lines up the small image with the large one.
        const QPoint origin = (label->frame().topLeft() * ratio).toPoint();
        int differing = 0;
        for (int y = 0; y < alone.height(); ++y) {
            for (int x = 0; x < alone.width(); ++x) {
                const QColor expected = test::pixelAt(alone, x, y);
                const QColor actual = test::pixelAt(canvas, origin.x() + x, origin.y() + y);
                // Compares red only and lets it differ by up to 3, since the label's corner may
                // fall between pixels in one image and not in the other.
                differing += std::abs(expected.red() - actual.red()) > 3;
            }
        }
        EXPECT_EQ(differing, 0) << ratio;
        // The pill's middle is dark, outside it the canvas stays white.
        const QPointF middle = label->frame().center() * ratio;
        EXPECT_NEAR(test::pixelAt(canvas, int(label->frame().x() * ratio) + 2, int(middle.y())).red(), 64, 4) << ratio;
        EXPECT_EQ(test::pixelAt(canvas, 2, 2), QColor(Qt::white)) << ratio;
        EXPECT_EQ(test::pixelAt(canvas, int(label->frame().right() * ratio) + 2, int(middle.y())), QColor(Qt::white)) << ratio;

        // Outside the dirty area, and when hidden, nothing is painted.
        QImage untouched(QSize(200, 100) * ratio, QImage::Format_ARGB32_Premultiplied);
        untouched.setDevicePixelRatio(ratio);
        untouched.fill(Qt::white);
        {
            QPainter painter(&untouched);
            // The dirty area ends at (10, 10), short of the rectangle's frame at (20, 20) with the
            // label centred in it.
            layer.paint(painter, QRectF(0, 0, 10, 10));
            layer.labels().front()->hide();
            layer.paint(painter, QRectF(0, 0, 200, 100));
            // Shown again because the pass at the next scale uses the same label.
            layer.labels().front()->show();
        }
        QImage white(untouched.size(), QImage::Format_ARGB32_Premultiplied);
        white.setDevicePixelRatio(ratio);
        white.fill(Qt::white);
        EXPECT_EQ(untouched, white) << ratio;
    }
}


// The layer readies the painter once for all its labels; what it paints is
// pixel for pixel what each label paints alone, in order, over a crowd of
// labels at fractions of a pixel, one of them popping in and one hidden,
// and within a dirty area that cuts some of them.
TEST_F(MeasurementLabelLayerTest, PaintsACrowdAsEachLabelPaintedAloneDoes)
{
    for (int index = 0; index < 240; ++index) {
        // Scatters the labels with eighths of a pixel across and steps of 0.3 down. Index 8 gives
        // x = 296 % 220 + 0.125 = 76.125 and y = 424 % 150 + 0.9 = 124.9.
        const double x = (index * 37) % 220 + (index % 7) * 0.125;
        const double y = (index * 53) % 150 + (index % 5) * 0.3;
        // A third of the objects are rectangles. The rest are lines whose direction follows the
        // parity of the index, so labels of both kinds overlap and some step aside.
        switch (index % 3) {
        case 0: {
            auto rectangle = Rectangle::rectangle();
            rectangle->setRect(QRectF(0, 0, 10 + index % 90, 8 + index % 40));
            add(rectangle, QRectF(x, y, 10 + index % 90, 8 + index % 40));
            break;
        }
        default: {
            const bool vertical = index % 2 == 0;
            auto crossing = line(vertical);
            add(crossing, vertical ? QRectF(x, y, 1, 40 + index % 70) : QRectF(x, y, 40 + index % 70, 1));
            break;
        }
        }
    }
    layer.layout(stacked());
    layer.labels()[17]->hide();
    layer.labels()[40]->doPopInAnimationWithDuration(10);
    // Without a running animation the crowd would hold no label that is popping in, and the
    // comparison would pass without covering that case.
    ASSERT_TRUE(layer.labels()[40]->sublayer().hasAnimations());

    // Makes a fresh image for each painting. Neighbouring pixels differ, so a label blended one
    // pixel off changes the result, which a plain background could hide.
    const auto background = [](double ratio) {
        QImage image(QSize(260, 200) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixelColor(x, y, QColor(x % 256, y % 256, (x + y) % 256));
        }
        return image;
    };
    for (const double ratio : { 1.0, 1.5, 2.0 }) {
        // First the whole image, then a part whose left edge at 33.5 falls inside a pixel at scale
        // 1 but on a pixel edge, 67, at scale 2.
        for (const QRectF& dirty : { QRectF(0, 0, 260, 200), QRectF(33.5, 21, 120, 70) }) {
            QImage together = background(ratio);
            {
                QPainter painter(&together);
                // Both paintings get the same clip, so labels cut by the edge of the dirty area
                // lose the same pixels.
                painter.setClipRect(dirty);
                layer.paint(painter, dirty);
            }
            QImage alone = background(ratio);
            {
                QPainter painter(&alone);
                painter.setClipRect(dirty);
                // Follows the order of labels(), because where labels overlap the later one has to
                // be blended over the earlier one.
                for (const MeasurementLabel* label : layer.labels()) {
                    if (!label->isHidden() && CanvasLayout::intersects(label->paintedArea(), dirty))
                        label->paint(painter);
                }
            }
            test::keepScreenshot(together, QString("label-layer-crowd-scale%1").arg(ratio));
            // An exact comparison of all pixels with no tolerance, since both images place the
            // labels at the same fractions of a pixel.
            EXPECT_EQ(together, alone) << ratio << " " << dirty.x();
        }
    }
}

} // namespace
} // namespace tarvel
