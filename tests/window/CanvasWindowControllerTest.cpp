/*
 * Drives the canvas window controller with key presses, imported files and library items, then
 * checks the canvas, the window's parts, the library's folders and the pasteboard. A canvas exists
 * only once a capture is shown, so tests that need one import an image first and then put shapes
 * straight into the model instead of drawing them. In the overlay, showing and hiding are
 * animated: the controller's own state changes at once, while the widgets follow as the event loop
 * runs, and tests wait for that where it matters. The last tests use a fixture that turns the
 * overlay off, where both take effect immediately.
 */
#include "ControllerTestSupport.h"

#include "canvasview/CanvasView.h"
#include "controls/BlackSegmentedControl.h"
#include "window/CanvasTopBarView.h"
#include "window/CanvasWindowRootView.h"
#include "canvasview/GuideObjectView.h"
#include "canvasview/LineObjectView.h"
#include "canvasview/MarqueeObjectView.h"
#include "canvasview/RectangleObjectView.h"
#include "canvasview/ResizeKnobView.h"
#include "model/Guide.h"
#include "model/Line.h"
#include "model/Marquee.h"
#include "model/Rectangle.h"
#include "platform/UndoManager.h"
#include "tools/GrappleToolOptionsView.h"
#include "tools/MagnificationManager.h"
#include "tools/Tool.h"
#include "tools/Toolbox.h"
#include "tools/ZoomToolOptionsView.h"
#include "window/CanvasWindow.h"
#include "window/CanvasWindowChrome.h"
#include "window/CaptureUnavailableView.h"
#include "window/CanvasWindowMenu.h"
#include "window/CanvasWindowTransitions.h"
#include "window/ToolInspectorView.h"
#include "window/ContentView.h"
#include "window/LibraryCollectionView.h"
#include "window/ScrollView.h"
#include "window/ShadowView.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolBar>

#include <zlib.h>

namespace tarvel {
namespace {

using test::ControllerFixture;
using test::processEventsUntil;

// Adds shapes in a known state and looks at the window's widgets. Both add helpers leave the new
// shape as the only selected object, which is what the arrow keys and the edge selection require.
class CanvasWindowControllerTest : public ControllerFixture {
protected:
    // Clears the selection before selecting, so that an object selected earlier in the test does
    // not turn the selection into a multiple one. The returned pointer is the object on the
    // canvas, so a test can read its rect after each key.
    std::shared_ptr<Rectangle> addSelectedRectangle(const QRectF& rect)
    {
        auto rectangle = Rectangle::rectangle();
        rectangle->setRect(rect);
        canvas().addCanvasObject(rectangle);
        canvas().unselectAllObjects();
        canvas().selectObject(rectangle);
        return rectangle;
    }

    // The rect must agree with the direction: callers pass one that is a single pixel thick across
    // the line, such as 1 x 80 for a vertical line and 80 x 1 for a horizontal one.
    std::shared_ptr<Line> addSelectedLine(bool vertical, const QRectF& rect)
    {
        auto line = Line::lineVertical(vertical);
        line->setRect(rect);
        canvas().addCanvasObject(line);
        canvas().unselectAllObjects();
        canvas().selectObject(line);
        return line;
    }

    // Asks the window widget rather than isWindowVisible(), which is already false as soon as
    // hiding begins. Tests that show the window again or end after a hide use this to let the
    // animation finish; the result tells whether it did.
    bool waitUntilHidden()
    {
        return processEventsUntil([this] { return !controller->canvasWindow()->isVisible(); });
    }

    // Knobs are canvas object views like those of the shapes, so they are picked out of the common
    // list by their type. The result holds the highlighted knobs of the whole canvas, which lets a
    // test notice one that kept its highlight by mistake.
    std::vector<ResizeKnobView*> highlightedKnobs() const
    {
        std::vector<ResizeKnobView*> knobs;
        for (CanvasObjectView* view : controller->canvasView()->canvasObjectViews()) {
            if (auto* knob = qobject_cast<ResizeKnobView*>(view); knob && knob->isHighlighted())
                knobs.push_back(knob);
        }
        return knobs;
    }
};

TEST_F(CanvasWindowControllerTest, ImportedFileShowsInTheOverlay)
{
    const auto item = importImage();
    ASSERT_TRUE(item);
    EXPECT_TRUE(controller->isWindowVisible());
    EXPECT_TRUE(controller->windowIsOverlay());
    ASSERT_TRUE(controller->canvasView());
    EXPECT_EQ(canvas().size(), QSizeF(400, 300));
    EXPECT_EQ(library->items().size(), 1);
    // The index counts from 0, so the only item in the library is at 0.
    EXPECT_EQ(controller->librarySelectionIndex(), 0);
    EXPECT_EQ(controller->chrome()->libraryCollectionView()->selectedItem(), item);
    // The overlay's parts: shroud, shadow and panel over the whole screen.
    ASSERT_TRUE(controller->chrome()->contentView() && controller->chrome()->shroudView() && controller->chrome()->shadowView());
    EXPECT_EQ(controller->chrome()->contentView()->frame(), controller->chrome()->shadowView()->frame());
    // The window covers the whole screen; the panel and its shadow are placed inside it and share
    // one frame.
    EXPECT_EQ(controller->canvasWindow()->geometry(), controller->canvasWindow()->screen()->geometry());
    // The move tool is chosen on a first start.
    EXPECT_EQ(controller->toolbox()->selectedToolName(), QStringLiteral("move"));
}

TEST_F(CanvasWindowControllerTest, ImportingNoImageChangesNothing)
{
    const QString text = root + QStringLiteral("/notes.txt");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no image");
    file.close();
    // One path leads to a readable file that holds no image and the other to no file at all. Both
    // go into one call, so a false result means that neither was imported.
    EXPECT_FALSE(controller->importFilesAtPaths({ text, root + QStringLiteral("/missing.png") }));
    EXPECT_FALSE(controller->isWindowVisible());
    EXPECT_FALSE(controller->sharedCanvas());
    EXPECT_TRUE(library->items().isEmpty());
}

// A PNG file whose header promises far more pixels than a capture may have.
QByteArray pngHeaderOfSize(quint32 width, quint32 height)
{
    // Builds one PNG chunk: the length of the data, the four-letter kind, the data, and a CRC-32
    // over kind and data but not over the length. Both numbers are written with the highest byte
    // first, as PNG requires.
    const auto chunk = [](const QByteArray& kind, const QByteArray& data) {
        QByteArray bytes;
        const auto bigEndian = [&bytes](quint32 value) {
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.append(char((value >> shift) & 0xff));
        };
        bigEndian(quint32(data.size()));
        bytes += kind + data;
        const QByteArray checked = kind + data;
        // The checksum is a real one, so that a reader does not turn the header down as damaged
        // before it looks at the size.
        bigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(checked.constData()), uInt(checked.size()))));
        return bytes;
    };
    QByteArray header;
    for (quint32 value : { width, height })
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((value >> shift) & 0xff));
    // The length is passed because the bytes contain zeros, and a QByteArray made from a plain C
    // string would stop at the first. With two sizes of 4 bytes each, the header's data comes to
    // 13 bytes.
    header += QByteArray("\x08\x02\x00\x00\x00", 5);
    // The 16 zero bytes are no valid compressed stream, so no pixels can be decoded from this
    // file. A message that names its size can only come from the header.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", QByteArray(16, 0)) + chunk("IEND", {});
}

TEST_F(CanvasWindowControllerTest, ACaptureThatCannotBeShownSaysSoAndWhy)
{
    struct Case {
        const char* name;
        // nullopt means that no file is written at all, which is a different case from a file with
        // useless contents.
        std::optional<QByteArray> contents;
        QString reason;
    };
    const Case cases[] = {
        { "garbage", QByteArray("not an image at all"), "Its image file cannot be read." },
        { "too large", pngHeaderOfSize(20000, 20000), "Its image is 20000 x 20000 pixels, more than a capture can have." },
        { "missing", std::nullopt, "Its image file is missing." },
    };
    for (const Case& c : cases) {
        const auto item = library->newItem();
        ASSERT_FALSE(item->basePath().isEmpty());
        if (c.contents) {
            QFile file(item->screenshotPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.contents);
        }
        library->addItem(item);
        // The item is in the library although its image is unusable, and presenting it must still
        // open the window. The cases follow each other in the same window, so each reason also has
        // to replace the one before.
        controller->presentLibraryItem(item, QRectF());
        auto* view = controller->chrome()->canvasScrollView()->findChild<CaptureUnavailableView*>();
        ASSERT_TRUE(view) << c.name;
        // Visibility is asked relative to the scroll view, because the scroll view itself can
        // still be hidden while the window's opening animation runs. isVisible() would then be
        // false even for a message that is due to appear.
        EXPECT_TRUE(view->isVisibleTo(controller->chrome()->canvasScrollView())) << c.name;
        EXPECT_TRUE(controller->isWindowVisible()) << c.name;
        EXPECT_EQ(view->reason(), c.reason) << c.name;
        EXPECT_EQ(view->geometry(), controller->chrome()->canvasScrollView()->rect()) << c.name;
    }

    // A capture that shows takes the message away again.
    importImage();
    // The view is expected to be found still, only hidden: a good capture does not delete it.
    auto* view = controller->chrome()->canvasScrollView()->findChild<CaptureUnavailableView*>();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->isVisible());
}

TEST_F(CanvasWindowControllerTest, AnImportWhoseCopyFailedIsReported)
{
    importImage();
    // A Qt signal is a public function, so the test can emit it and stage the failure without
    // having to make a real copy fail.
    emit library->importFailed(QStringLiteral("/pictures/lost.png"));
    QMessageBox* box = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        // The controller hands out no pointer to the box, so it is looked for among the
        // application's top-level windows while the event loop runs. Only a visible one counts.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* candidate = qobject_cast<QMessageBox*>(widget); candidate && candidate->isVisible())
                box = candidate;
        }
        return box != nullptr;
    }));
    EXPECT_TRUE(box->text().contains(QStringLiteral("/pictures/lost.png")));
    // Closed here so that no message box stays open beyond this test.
    box->close();
}

TEST_F(CanvasWindowControllerTest, MagnificationIsTheLargestSliderLevelThatFits)
{
    // Small captures are enlarged, large ones reduced, to the panel they
    // show in.
    for (const QSize size : { QSize(40, 30), QSize(4000, 3000) }) {
        importImage(QStringLiteral("capture-%1.png").arg(size.width()), test::makeFixtureImage(size.width(), size.height()));
        const QSizeF visible(controller->chrome()->canvasScrollView()->contentSize());
        // The tighter direction decides. If the visible area were 1000 x 600, a 40 x 30 capture
        // would give 25 across and 20 down, so the fit would be 20.
        const double fit = std::min(visible.width() / size.width(), visible.height() / size.height());
        const double magnification = controller->magnificationManager()->magnification();
        const std::vector<double>& levels = MagnificationManager::levelsForSlider();
        // The magnification has to equal one of the slider's levels exactly; a value between two
        // levels would not be found.
        const auto level = std::find(levels.begin(), levels.end(), magnification);
        ASSERT_NE(level, levels.end()) << magnification;
        // When even the smallest level is larger than the fit, that level is used, so the limit is
        // never below the first level.
        EXPECT_LE(magnification, std::max(fit, levels.front())) << size.width();
        // The next level up must be too large, which proves that the chosen one is the largest
        // that fits. The last level has no next one, so nothing more can be asked there.
        if (level + 1 != levels.end()) {
            EXPECT_GT(*(level + 1), fit) << size.width();
        }
    }
}

TEST_F(CanvasWindowControllerTest, LettersSelectToolsOnlyWithoutModifiers)
{
    importImage();
    const struct {
        int key;
        const char* tool;
    } cases[] = { { Qt::Key_V, "move" }, { Qt::Key_H, "hand" }, { Qt::Key_M, "marquee" }, { Qt::Key_R, "rectangle" },
        { Qt::Key_L, "line" }, { Qt::Key_G, "grapple" }, { Qt::Key_Z, "zoom" } };
    for (const auto& entry : cases) {
        EXPECT_TRUE(key(entry.key));
        EXPECT_EQ(controller->toolbox()->selectedToolName(), QString::fromLatin1(entry.tool));
    }
    // Shift+V is not taken, so the zoom tool from the last row of the loop stays selected.
    EXPECT_FALSE(key(Qt::Key_V, Qt::ShiftModifier));
    EXPECT_EQ(controller->toolbox()->selectedToolName(), QStringLiteral("zoom"));
    // The tool picker follows.
    EXPECT_EQ(controller->chrome()->toolPicker()->selectedSegment(), 6);
}

TEST_F(CanvasWindowControllerTest, TheInspectorShowsTheSelectedToolsOptionsAlone)
{
    importImage();
    CanvasWindowChrome* chrome = controller->chrome();
    QWidget* inspector = chrome->inspectorContainer();
    QWidget* grapple = chrome->grappleToolView();
    QWidget* zoom = chrome->zoomToolView();
    // Both views must exist: a null one would equal the nullptr that stands below for a tool
    // without options, and the comparison in the loop would mean nothing.
    ASSERT_NE(grapple, nullptr);
    ASSERT_NE(zoom, nullptr);
    // The order matters. Zoom and grapple each come back after a tool without options, so a view
    // that was hidden has to be shown again as well.
    const struct {
        int key;
        QWidget* shown;
    } cases[] = { { Qt::Key_G, grapple }, { Qt::Key_Z, zoom }, { Qt::Key_V, nullptr }, { Qt::Key_Z, zoom },
        { Qt::Key_L, nullptr }, { Qt::Key_G, grapple } };
    for (const auto& entry : cases) {
        EXPECT_TRUE(key(entry.key));
        for (QWidget* options : { grapple, zoom }) {
            EXPECT_EQ(options->parentWidget(), inspector);
            // For a tool without options, shown is null and matches neither view, so both must be
            // hidden. Asking relative to the inspector keeps the answer free of whether the window
            // itself is on the screen yet.
            EXPECT_EQ(options->isVisibleTo(inspector), options == entry.shown) << controller->toolbox()->selectedToolName().toStdString();
        }
        if (entry.shown)
            EXPECT_EQ(entry.shown->geometry(), inspector->rect());
    }
}

TEST_F(CanvasWindowControllerTest, DigitsChooseTheScaleAndWithCtrlTheMagnification)
{
    importImage();
    EXPECT_TRUE(key(Qt::Key_2));
    EXPECT_EQ(preferences->scaleMode(), 2);
    // Scale mode 2 is segment 1, since the picker counts its segments from 0.
    EXPECT_EQ(controller->chrome()->scalePicker()->selectedSegment(), 1);
    EXPECT_TRUE(key(Qt::Key_2, Qt::ControlModifier));
    EXPECT_EQ(controller->magnificationManager()->magnification(), 2);
    // Ctrl+9 belongs to no command, so the key is passed on and the magnification of 2 stays.
    EXPECT_FALSE(key(Qt::Key_9, Qt::ControlModifier));
    EXPECT_EQ(controller->magnificationManager()->magnification(), 2);
    // Steps to the next level, from 2 to 3; the underscore, which is typed with Shift, steps back
    // down to 2.
    EXPECT_TRUE(key(Qt::Key_Equal, Qt::ControlModifier));
    EXPECT_EQ(controller->magnificationManager()->magnification(), 3);
    EXPECT_TRUE(key(Qt::Key_Underscore, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(controller->magnificationManager()->magnification(), 2);
}

TEST_F(CanvasWindowControllerTest, ArrowsMoveTheSelectionOrItsEdge)
{
    importImage();
    const auto rectangle = addSelectedRectangle(QRectF(10, 20, 100, 50));
    // A plain arrow moves by 1 and Shift makes it 10, so x goes from 10 to 11 and then to 21.
    EXPECT_TRUE(key(Qt::Key_Right));
    EXPECT_EQ(rectangle->rect(), QRectF(11, 20, 100, 50));
    EXPECT_TRUE(key(Qt::Key_Right, Qt::ShiftModifier));
    EXPECT_EQ(rectangle->rect(), QRectF(21, 20, 100, 50));
    // Right edge selected: Shift-Right widens by 10.
    EXPECT_TRUE(key(Qt::Key_Right, Qt::ControlModifier));
    // 0 stands for no edge. The numbers met in these tests are 1 for the top left corner, 2 for
    // the top, 4 for the left, 5 for the right, 6 for the bottom left corner and 7 for the bottom.
    EXPECT_EQ(controller->selectedEdge(), 5);
    EXPECT_TRUE(key(Qt::Key_Right, Qt::ShiftModifier));
    EXPECT_EQ(rectangle->rect(), QRectF(21, 20, 110, 50));
    // Left edge selected: it narrows by 10 and its left side moves.
    EXPECT_TRUE(key(Qt::Key_Left, Qt::ControlModifier));
    EXPECT_EQ(controller->selectedEdge(), 4);
    EXPECT_TRUE(key(Qt::Key_Right, Qt::ShiftModifier));
    // x goes from 21 to 31 and the width from 110 to 100, so the right side stays at 131.
    EXPECT_EQ(rectangle->rect(), QRectF(31, 20, 100, 50));
    // Top-left corner: Up moves the top edge up, the height grows by 1.
    EXPECT_TRUE(key(Qt::Key_Up, Qt::ControlModifier));
    EXPECT_EQ(controller->selectedEdge(), 1);
    EXPECT_TRUE(key(Qt::Key_Up));
    // y goes from 20 to 19 and the height from 50 to 51, so the bottom stays at 70.
    EXPECT_EQ(rectangle->rect(), QRectF(31, 19, 100, 51));
}

TEST_F(CanvasWindowControllerTest, CommandArrowsWalkTheKnobsAndHighlightOne)
{
    importImage();
    addSelectedRectangle(QRectF(10, 20, 100, 50));
    EXPECT_TRUE(key(Qt::Key_Down, Qt::ControlModifier));
    EXPECT_EQ(controller->selectedEdge(), 7);
    // There is nothing below the bottom edge, so the selection stays at 7, yet the key still
    // counts as handled.
    EXPECT_TRUE(key(Qt::Key_Down, Qt::ControlModifier));
    EXPECT_EQ(controller->selectedEdge(), 7);
    EXPECT_TRUE(key(Qt::Key_Left, Qt::ControlModifier));
    EXPECT_EQ(controller->selectedEdge(), 6);
    // The walk went from the bottom edge to its left corner. Exactly one highlighted knob means
    // that the bottom knob lost its highlight when the corner took it.
    const auto knobs = highlightedKnobs();
    ASSERT_EQ(knobs.size(), 1u);
    EXPECT_EQ(knobs.front()->edge(), 6);
}

TEST_F(CanvasWindowControllerTest, CommandArrowsOnALineSelectItsEnds)
{
    importImage();
    addSelectedLine(true, QRectF(40, 10, 1, 80));
    // A vertical line has ends only at the top and bottom, so Ctrl+Left finds nothing to select,
    // leaves the edge at 0 and is not handled.
    EXPECT_FALSE(key(Qt::Key_Left, Qt::ControlModifier));
    EXPECT_EQ(controller->selectedEdge(), 0);
    EXPECT_TRUE(key(Qt::Key_Up, Qt::ControlModifier));
    EXPECT_EQ(controller->selectedEdge(), 2);
    addSelectedLine(false, QRectF(10, 40, 80, 1));
    // Selecting another object drops the edge: the 2 that belonged to the vertical line must not
    // carry over to the horizontal one.
    EXPECT_EQ(controller->selectedEdge(), 0);
    EXPECT_FALSE(key(Qt::Key_Down, Qt::ControlModifier));
    EXPECT_TRUE(key(Qt::Key_Right, Qt::ControlModifier));
    EXPECT_EQ(controller->selectedEdge(), 5);
}

TEST_F(CanvasWindowControllerTest, ArrowsNeedExactlyOneSelectedObject)
{
    importImage();
    EXPECT_FALSE(key(Qt::Key_Right));
    EXPECT_FALSE(key(Qt::Key_Right, Qt::ControlModifier));
    const auto first = addSelectedRectangle(QRectF(10, 20, 100, 50));
    auto second = Rectangle::rectangle();
    second->setRect(QRectF(200, 20, 50, 50));
    canvas().addCanvasObject(second);
    // Selects the second without clearing the first, unlike the fixture's helpers, so that two
    // objects are selected.
    canvas().selectObject(second);
    EXPECT_EQ(controller->selection(), CanvasWindowController::Selection::Multiple);
    EXPECT_FALSE(key(Qt::Key_Right));
    EXPECT_EQ(first->rect(), QRectF(10, 20, 100, 50));
    // Taking one of two objects out of the selection must bring back the single state, with the
    // remaining object as the selected one.
    canvas().unselectObject(second);
    EXPECT_EQ(controller->selection(), CanvasWindowController::Selection::Single);
    EXPECT_EQ(controller->selectedObject(), first);
    canvas().unselectAllObjects();
    EXPECT_EQ(controller->selection(), CanvasWindowController::Selection::None);
    EXPECT_EQ(controller->selectedEdge(), 0);
}

TEST_F(CanvasWindowControllerTest, DuplicateCopiesTheSelectionTenPixelsOn)
{
    importImage();
    // With nothing selected the key is still handled, but it must neither add an object nor select
    // one.
    EXPECT_TRUE(key(Qt::Key_D, Qt::ControlModifier));
    EXPECT_TRUE(canvas().canvasObjectsWithGroupName(Rectangle::groupName()).empty());
    EXPECT_TRUE(canvas().selectedObjects().empty());

    const auto rectangle = addSelectedRectangle(QRectF(10, 20, 100, 50));
    EXPECT_TRUE(key(Qt::Key_D, Qt::ControlModifier));
    const auto rectangles = canvas().canvasObjectsWithGroupName(Rectangle::groupName());
    ASSERT_EQ(rectangles.size(), 2u);
    // The copy was added last and so stands at the back. It lies 10 further right and down, from
    // (10, 20) to (20, 30), and keeps its size.
    EXPECT_EQ(rectangles.back()->rect(), QRectF(20, 30, 100, 50));
    ASSERT_EQ(canvas().selectedObjects().size(), 1u);
    // The selection moves from the original to the copy, so pressing the key again would duplicate
    // the copy.
    EXPECT_EQ(canvas().selectedObjects().front(), rectangles.back());
    EXPECT_NE(rectangles.back(), rectangle);
}

TEST_F(CanvasWindowControllerTest, DeleteKeysRemoveTheSelection)
{
    importImage();
    // Without a selection the key is not handled, in contrast to Ctrl+D.
    EXPECT_FALSE(key(Qt::Key_Backspace));
    const auto rectangle = addSelectedRectangle(QRectF(10, 20, 100, 50));
    EXPECT_TRUE(key(Qt::Key_Delete));
    // The test's own pointer keeps the rectangle alive; having no canvas any more is the sign that
    // it was removed.
    EXPECT_FALSE(rectangle->canvas());
    EXPECT_EQ(controller->selection(), CanvasWindowController::Selection::None);
}

TEST_F(CanvasWindowControllerTest, EscapeStepsBackBeforeItHides)
{
    importImage();
    addSelectedRectangle(QRectF(10, 20, 100, 50));
    // Selects the right edge, so that there are three things to step back from: the edge, the
    // object's selection and the window. Each cancel below must undo just one of them, in this
    // order.
    key(Qt::Key_Right, Qt::ControlModifier);
    CanvasWindow* window = controller->canvasWindow();
    ASSERT_EQ(controller->selectedEdge(), 5);
    EXPECT_TRUE(controller->windowCancelOperation(window, window));
    EXPECT_EQ(controller->selectedEdge(), 0);
    EXPECT_EQ(canvas().selectedObjects().size(), 1u);
    EXPECT_TRUE(controller->windowCancelOperation(window, window));
    EXPECT_TRUE(canvas().selectedObjects().empty());
    EXPECT_TRUE(controller->isWindowVisible());
    EXPECT_TRUE(controller->windowCancelOperation(window, window));
    // The controller counts as hidden at once, while the window itself goes only when its
    // animation has ended.
    EXPECT_FALSE(controller->isWindowVisible());
    EXPECT_TRUE(waitUntilHidden());
}

TEST_F(CanvasWindowControllerTest, CloseKeySettingDecidesWhatEscapeAndCtrlWDo)
{
    importImage();
    CanvasWindow* window = controller->canvasWindow();
    // With 0, Escape is handled but leaves the window open, and the close operation hides it. With
    // 1, set further down, the roles change, and the close operation is then not handled at all.
    preferences->setCloseScreenshotsKey(0);
    EXPECT_TRUE(controller->windowCancelOperation(window, window));
    EXPECT_TRUE(controller->isWindowVisible());
    EXPECT_TRUE(controller->windowPerformClose(window, window));
    EXPECT_FALSE(controller->isWindowVisible());

    // Shown again without waiting for the hide to finish, so this also covers showing while the
    // window may still be on its way out.
    controller->toggleVisibility();
    ASSERT_TRUE(controller->isWindowVisible());
    preferences->setCloseScreenshotsKey(1);
    EXPECT_FALSE(controller->windowPerformClose(window, window));
    EXPECT_TRUE(controller->isWindowVisible());
    EXPECT_TRUE(controller->windowCancelOperation(window, window));
    EXPECT_FALSE(controller->isWindowVisible());
}

TEST_F(CanvasWindowControllerTest, CopyWritesTheMeasurementOrTheWholeScreenshot)
{
    importImage();
    // Both settings are fixed here so that the expected text does not depend on their defaults: at
    // scale mode 1 the rectangle's 120 x 45 is copied as it is.
    preferences->setScaleMode(1);
    preferences->setMeasurementCopyType(2);
    addSelectedRectangle(QRectF(10, 20, 120, 45));
    controller->copy();
    EXPECT_EQ(pasteboard.string(), QStringLiteral("120 x 45"));

    canvas().unselectAllObjects();
    controller->copy();
    // A null string, not just an empty one: copying the image has to take the earlier measurement
    // off the pasteboard.
    EXPECT_TRUE(pasteboard.string().isNull());
    EXPECT_EQ(pasteboard.image().size(), QSize(400, 300));
    EXPECT_EQ(pasteboard.image().devicePixelRatio(), 1);
}

TEST_F(CanvasWindowControllerTest, CopyWithTheMarqueeToolTakesTheMarqueesPixels)
{
    importImage();
    key(Qt::Key_M);
    auto marquee = std::make_shared<Marquee>();
    marquee->setRect(QRectF(50, 40, 20, 10));
    canvas().addCanvasObject(marquee);
    // The test never selects the marquee. With the marquee tool chosen, copying finds it on the
    // canvas without a selection.
    controller->copy();
    const QImage copied = pasteboard.image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), QSize(20, 10));
    // Pixel (5, 5) of the copy is pixel (55, 45) of the capture, since the marquee starts at (50,
    // 40). The colour shows that the right part was taken, which the size alone would not.
    EXPECT_EQ(QColor(copied.pixel(5, 5)), QColor(220, 40, 40));
}

TEST_F(CanvasWindowControllerTest, NextAndPreviousStepThroughTheLibrary)
{
    const auto first = importImage(QStringLiteral("a.png"));
    const auto second = importImage(QStringLiteral("b.png"));
    const auto third = importImage(QStringLiteral("c.png"));
    ASSERT_EQ(library->items().size(), 3);
    // Each import becomes the current item, so the walk begins at the last of the three.
    EXPECT_EQ(controller->currentLibraryItem(), third);
    controller->loadPreviousLibraryItem();
    EXPECT_EQ(controller->currentLibraryItem(), second);
    EXPECT_TRUE(key(Qt::Key_BraceLeft, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(controller->currentLibraryItem(), first);
    // Already at the first item: stepping back stays there and does not wrap round to the last.
    controller->loadPreviousLibraryItem();
    EXPECT_EQ(controller->currentLibraryItem(), first);
    EXPECT_TRUE(key(Qt::Key_BraceRight, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(controller->currentLibraryItem(), second);
    EXPECT_EQ(controller->librarySelectionIndex(), 1);
}

TEST_F(CanvasWindowControllerTest, ShowingAnotherCaptureSavesTheCanvasIntoItsItem)
{
    const auto first = importImage(QStringLiteral("a.png"));
    addSelectedRectangle(QRectF(10, 20, 120, 45));
    // Importing the second file shows it, and leaving the first capture is what writes its canvas
    // into its item.
    importImage(QStringLiteral("b.png"));
    ASSERT_TRUE(first->canvasDictionary());
    EXPECT_EQ(first->canvasDictionary()->value(Rectangle::groupName()).toList().size(), 1);
    // Read back from the item's folder, as after a restart.
    const LibraryItem reread(first->basePath(), QDateTime());
    ASSERT_TRUE(reread.canvasDictionary());
    // value(0) of an empty list gives an invalid variant and then an empty map, so a missing
    // rectangle makes the comparison below fail instead of crashing the test.
    const QVariantMap stored = reread.canvasDictionary()->value(Rectangle::groupName()).toList().value(0).toMap();
    EXPECT_EQ(stored.value(QStringLiteral("width")).toDouble(), 120);

    // Going back builds the canvas from the stored dictionary, so this checks reading as well as
    // writing.
    controller->loadPreviousLibraryItem();
    const auto rectangles = canvas().canvasObjectsWithGroupName(Rectangle::groupName());
    ASSERT_EQ(rectangles.size(), 1u);
    EXPECT_EQ(rectangles.front()->rect(), QRectF(10, 20, 120, 45));
}

TEST_F(CanvasWindowControllerTest, ShowingTheSameCaptureAgainKeepsItsCanvasAndUndo)
{
    importImage();
    const auto rectangle = addSelectedRectangle(QRectF(10, 20, 100, 50));
    // Ends the undo group that holds the adding of the rectangle. Otherwise the move could join
    // it, and a single undo would take back both.
    controller->closeUndoEventGroup();
    key(Qt::Key_Right);
    controller->closeUndoEventGroup();
    const Canvas* before = controller->canvas();
    controller->hide();
    EXPECT_TRUE(waitUntilHidden());
    controller->toggleVisibility();
    EXPECT_TRUE(controller->isWindowVisible());
    // The same address means the canvas was kept and not built again from the item. The selection
    // and the undo steps depend on that, as they are not read back from the item here.
    EXPECT_EQ(controller->canvas(), before);
    EXPECT_EQ(controller->selectedObject(), rectangle);
    controller->undo();
    EXPECT_EQ(rectangle->rect(), QRectF(10, 20, 100, 50));
    controller->redo();
    EXPECT_EQ(rectangle->rect(), QRectF(11, 20, 100, 50));
}

TEST_F(CanvasWindowControllerTest, HidingSavesTheCanvas)
{
    const auto item = importImage();
    addSelectedRectangle(QRectF(10, 20, 120, 45));
    controller->hide();
    // Read right after hide() and before the wait, because the canvas has to be on disk when
    // hide() returns, not when the animation ends.
    const LibraryItem reread(item->basePath(), QDateTime());
    ASSERT_TRUE(reread.canvasDictionary());
    EXPECT_EQ(reread.canvasDictionary()->value(Rectangle::groupName()).toList().size(), 1);
    EXPECT_TRUE(waitUntilHidden());
}

TEST_F(CanvasWindowControllerTest, DeletingTheLastCaptureHidesTheWindow)
{
    const auto first = importImage(QStringLiteral("a.png"));
    const auto second = importImage(QStringLiteral("b.png"));
    // Taken before the delete, to check afterwards that the item's folder is gone from the disk as
    // well.
    const QString secondFolder = second->basePath();
    EXPECT_TRUE(key(Qt::Key_Backspace, Qt::ControlModifier));
    EXPECT_FALSE(QFile::exists(secondFolder));
    // The item before the deleted one takes its place, so the window stays open as long as the
    // library has something to show.
    EXPECT_EQ(controller->currentLibraryItem(), first);
    EXPECT_TRUE(controller->isWindowVisible());
    controller->deleteSelectedLibraryItem();
    EXPECT_TRUE(library->items().isEmpty());
    EXPECT_FALSE(controller->isWindowVisible());
    // With the last item gone the canvas is let go too; the window must not go on holding a
    // capture that no longer exists.
    EXPECT_FALSE(controller->sharedCanvas());
    EXPECT_TRUE(waitUntilHidden());
    // Nothing left to delete or show.
    controller->deleteSelectedLibraryItem();
    controller->toggleVisibility();
    EXPECT_FALSE(controller->isWindowVisible());
}

TEST_F(CanvasWindowControllerTest, ChoosingAToolHidesTheMarqueeAndUnselectsWhatItCannotSelect)
{
    importImage();
    auto marquee = std::make_shared<Marquee>();
    marquee->setRect(QRectF(1, 1, 5, 5));
    canvas().addCanvasObject(marquee);
    key(Qt::Key_M);
    // Shown only while its tool is chosen here. The line tool then hides the whole group, but the
    // marquee stays on the canvas.
    EXPECT_FALSE(canvas().isGroupNameHidden(Marquee::groupName()));
    key(Qt::Key_L);
    EXPECT_TRUE(canvas().isGroupNameHidden(Marquee::groupName()));
    const auto line = addSelectedLine(true, QRectF(40, 10, 1, 80));
    key(Qt::Key_R);
    // The rectangle tool cannot select lines, so the line is unselected on the change of tool. The
    // move tool can select rectangles, so below, the selection survives.
    EXPECT_TRUE(canvas().selectedObjects().empty());
    const auto rectangle = addSelectedRectangle(QRectF(10, 20, 100, 50));
    key(Qt::Key_V);
    EXPECT_EQ(canvas().selectedObjects().size(), 1u);
}

TEST_F(CanvasWindowControllerTest, NewRectanglesAndLinesAreSelectedWhenFinishedExceptGrapples)
{
    importImage();
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(10, 10, 30, 30));
    canvas().addCanvasObject(rectangle);
    // Calls the editor directly with the view, as at the end of a drawing gesture, so no mouse
    // input is needed to finish a new shape.
    controller->editor()->canvasViewDidFinalizeNewbornWithView(controller->canvasView(), controller->viewForCanvasObject(rectangle.get()));
    EXPECT_EQ(controller->selectedObject(), rectangle);

    canvas().unselectAllObjects();
    key(Qt::Key_G);
    // A grapple is a line like those of the line tool. It is the chosen tool, not the kind of
    // object, that keeps it from being selected.
    auto grapple = Line::lineVertical(true);
    canvas().addCanvasObject(grapple);
    controller->editor()->canvasViewDidFinalizeNewbornWithView(controller->canvasView(), controller->viewForCanvasObject(grapple.get()));
    EXPECT_TRUE(canvas().selectedObjects().empty());
}

TEST_F(CanvasWindowControllerTest, EachToolTracksItsOwnKindsOfViews)
{
    importImage();
    auto guide = Guide::guideWithOffset(20, true);
    auto marquee = std::make_shared<Marquee>();
    marquee->setRect(QRectF(1, 1, 5, 5));
    auto line = Line::lineVertical(true);
    line->setRect(QRectF(40, 10, 1, 80));
    auto preview = Line::lineVertical(false);
    // A preview line has the same type as the finished one, so only this flag can make the move,
    // line and grapple tools treat it differently.
    preview->setPreview(true);
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(10, 10, 30, 30));
    // Chosen before the objects are added, since other tools, such as the line tool, hide the
    // marquee's group.
    key(Qt::Key_M);
    for (const std::shared_ptr<CanvasObject>& object : std::initializer_list<std::shared_ptr<CanvasObject>> { guide, marquee, line, preview, rectangle })
        canvas().addCanvasObject(object);
    // Resize knobs come with a selected object, so without this there would be none for the knob
    // column.
    canvas().selectObject(rectangle);
    ResizeKnobView* knob = nullptr;
    for (CanvasObjectView* view : controller->canvasView()->canvasObjectViews()) {
        // The assignment is the condition: after a loop without a match the last failed cast
        // leaves null, which the assertion below reports.
        if ((knob = qobject_cast<ResizeKnobView*>(view)))
            break;
    }
    ASSERT_TRUE(knob);

    CanvasObjectView* views[] = { controller->viewForCanvasObject(guide.get()), controller->viewForCanvasObject(marquee.get()),
        knob, controller->viewForCanvasObject(line.get()), controller->viewForCanvasObject(preview.get()),
        controller->viewForCanvasObject(rectangle.get()) };
    // Columns: guide, marquee, knob, line, preview line, rectangle.
    const struct {
        int key;
        // One entry for each view in the array above, in the same order. A new column needs a
        // place in both, and in the loop's count of 6.
        bool tracks[6];
    } cases[] = {
        { Qt::Key_V, { true, false, true, true, false, true } },
        { Qt::Key_H, { false, false, false, false, false, false } },
        { Qt::Key_M, { false, true, true, false, false, false } },
        { Qt::Key_R, { false, false, true, false, false, true } },
        { Qt::Key_L, { false, false, true, true, false, false } },
        { Qt::Key_G, { false, false, true, true, false, false } },
        { Qt::Key_Z, { false, false, false, false, false, false } },
    };
    for (const auto& entry : cases) {
        key(entry.key);
        for (int column = 0; column < 6; ++column) {
            ASSERT_TRUE(views[column]) << column;
            EXPECT_EQ(controller->editor()->canvasViewShouldTrackObjectView(controller->canvasView(), views[column]), entry.tracks[column])
                << controller->toolbox()->selectedToolName().toStdString() << " column " << column;
        }
    }
}

TEST_F(CanvasWindowControllerTest, ExportWritesTheCanvasViewAsShown)
{
    importImage();
    // Magnification 2 turns the 400 x 300 capture into a view of 800 x 600, which shows that the
    // export follows the view and not the capture's own size.
    key(Qt::Key_2, Qt::ControlModifier);
    const QString target = root + QStringLiteral("/export.png");
    QString proposed;
    // Stands in for the save dialog, which would wait for a user. It records the proposed name and
    // returns the path to write to.
    controller->setSavePanelForTesting([&](QWidget*, const QString& name) {
        proposed = name;
        return target;
    });
    EXPECT_TRUE(key(Qt::Key_S, Qt::ControlModifier));
    EXPECT_EQ(proposed, QStringLiteral("Tarvel Image"));
    QImage exported(target);
    ASSERT_FALSE(exported.isNull());
    EXPECT_EQ(exported.size(), controller->canvasView()->size() * controller->canvasView()->devicePixelRatioF());
    EXPECT_EQ(exported.size(), QSize(800, 600));
    // Canvas point (60, 50) lies at pixel (120, 100) of the doubled image.
    EXPECT_EQ(QColor(exported.pixel(2 * 60, 2 * 50)), QColor(220, 40, 40));

    // A cancelled panel writes nothing.
    QFile::remove(target);
    controller->setSavePanelForTesting([](QWidget*, const QString&) { return QString(); });
    controller->exportItem();
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(CanvasWindowControllerTest, ExportOfACanvasTooLargeToHoldWritesNothing)
{
    importImage(QStringLiteral("large.png"), test::makeFixtureImage(2000, 1500));
    // 2000 x 1500 at 64 makes 128000 x 96000 pixels, about 49 GB at 4 bytes a pixel. The export
    // has to give up without leaving a file behind.
    controller->magnificationManager()->setMagnification(64);
    const QString target = root + QStringLiteral("/export.png");
    controller->setSavePanelForTesting([&](QWidget*, const QString&) { return target; });
    controller->exportItem();
    EXPECT_FALSE(QFile::exists(target));
}

// Stored shapes far outside the capture are kept as they are; showing,
// selecting and magnifying them must still lay out and paint (converting
// such numbers to int unchecked trips the sanitizers' float-cast check).
TEST_F(CanvasWindowControllerTest, ShapesWithHugeStoredCoordinatesShowAtEveryMagnification)
{
    const auto stored = importImage(QStringLiteral("stored.png"));
    // Makes another capture the current one. Leaving a capture saves its canvas into its item, so
    // a dictionary set while this item was still shown would be overwritten before it was read.
    importImage(QStringLiteral("other.png"));
    int made = 0;
    const auto shape = [&made](double x, double y, double width, double height) {
        return QVariantMap { { QStringLiteral("GUID"), QStringLiteral("huge-%1").arg(++made) }, { QStringLiteral("x"), x },
            { QStringLiteral("y"), y }, { QStringLiteral("width"), width }, { QStringLiteral("height"), height } };
    };
    // Takes the map by value, so the insertion changes a copy and not the caller's map.
    const auto withVertical = [](QVariantMap map, bool vertical) {
        map.insert(QStringLiteral("vertical"), vertical);
        return map;
    };
    const auto guide = [&](double offset, bool vertical) {
        // A guide's place is in its offset, so the rectangle's numbers are all zero.
        QVariantMap map = withVertical(shape(0, 0, 0, 0), vertical);
        map.insert(QStringLiteral("offset"), offset);
        return map;
    };
    // Far beyond any int but still finite after magnifying: 64 times 1e300 is 6.4e301, and a
    // double reaches about 1.8e308. The smaller values below, such as -3e9, lie only just outside
    // a 32-bit int.
    constexpr double huge = 1e300;
    const QVariantList rectangles { shape(huge, huge, 10, 10), shape(-huge, -huge, huge, huge), shape(10, 10, huge, 5),
        shape(-3e9, 4e9, 2e9, 1e10) };
    const QVariantList lines { withVertical(shape(huge, 10, 1, huge), true),
        withVertical(shape(-huge, -huge, huge, 1), false), withVertical(shape(20, 20, 1, 1e12), true) };
    const QVariantList guides { guide(huge, true), guide(-huge, false) };
    stored->setCanvasDictionary(QVariantMap {
        { Rectangle::groupName(), rectangles }, { Line::groupName(), lines }, { Guide::groupName(), guides } });

    controller->loadPreviousLibraryItem();
    ASSERT_EQ(controller->currentLibraryItem(), stored);
    // Four rectangles, three lines and two guides: none may be dropped or merged on loading
    // because of its numbers.
    ASSERT_EQ(canvas().allCanvasObjects().size(), 9u);
    CanvasView* view = controller->canvasView();
    for (const auto& object : canvas().allCanvasObjects()) {
        canvas().unselectAllObjects();
        // One object at a time, so that each gets its own turn with whatever is laid out for a
        // selected object, such as resize knobs.
        canvas().selectObject(object);
        for (const double magnification : { 1.0, 8.0, 64.0, 0.5 }) {
            controller->magnificationManager()->setMagnification(magnification);
            view->layoutNow();
            QCoreApplication::processEvents();
            // grab() paints the whole window into an image, so the painting code runs at each
            // magnification even if the screen would not have been redrawn.
            EXPECT_FALSE(controller->canvasWindow()->grab().isNull()) << magnification;
        }
        // Arrow keys move the selection or its edge, whatever its size.
        key(Qt::Key_Right);
        key(Qt::Key_Down, Qt::ShiftModifier);
        view->layoutNow();
        EXPECT_FALSE(controller->canvasWindow()->grab().isNull());
    }
    controller->hide();
    EXPECT_TRUE(waitUntilHidden());
}

TEST_F(CanvasWindowControllerTest, GuidesToggleAndTheMenuSaysWhatItWillDo)
{
    importImage();
    auto guide = Guide::guideWithOffset(20, true);
    canvas().addCanvasObject(guide);
    QAction* item = controller->menu()->actionNamed("toggleGuides");
    ASSERT_TRUE(item);
    // The text is brought up to date by validate(), so it is called again after the toggle before
    // the new text is read.
    controller->menu()->validate();
    EXPECT_EQ(item->text(), QStringLiteral("Hide Guides"));
    EXPECT_TRUE(key(Qt::Key_Semicolon, Qt::ControlModifier));
    EXPECT_TRUE(canvas().isGroupNameHidden(Guide::groupName()));
    // The guide keeps its view object while hidden, but the view is taken off the canvas view. The
    // first pointer here must therefore not be null.
    EXPECT_FALSE(controller->viewForCanvasObject(guide.get())->canvasView());
    controller->menu()->validate();
    EXPECT_EQ(item->text(), QStringLiteral("Show Guides"));
    controller->toggleGuides();
    EXPECT_FALSE(canvas().isGroupNameHidden(Guide::groupName()));
}

TEST_F(CanvasWindowControllerTest, TheQuitItemHasCtrlQOnlyInTheTaskBarModesWhenQuitIsAllowed)
{
    QAction* item = controller->menu()->actionNamed("quit");
    ASSERT_TRUE(item);
    // Icon mode 0 has no shortcut even when quitting is allowed. Modes 1 and 2 have it only as
    // long as quitting is allowed, so both settings count.
    const struct {
        qint64 iconMode;
        bool allowsQuit;
        bool hasKey;
    } cases[] = { { 0, true, false }, { 1, true, true }, { 2, true, true }, { 1, false, false }, { 2, false, false } };
    for (const auto& c : cases) {
        controller->preferences()->setIconMode(c.iconMode);
        controller->preferences()->setAllowsQuit(c.allowsQuit);
        // Both settings are in place before the menu is validated, as the shortcut is read after
        // that. No capture is needed, because the menu exists without a canvas.
        controller->menu()->validate();
        EXPECT_EQ(item->shortcut().isEmpty(), !c.hasKey) << c.iconMode << " " << c.allowsQuit;
    }
}

TEST_F(CanvasWindowControllerTest, KnobDragsResizeThePanelAndAreRemembered)
{
    importImage();
    const QRectF start = controller->chrome()->contentView()->frame();
    controller->chrome()->windowResizerKnobWillStartDrag(nullptr);
    // 50 points left and 20 up (y up) shrink it by 100 and 40 about its centre.
    controller->chrome()->windowResizerKnobDidDrag(nullptr, -50, 20);
    // Both sides move in by the same amount: x grows by 50 while the width shrinks by 100, so the
    // centre stays where it was. The same holds for 20 and 40 downwards.
    const QRectF resized(start.x() + 50, start.y() + 20, start.width() - 100, start.height() - 40);
    EXPECT_EQ(controller->chrome()->contentView()->frame(), resized);
    EXPECT_EQ(controller->chrome()->shadowView()->frame(), resized);
    controller->chrome()->windowResizerKnobWillEndDrag(nullptr);
    // Read only after the drag has ended. One entry is expected, holding width and height as text
    // of the form {width, height}.
    const QVariantMap sizes = defaults->dictionaryForKey(QStringLiteral("OverlaySizes"));
    ASSERT_EQ(sizes.size(), 1);
    EXPECT_EQ(sizes.first().toString(), QStringLiteral("{%1, %2}").arg(resized.width()).arg(resized.height()));

    // The next showing uses the remembered size; dragging far is held at the
    // screen less 32 on each side.
    controller->hide();
    EXPECT_TRUE(waitUntilHidden());
    controller->toggleVisibility();
    EXPECT_EQ(controller->chrome()->contentView()->frame().size(), resized.size());
    const QSizeF root = controller->chrome()->rootView()->bounds().size();
    controller->chrome()->windowResizerKnobWillStartDrag(nullptr);
    controller->chrome()->windowResizerKnobDidDrag(nullptr, 5000, -5000);
    // 32 on each side takes 64 off the width and the height. The drag of 5000 right and down asks
    // for far more, so the frame stops at this limit.
    EXPECT_EQ(controller->chrome()->contentView()->frame(), QRectF(32, 32, root.width() - 64, root.height() - 64));
}

TEST_F(CanvasWindowControllerTest, ShowingScalesThePanelInOverAQuarterSecond)
{
    importImage();
    CanvasWindowTransitions* transitions = controller->transitions();
    // Checked before the event loop runs again, so the animation must have been started by the
    // import itself. The real panel stays hidden until it is over.
    EXPECT_TRUE(transitions->isAnimating());
    EXPECT_TRUE(transitions->isScalingIn());
    EXPECT_FALSE(controller->chrome()->contentView()->isVisible());
    // The limit is far longer than the animation, so a slow machine does not fail the test.
    EXPECT_TRUE(processEventsUntil([&] { return !transitions->isAnimating(); }, 5000));
    EXPECT_TRUE(controller->chrome()->contentView()->isVisible());
    EXPECT_TRUE(controller->chrome()->canvasScrollView()->isVisible());
}

TEST_F(CanvasWindowControllerTest, PresentingACaptureFliesItFromWhereItWas)
{
    const QString path = writeImageFile(QStringLiteral("capture.png"));
    // Puts the file into the library without showing it, so the window is still closed when the
    // item is presented with a place to fly from.
    const auto item = library->importedItemAtPath(path);
    ASSERT_TRUE(item);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRectF globalRect(100, 80, 400, 300);
    controller->presentLibraryItem(item, globalRect);
    CanvasWindowTransitions* transitions = controller->transitions();
    EXPECT_TRUE(transitions->hasZoomImage());
    EXPECT_FALSE(transitions->isScalingIn());
    // The canvas stays hidden while the flying image is on its way, or the capture would be seen
    // twice.
    EXPECT_FALSE(controller->chrome()->canvasScrollView()->isVisible());
    EXPECT_TRUE(processEventsUntil([&] { return !transitions->isAnimating(); }, 5000));
    // The image is let go once it has landed; from then on the canvas view shows the capture.
    EXPECT_TRUE(transitions->capturedImage().isNull());
    EXPECT_TRUE(controller->chrome()->canvasScrollView()->isVisible());
    EXPECT_EQ(controller->currentLibraryItem(), item);
    EXPECT_EQ(controller->canvasWindow()->geometry(), screen->geometry());

    // A capture from outside every screen scales the panel in instead.
    controller->hide();
    EXPECT_TRUE(waitUntilHidden());
    // This rectangle touches no screen, so there is no visible place to start from.
    controller->presentLibraryItem(item, QRectF(-5000, -5000, 10, 10));
    EXPECT_FALSE(transitions->hasZoomImage());
    EXPECT_TRUE(transitions->isScalingIn());
}

TEST_F(CanvasWindowControllerTest, UndoAndRedoActOnTheCanvas)
{
    importImage();
    const auto rectangle = addSelectedRectangle(QRectF(10, 20, 100, 50));
    controller->closeUndoEventGroup();
    key(Qt::Key_Down, Qt::ShiftModifier);
    controller->closeUndoEventGroup();
    // Shift+Down moves by 10, from y 20 to 30. As the adding was closed off in its own undo group,
    // one undo takes back just this move and leaves the rectangle on the canvas.
    EXPECT_EQ(rectangle->rect(), QRectF(10, 30, 100, 50));
    controller->undo();
    EXPECT_EQ(rectangle->rect(), QRectF(10, 20, 100, 50));
    controller->redo();
    EXPECT_EQ(rectangle->rect(), QRectF(10, 30, 100, 50));
}

// Repeats none of the tests above: googletest runs only those named with this fixture. It shares
// the helpers and differs in one stored setting.
class WindowedCanvasWindowControllerTest : public CanvasWindowControllerTest {
protected:
    // 0 turns the overlay off in the stored settings, so the window is an ordinary one from the
    // start and no test has to switch it first.
    void configureDefaults(UserDefaults& store) override { store.setInteger(QStringLiteral("usesOverlayWindow"), 0); }
};

TEST_F(WindowedCanvasWindowControllerTest, AnOrdinaryWindowWithMenusAndTheTopBarAsToolbar)
{
    importImage();
    CanvasWindow* window = controller->canvasWindow();
    EXPECT_FALSE(controller->windowIsOverlay());
    EXPECT_EQ(window->style(), CanvasWindow::Style::Titled);
    // The panel and the shroud belong to the overlay alone and are null here, so code that serves
    // both modes has to check them before use.
    EXPECT_FALSE(controller->chrome()->contentView());
    EXPECT_FALSE(controller->chrome()->shroudView());
    ASSERT_TRUE(window->toolbar());
    EXPECT_TRUE(window->toolbar()->isAncestorOf(controller->chrome()->topView()));
    EXPECT_EQ(window->menuBar()->actions().size(), controller->menu()->menus().size());
    EXPECT_TRUE(controller->isWindowVisible());
    EXPECT_FALSE(controller->transitions()->isAnimating());
    // Showing and hiding take effect at once.
    controller->hide();
    // Not waited for, unlike in the overlay, since there is no animation to finish.
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowedCanvasWindowControllerTest, ChangingTheModeRebuildsTheWindow)
{
    importImage();
    const auto rectangle = addSelectedRectangle(QRectF(10, 20, 100, 50));
    preferences->setUsesOverlayWindow(true);
    EXPECT_TRUE(controller->windowIsOverlay());
    // The new window does not open by itself, even though the old one was visible; it has to be
    // shown by the toggle below.
    EXPECT_FALSE(controller->isWindowVisible());
    controller->toggleVisibility();
    EXPECT_TRUE(controller->isWindowVisible());
    // The canvas view now sits inside the overlay's panel. The selection is still there, so
    // changing the window did not cost the canvas its state.
    EXPECT_TRUE(controller->chrome()->contentView()->isAncestorOf(controller->canvasView()));
    EXPECT_EQ(controller->selectedObject(), rectangle);
}

} // namespace
} // namespace tarvel
