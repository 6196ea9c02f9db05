/*
 * Drives a real strip widget over a fixture library and checks what it lists, selects, requests
 * and paints. Tests fill the library, call showStrip() to build and expose the strip, then change
 * the library or send input and read the result back from the strip's cells. Thumbnail pictures
 * arrive through the event loop, so tests that depend on them pump events first. Cells exist only
 * for items that have come into view, which is why the helpers allow for a null cell.
 */
#include "window/LibraryCollectionView.h"

#include "style/DarkStyle.h"
#include "window/LibraryItemCollectionItem.h"
#include "window/ThumbnailView.h"

#include "BrowserTestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace tarvel::test {
namespace {

class LibraryCollectionViewTest : public BrowserFixture {
protected:
    // The strip is destroyed before the base fixture tears down, so it is never alive while the
    // library it was given is being cleaned up.
    void TearDown() override
    {
        strip.reset();
        BrowserFixture::TearDown();
    }

    // Items added before this call reach the strip through setLibrary(), later ones through the
    // library's change notifications. The width decides how many cells are made; the height is the
    // strip's own preference.
    void showStrip(int width = 600)
    {
        strip = std::make_unique<LibraryCollectionView>();
        strip->resize(width, strip->preferredHeight());
        strip->setLibrary(library.get());
        strip->show();
        // A fatal assertion in a helper returns from the helper only; the calling test would carry
        // on with a strip that was not exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
    }

    // The represented items of the cells in view, left to right.
    LibraryItemList cellItems() const
    {
        LibraryItemList items;
        for (int index = 0; index < strip->items().size(); ++index) {
            // An index without a cell is skipped, so the list can be shorter than items(). Reading
            // the items from the cells proves that the cells were rebound, which comparing items()
            // alone would not.
            if (LibraryItemCollectionItem* cell = strip->cellAtIndex(index))
                items.append(cell->representedObject());
        }
        return items;
    }

    // Indexes without a cell do not count as waiting, so this is also true for a strip that has no
    // cells at all.
    bool allPicturesArrived() const
    {
        for (int index = 0; index < strip->items().size(); ++index) {
            LibraryItemCollectionItem* cell = strip->cellAtIndex(index);
            if (cell && cell->thumbnailView()->thumbnailImage().isNull())
                return false;
        }
        return true;
    }

    void click(int index)
    {
        // The cell's rectangle is in viewport coordinates, so the cell has to be scrolled into
        // view for the click to land on it.
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->cellRectAtIndex(index).center());
    }

    std::unique_ptr<LibraryCollectionView> strip;
};

TEST_F(LibraryCollectionViewTest, FollowsTheLibrarysInsertionsRemovalsAndResets)
{
    const auto first = addItem(400, 300, 10);
    const auto second = addItem(400, 300, 90);
    showStrip();
    EXPECT_EQ(strip->items(), library->items());
    EXPECT_EQ(cellItems(), LibraryItemList({ first, second }));

    const auto third = addItem(800, 200, 180);
    EXPECT_EQ(cellItems(), LibraryItemList({ first, second, third }));
    const auto inserted = makeItem(makeCapture(200, 200, 270));
    // Inserting at index 0 moves the existing cells along: the first item goes from index 0 to 1,
    // and its x becomes the margin plus one pitch.
    library->insertItems({ inserted }, { 0 });
    EXPECT_EQ(cellItems(), LibraryItemList({ inserted, first, second, third }));
    EXPECT_EQ(strip->cellRectAtIndex(1).x(), LibraryCollectionView::margin + LibraryCollectionView::pitch);

    library->removeItem(second);
    EXPECT_EQ(cellItems(), LibraryItemList({ inserted, first, third }));

    // The reset drops one item and reverses the other two, so a strip that only removed cells
    // without reordering them would fail here.
    library->setItems({ third, first });
    EXPECT_EQ(cellItems(), LibraryItemList({ third, first }));
    ASSERT_TRUE(processEventsUntil([&] { return allPicturesArrived(); }));
    // Cells are placed by their new indexes.
    EXPECT_EQ(strip->cellAtIndex(0)->frame().x(), LibraryCollectionView::margin);
    EXPECT_EQ(strip->cellAtIndex(1)->frame().x(), LibraryCollectionView::margin + LibraryCollectionView::pitch);

    strip->setLibrary(nullptr);
    EXPECT_TRUE(strip->items().isEmpty());
}

TEST_F(LibraryCollectionViewTest, SelectsOneItemByClickKeysAndCall)
{
    const auto first = addItem(400, 300, 10);
    const auto second = addItem(400, 300, 90);
    const auto third = addItem(400, 300, 180);
    showStrip();
    // Created after the strip is shown, so the counts below cover only the changes this test
    // makes.
    QSignalSpy changes(strip.get(), &LibraryCollectionView::selectionChanged);

    click(1);
    EXPECT_EQ(strip->selectedItem(), second);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(strip->cellAtIndex(1)->isSelected());
    EXPECT_TRUE(strip->cellAtIndex(1)->thumbnailView()->isSelected());
    EXPECT_FALSE(strip->cellAtIndex(0)->isSelected());

    // Between cells nothing changes; the same cell again sends nothing.
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {},
        QPoint(LibraryCollectionView::margin + LibraryCollectionView::cellWidth + 1, 40));
    click(1);
    EXPECT_EQ(strip->selectedItem(), second);
    EXPECT_EQ(changes.count(), 1);

    QTest::keyClick(strip.get(), Qt::Key_Right);
    EXPECT_EQ(strip->selectedItem(), third);
    QTest::keyClick(strip.get(), Qt::Key_Right);
    EXPECT_EQ(strip->selectedItem(), third);
    QTest::keyClick(strip.get(), Qt::Key_Home);
    EXPECT_EQ(strip->selectedItem(), first);
    QTest::keyClick(strip.get(), Qt::Key_Left);
    EXPECT_EQ(strip->selectedItem(), first);
    QTest::keyClick(strip.get(), Qt::Key_End);
    EXPECT_EQ(strip->selectedIndex(), 2);
    // One change from the click, then Right, Home and End add one each. The second Right and the
    // Left were already at an end of the strip and sent nothing.
    EXPECT_EQ(changes.count(), 4);

    strip->setSelectedItem(first);
    EXPECT_EQ(strip->selectedIndex(), 0);
    EXPECT_TRUE(strip->cellAtIndex(0)->isSelected());
    EXPECT_FALSE(strip->cellAtIndex(2)->isSelected());
    // An item that is not in the library clears the selection instead of keeping the old one. That
    // is change six, after the call selecting the first item made five.
    strip->setSelectedItem(makeItem(makeCapture(10, 10, 0)));
    EXPECT_EQ(strip->selectedItem(), nullptr);
    EXPECT_EQ(changes.count(), 6);
}

TEST_F(LibraryCollectionViewTest, TheSelectionEndsWhenItsItemLeavesTheLibrary)
{
    const auto first = addItem(400, 300, 10);
    const auto second = addItem(400, 300, 90);
    showStrip();
    strip->setSelectedItem(second);
    QSignalSpy changes(strip.get(), &LibraryCollectionView::selectionChanged);

    // The selected item's index drops from 1 to 0, yet the selection follows the item, so no
    // change is announced.
    library->removeItem(first);
    EXPECT_EQ(strip->selectedItem(), second);
    EXPECT_EQ(changes.count(), 0);

    library->removeItem(second);
    EXPECT_EQ(strip->selectedItem(), nullptr);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(LibraryCollectionViewTest, CaptionsShowTheTitleOrDateDimmedUnlessSelected)
{
    const auto dated = addItem(400, 300, 10);
    const auto titled = addItem(400, 300, 90, QStringLiteral("Tips"));
    showStrip();
    LibraryItemCollectionItem* datedCell = strip->cellAtIndex(0);
    LibraryItemCollectionItem* titledCell = strip->cellAtIndex(1);
    EXPECT_FALSE(dated->dateString().isEmpty());
    EXPECT_EQ(datedCell->captionText(), dated->dateString());
    EXPECT_EQ(titledCell->captionText(), QStringLiteral("Tips"));

    // The cell pointer was taken before the rename, so the existing cell has to pick up the new
    // title by itself and show it in place of the date.
    dated->setTitle(QStringLiteral("Renamed"));
    EXPECT_EQ(datedCell->captionText(), QStringLiteral("Renamed"));

    EXPECT_NEAR(datedCell->currentCaptionColor().alphaF(), 0.5, 0.001);
    strip->setSelectedItem(dated);
    EXPECT_EQ(datedCell->currentCaptionColor(), QColor(Qt::white));
    EXPECT_NEAR(titledCell->currentCaptionColor().alphaF(), 0.5, 0.001);
    // The thumbnail fills the cell above its 20-point caption.
    EXPECT_EQ(datedCell->thumbnailView()->frame(), QRectF(0, 20, LibraryCollectionView::cellWidth, 80));
}

TEST_F(LibraryCollectionViewTest, TheDeleteButtonAndKeyAskToDeleteTheSelectedItem)
{
    const auto first = addItem(400, 300, 10);
    const auto second = addItem(400, 300, 90);
    showStrip();
    // Connected before the removing handler below, so the request is recorded first.
    QSignalSpy requests(strip.get(), &LibraryCollectionView::deleteRequested);
    // The window's answer to the request.
    QObject::connect(strip.get(), &LibraryCollectionView::deleteRequested, library.get(),
        [this](const std::shared_ptr<LibraryItem>& item) { library->removeItem(item); });

    click(1);
    ThumbnailView* thumbnail = strip->cellAtIndex(1)->thumbnailView();
    ASSERT_TRUE(processEventsUntil([&] { return !thumbnail->thumbnailImage().isNull(); }));
    // Brings the thumbnail's layout up to date with the picture that just arrived, before the
    // button's visibility is checked and the button is clicked.
    thumbnail->layoutIfNeeded();
    ASSERT_TRUE(thumbnail->deleteButton()->isVisible());
    // Read while the item still exists; removing it from the library is expected to delete this
    // folder from disk too.
    const QString folder = QFileInfo(second->screenshotPath()).path();

    QTest::mouseClick(thumbnail->deleteButton(), Qt::LeftButton);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests[0][0].value<std::shared_ptr<LibraryItem>>(), second);
    EXPECT_EQ(library->items(), LibraryItemList({ first }));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(cellItems(), LibraryItemList({ first }));

    strip->setSelectedItem(first);
    QTest::keyClick(strip.get(), Qt::Key_Delete);
    EXPECT_EQ(requests.count(), 2);
    EXPECT_TRUE(strip->items().isEmpty());
    // With nothing left to select, the key sends no request and the count stays at 2.
    QTest::keyClick(strip.get(), Qt::Key_Backspace);
    EXPECT_EQ(requests.count(), 2);
}

TEST_F(LibraryCollectionViewTest, MakesCellsOnlyAsTheyComeIntoView)
{
    for (int index = 0; index < 30; ++index)
        addItem(160, 100, index * 12);
    showStrip(3 * LibraryCollectionView::pitch);
    const int madeAtFirst = int(cellItems().size());
    // Three pitches show about three cells; the looser bound leaves room for a few made ahead
    // while still ruling out all 30.
    EXPECT_LT(madeAtFirst, 8);
    EXPECT_EQ(strip->cellAtIndex(29), nullptr);

    // Selecting the last item scrolls it into view.
    strip->setSelectedIndex(29);
    QScrollBar* bar = strip->horizontalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    ASSERT_NE(strip->cellAtIndex(29), nullptr);
    EXPECT_TRUE(strip->viewport()->rect().contains(strip->cellRectAtIndex(29)));
    EXPECT_TRUE(strip->cellAtIndex(29)->isSelected());

    // The wheel scrolls sideways.
    bar->setValue(0);
    // One notch of an ordinary vertical wheel: the angle delta is -120 in y and there is no pixel
    // delta. The horizontal bar has to move all the same.
    QWheelEvent wheel(QPointF(50, 50), strip->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(strip->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0);
}

TEST_F(LibraryCollectionViewTest, DrawsTheStrip)
{
    addItem(2880, 1800, 200);
    addItem(3000, 500, 20, QStringLiteral("Tips"));
    const auto selected = addItem(1200, 1600, 120);
    addItem(1920, 1080, 300);
    // Wide enough for all four cells, so each has a cell to wait for and none of the lookups below
    // returns null.
    showStrip(4 * LibraryCollectionView::pitch + 2 * LibraryCollectionView::margin);
    strip->setSelectedItem(selected);
    ASSERT_TRUE(processEventsUntil([&] { return allPicturesArrived(); }));
    strip->cellAtIndex(2)->thumbnailView()->layoutIfNeeded();
    for (int index = 0; index < 4; ++index)
        strip->cellAtIndex(index)->layoutIfNeeded();

    // Twice the strip's size with a ratio of 2, so a point at (2, 2) is found at pixel (4, 4).
    QImage image(strip->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    strip->render(&image, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    // When the variable is set, the rendering is also saved there for viewing; the checks below
    // run either way.
    const QString folder = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(folder + QStringLiteral("/library-strip.png"));
    }

    // In device pixels: the background, a white frame and the blue one.
    const auto devicePixel = [&](QPointF point) { return image.pixelColor((point * 2).toPoint()); };
    const QPointF background(2, 2);
    EXPECT_EQ(devicePixel(background).rgb(), DarkBackgroundColor().rgb());
    // The thumbnail's own coordinates run upwards, so y + 1 lies one point inside the bottom edge
    // of the border. convertToWidget() flips the point before it is mapped to the strip.
    const auto frameOf = [&](int index) {
        ThumbnailView* thumbnail = strip->cellAtIndex(index)->thumbnailView();
        const QRectF border = thumbnail->borderFrame();
        const QPointF bottomMiddle(border.center().x(), border.y() + 1);
        return thumbnail->mapTo(strip.get(), thumbnail->convertToWidget(bottomMiddle));
    };
    EXPECT_EQ(devicePixel(frameOf(0)), QColor(Qt::white));
    EXPECT_EQ(devicePixel(frameOf(2)), QColor(13, 114, 254));

    // At two device pixels per point the picture's pixels are drawn one to one.
    ThumbnailView* thumbnail = strip->cellAtIndex(0)->thumbnailView();
    const QImage picture = thumbnail->thumbnailImage();
    const QRectF imageFrame = thumbnail->imageFrame();
    // With y running upwards, bottom() is the larger y and so the upper edge on screen. This is
    // the picture's top left corner in device pixels, where its pixel (0, 0) must land.
    const QPoint origin = (thumbnail->mapTo(strip.get(),
                               thumbnail->convertToWidget(QPointF(imageFrame.x(), imageFrame.bottom())))
        * 2).toPoint();
    // Exact equality holds only without scaling or a fractional offset. The sample (203, 127)
    // needs a picture of at least 204 by 128 pixels, so a drift that grows across the picture
    // would show there.
    for (const QPoint sample : { QPoint(0, 0), QPoint(100, 20), QPoint(203, 127), QPoint(57, 90) })
        EXPECT_EQ(image.pixel(origin + sample), picture.pixel(sample)) << sample.x() << ", " << sample.y();
}

} // namespace
} // namespace tarvel::test
