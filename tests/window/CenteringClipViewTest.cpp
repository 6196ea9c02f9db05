/*
 * Checks where a clip view puts a document smaller or larger than itself. Each axis is settled
 * separately: a smaller document is centred, which makes the bounds origin negative, and a larger
 * one can be scrolled no further than its edges. The fixture joins a clip view to a document that
 * records mouse events; tests then scroll, resize or press and read the results back. The bounds
 * origin, the document's widget position and the ruler offsets describe one state, the last two
 * being the origin negated, so they must change together.
 */
#include "window/CenteringClipView.h"

#include "canvasview/RulerView.h"

#include "ChromeTestSupport.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// Records the presses it is given, in its own coordinates.
class RecordingDocument final : public QWidget {
public:
    using QWidget::QWidget;
    std::vector<QPointF> presses;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override { presses.push_back(event->position()); }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

// The clip view owns the document once it is set. The pointer kept here is for access only and
// dangles after another document has replaced this one.
struct ClipFixture {
    ClipFixture(QSize visible, QSize document)
    {
        clip.resize(visible);
        auto* view = new RecordingDocument;
        view->resize(document);
        clip.setDocumentView(view);
        // The parameter hides the member of the same name, so this-> is needed.
        this->document = view;
    }
    CenteringClipView clip;
    RecordingDocument* document;
};

TEST(CenteringClipViewTest, ProposedPositionsAreConstrained)
{
    struct Case {
        QSize visible;
        QSize document;
        QPointF proposed;
        QPointF allowed;
    };
    // On an axis where the document is smaller the origin is (document - visible) / 2; otherwise
    // the proposal is clamped to 0 ... document - visible. A height of 101 in 400 gives -299 / 2 =
    // -149.5, rounded to -150, and a proposed y of 700 for 1000 in 400 stops at 600.
    const Case cases[] = {
        // 300 wide in 500: centred at -100 whatever is proposed.
        { { 500, 400 }, { 300, 1000 }, { 0, 0 }, { -100, 0 } },
        { { 500, 400 }, { 300, 1000 }, { 50, 0 }, { -100, 0 } },
        // 800 wide in 500: from 0 to 300.
        { { 500, 400 }, { 800, 1000 }, { 350, 0 }, { 300, 0 } },
        { { 500, 400 }, { 800, 1000 }, { -20, 0 }, { 0, 0 } },
        { { 500, 400 }, { 800, 1000 }, { 120, 40 }, { 120, 40 } },
        // Heights alike; odd differences round half away from zero.
        { { 500, 400 }, { 800, 101 }, { 10, 10 }, { 10, -150 } },
        { { 500, 400 }, { 800, 1000 }, { 10, 700 }, { 10, 600 } },
        // A document exactly as big cannot scroll.
        { { 500, 400 }, { 500, 400 }, { 10, 10 }, { 0, 0 } },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.document.width() << "x" << entry.document.height() << " at "
                                        << entry.proposed.x() << ", " << entry.proposed.y());
        ClipFixture fixture(entry.visible, entry.document);
        // The first call only computes the allowed rectangle, keeping its size. The scroll below
        // must arrive at the same origin.
        const QRectF constrained = fixture.clip.constrainBoundsRect(QRectF(entry.proposed, QSizeF(entry.visible)));
        EXPECT_EQ(constrained, QRectF(entry.allowed, QSizeF(entry.visible)));
        fixture.clip.scrollToPoint(entry.proposed);
        EXPECT_EQ(fixture.clip.boundsOrigin(), entry.allowed);
        // The document shows at minus the position.
        EXPECT_EQ(QPointF(fixture.document->pos()), -entry.allowed);
    }
}

TEST(CenteringClipViewTest, NoDocumentCentresOnAZeroRectangle)
{
    CenteringClipView clip;
    clip.resize(500, 400);
    EXPECT_EQ(clip.documentRect(), QRectF());
    // With nothing to show the document counts as 0 × 0, so the origin is (0 - 500) / 2 = -250 and
    // (0 - 400) / 2 = -200, whatever was proposed.
    EXPECT_EQ(clip.constrainBoundsRect(QRectF(30, 30, 500, 400)).topLeft(), QPointF(-250, -200));
}

TEST(CenteringClipViewTest, ScrollingMovesTheRulers)
{
    ClipFixture fixture({ 500, 400 }, { 800, 600 });
    RulerView horizontal;
    RulerView vertical;
    vertical.setVertical(true);
    fixture.clip.setHorizontalRulerView(&horizontal);
    fixture.clip.setVerticalRulerView(&vertical);
    fixture.clip.scrollToPoint(QPointF(120, 40));
    // A ruler's offset is where the document's zero lies in the view: scrolled right by 120, it
    // lies 120 to the left of the edge.
    EXPECT_EQ(horizontal.offset(), -120);
    EXPECT_EQ(vertical.offset(), -40);
    // A position out of range moves them to the allowed one.
    fixture.clip.scrollToPoint(QPointF(900, -5));
    // x is limited to 800 - 500 = 300 and y to 0, and the rulers get these values, not the 900 and
    // -5 that were asked for.
    EXPECT_EQ(horizontal.offset(), -300);
    EXPECT_EQ(vertical.offset(), 0);
}

TEST(CenteringClipViewTest, RulersFollowACentredDocumentWhenItsSizeChanges)
{
    ClipFixture fixture({ 500, 400 }, { 800, 600 });
    // Shown, as in a window: hidden widgets learn of new sizes when shown.
    fixture.clip.show();
    RulerView horizontal;
    fixture.clip.setHorizontalRulerView(&horizontal);
    fixture.clip.scrollToPoint(QPointF(200, 0));
    // Zoomed out: now narrower than the view, so centred.
    fixture.document->resize(300, 600);
    // (300 - 500) / 2 = -100. No scroll call follows the resize, so the clip view must itself
    // react to the document's new size and pass the result on to the ruler.
    EXPECT_EQ(fixture.clip.boundsOrigin().x(), -100);
    EXPECT_EQ(horizontal.offset(), 100);
    EXPECT_EQ(fixture.document->pos().x(), 100);
}

TEST(CenteringClipViewTest, PressesInTheMarginGoToTheDocument)
{
    ClipFixture fixture({ 500, 400 }, { 300, 200 });
    EXPECT_EQ(fixture.document->pos(), QPoint(100, 100));
    // This point lies in the margin, outside the document's widget, and still hits the document.
    EXPECT_EQ(fixture.clip.hitTest(QPointF(10, 10)), fixture.document);
    EXPECT_EQ(fixture.clip.hitTest(QPointF(150, 150)), fixture.document);

    QTest::mousePress(&fixture.clip, Qt::LeftButton, {}, QPoint(40, 60));
    QTest::mouseRelease(&fixture.clip, Qt::LeftButton, {}, QPoint(40, 60));
    ASSERT_EQ(fixture.document->presses.size(), 1u);
    // The document sits at (100, 100), so a press at (40, 60) in the clip view is (-60, -40) to
    // the document. Coordinates outside its bounds are passed on as they are, not clamped.
    EXPECT_EQ(fixture.document->presses[0], QPointF(-60, -40));
    EXPECT_EQ(fixture.document->releases, 1);
}

TEST(CenteringClipViewTest, BackgroundFillsTheMargins)
{
    ClipFixture fixture({ 100, 80 }, { 40, 20 });
    EXPECT_EQ(fixture.clip.backgroundColor(), QColor(Qt::transparent));
    fixture.clip.setBackgroundColor(QColor(26, 26, 26));
    fixture.clip.setOpaque(true);
    EXPECT_TRUE(fixture.clip.isOpaque());
    const QImage image = test::renderChrome(fixture.clip);
    // The document covers x 30 to 69 and y 30 to 49, so both sampled pixels lie in margins, near
    // opposite corners.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(26, 26, 26));
    EXPECT_EQ(image.pixelColor(97, 77), QColor(26, 26, 26));
}

TEST(CenteringClipViewTest, ANewDocumentReplacesTheOldOne)
{
    ClipFixture fixture({ 500, 400 }, { 800, 600 });
    QPointer<QWidget> old = fixture.document;
    auto* next = new QWidget;
    next->resize(100, 100);
    fixture.clip.setDocumentView(next);
    EXPECT_EQ(fixture.clip.documentView(), next);
    EXPECT_EQ(next->parentWidget(), &fixture.clip);
    // Placed at once, without a scroll: (500 - 100) / 2 = 200 and (400 - 100) / 2 = 150.
    EXPECT_EQ(next->pos(), QPoint(200, 150));
    // The old document is deleted later, so its deferred deletion has to be delivered before the
    // pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

} // namespace
} // namespace tarvel
