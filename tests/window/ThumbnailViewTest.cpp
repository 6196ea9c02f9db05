/*
 * Checks where a thumbnail view puts its picture, border and delete button, how selection changes
 * them, and what happens to a picture job whose view is dropped. The layout test feeds plain
 * numbers to a static function; the others load pictures through the thread pool and pump events
 * so that the result can arrive. Layout frames count y upward and widget geometry downward, so one
 * button has two y values.
 */
#include "window/ThumbnailView.h"

#include "BrowserTestSupport.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QTest>

#include <vector>

namespace tarvel::test {
namespace {

struct LayoutCase {
    const char* name;
    QSizeF bounds;
    QSizeF picture;
    QRectF image;
    QPointF button;
};

TEST(ThumbnailViewLayout, CentresThePictureAndPutsTheButtonOnItsTopLeftCorner)
{
    // Frames are y-up, measured from the view's bottom edge.
    const LayoutCase cases[] = {
        { "the documented example", { 128, 80 }, { 100, 50 }, { 14, 15, 100, 50 }, { 5, 57 } },
        // Half points round away from zero.
        { "a wide capture", { 128, 80 }, { 128, 21 }, { 0, 30, 128, 21 }, { 0, 42 } },
        { "a tall capture", { 128, 80 }, { 40, 64 }, { 44, 8, 40, 64 }, { 35, 63 } },
        { "a wider view", { 136, 80 }, { 102, 64 }, { 17, 8, 102, 64 }, { 8, 63 } },
    };
    // First case: x is (128 − 100) / 2 = 14 and y is (80 − 50) / 2 = 15. Wide case: y is (80 − 21)
    // / 2 = 29.5, which becomes 30, and the button stops at x 0 instead of leaving the view. Tall
    // case: 63 + 17 = 80, so the button ends at the view's top edge.
    for (const LayoutCase& layoutCase : cases) {
        SCOPED_TRACE(layoutCase.name);
        const ThumbnailView::Layout layout
            = ThumbnailView::layoutForBounds(layoutCase.bounds, layoutCase.picture, QSizeF(17, 17));
        EXPECT_EQ(layout.imageFrame, layoutCase.image);
        EXPECT_EQ(layout.borderFrame, layoutCase.image.adjusted(-2, -2, 2, 2));
        EXPECT_EQ(layout.deleteButtonFrame, QRectF(layoutCase.button, QSizeF(17, 17)));
    }
}

class RecordingDelegate final : public ThumbnailViewDelegate {
public:
    void thumbnailViewDidClickDelete(ThumbnailView* view) override { clicks.push_back(view); }
    std::vector<ThumbnailView*> clicks;
};

class ThumbnailViewTest : public BrowserFixture {
protected:
    // A view of the item in a shown window, its picture already there.
    std::unique_ptr<QWidget> showView(const std::shared_ptr<LibraryItem>& item, ThumbnailView*& view)
    {
        // The window owns the view as its parent, so the caller must keep the returned pointer
        // while it uses view.
        auto window = std::make_unique<QWidget>();
        window->resize(200, 120);
        view = new ThumbnailView(QRectF(10, 20, 128, 80), window.get());
        view->setLibraryItem(item);
        view->loadThumbnail();
        window->show();
        // ASSERT cannot be used in a function that returns a value, so after a timeout the test
        // goes on with a null picture.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_TRUE(processEventsUntil([&] { return !view->thumbnailImage().isNull(); }));
        view->layoutIfNeeded();
        return window;
    }
};

TEST_F(ThumbnailViewTest, PlacesItsPartsInQtCoordinates)
{
    // A stored picture of 200 × 100 pixels is 100 × 50 points.
    const auto item = makeItem(makeCapture(640, 400, 30));
    // The capture's ratio is 1.6 and this picture's is 2, so a 100 × 50 result points to the
    // stored file and not to a fresh reduction.
    QImage stored(200, 100, QImage::Format_RGB32);
    stored.fill(Qt::darkCyan);
    ASSERT_TRUE(stored.save(item->thumbnailPath(), "PNG"));

    ThumbnailView* view = nullptr;
    const auto window = showView(item, view);
    ASSERT_EQ(view->thumbnailImage().deviceIndependentSize(), QSizeF(100, 50));
    EXPECT_EQ(view->imageFrame(), QRectF(14, 15, 100, 50));
    EXPECT_EQ(view->borderFrame(), QRectF(12, 13, 104, 54));

    // The same places with y growing downward from the view's top.
    const auto children = view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), 3);
    EXPECT_EQ(children[0]->geometry(), QRect(12, 13, 104, 54)); // border
    EXPECT_EQ(children[1]->geometry(), QRect(14, 15, 100, 50)); // picture
    // 80 − 57 − 17 = 6. The centred border and picture have the same y either way up, so only the
    // button proves the flip.
    EXPECT_EQ(view->deleteButton()->geometry(), QRect(5, 6, 17, 17));
}

TEST_F(ThumbnailViewTest, SelectionShowsTheBlueFrameAndTheDeleteButton)
{
    const auto item = makeItem(makeCapture(2880, 1800, 200));
    ThumbnailView* view = nullptr;
    const auto window = showView(item, view);
    // A height of 128 at ratio 1.6 gives a width of 204.8, cut to 204. At two pixels per point
    // that is 102 × 64.
    EXPECT_EQ(view->thumbnailImage().size(), QSize(204, 128));
    EXPECT_EQ(view->imageFrame(), QRectF(13, 8, 102, 64));

    EXPECT_FALSE(view->isSelected());
    EXPECT_EQ(view->currentFrameColor(), QColor(Qt::white));
    EXPECT_FALSE(view->deleteButton()->isVisible());
    EXPECT_FALSE(view->deleteButton()->isEnabled());

    view->setSelected(true);
    EXPECT_EQ(view->currentFrameColor(), QColor(13, 114, 254));
    EXPECT_TRUE(view->deleteButton()->isVisible());
    EXPECT_TRUE(view->deleteButton()->isEnabled());

    view->setSelected(false);
    EXPECT_EQ(view->currentFrameColor(), QColor(Qt::white));
    EXPECT_FALSE(view->deleteButton()->isVisible());
    EXPECT_FALSE(view->deleteButton()->isEnabled());
}

TEST_F(ThumbnailViewTest, AClickOnTheDeleteButtonTellsTheDelegate)
{
    const auto item = makeItem(makeCapture(400, 300, 10));
    ThumbnailView* view = nullptr;
    const auto window = showView(item, view);
    RecordingDelegate delegate;
    view->setDelegate(&delegate);
    // A disabled button ignores clicks, so the view has to be selected first.
    view->setSelected(true);
    QTest::mouseClick(view->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.clicks, std::vector<ThumbnailView*>({ view }));

    // The link is weak: a delegate that is gone is not told.
    {
        RecordingDelegate shortLived;
        view->setDelegate(&shortLived);
    }
    QTest::mouseClick(view->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(view->delegate(), nullptr);
}

TEST_F(ThumbnailViewTest, AnItemWithoutACaptureShowsAnEmptyFrame)
{
    const auto item = makeItem(makeCapture(10, 10, 0));
    // With the file gone no picture can arrive, so showView, which waits for one, would time out
    // here.
    QFile::remove(item->screenshotPath());
    QWidget window;
    auto* view = new ThumbnailView(QRectF(0, 0, 128, 80), &window);
    view->setLibraryItem(item);
    view->loadThumbnail();
    view->setSelected(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The job has to finish before events are pumped, or its result might be posted after the
    // checks.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    view->layoutIfNeeded();
    EXPECT_TRUE(view->thumbnailImage().isNull());
    EXPECT_TRUE(view->imageFrame().isEmpty());
    // The button stays where the user can reach it.
    EXPECT_EQ(view->deleteButton()->geometry(), QRect(0, 0, 17, 17));
}

TEST_F(ThumbnailViewTest, ADroppedViewsPendingJobDoesNothing)
{
    const auto item = makeItem(makeCapture(800, 600, 150));
    // The counter is static and not tied to this item, so the test compares with a starting value.
    const quint64 decodes = Screenshot::decodeCount();
    {
        PoolGate gate;
        auto view = std::make_unique<ThumbnailView>(QRectF(0, 0, 128, 80));
        view->setLibraryItem(item);
        view->loadThumbnail();
        view.reset();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Screenshot::decodeCount(), decodes);
    EXPECT_FALSE(QFileInfo::exists(item->thumbnailPath()));

    // Dropped after the job ran: the picture is discarded, the file stays.
    auto view = std::make_unique<ThumbnailView>(QRectF(0, 0, 128, 80));
    view->setLibraryItem(item);
    view->loadThumbnail();
    // Events are not pumped between this wait and the reset, so the view is gone before a queued
    // result can be delivered to it.
    QThreadPool::globalInstance()->waitForDone();
    view.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(item->thumbnailPath()));
}

} // namespace
} // namespace tarvel::test
