/*
 * Checks the canvas as the keeper of its objects: setup from a screenshot and stored dictionaries,
 * adding and removing with undo, hidden groups, selection, storing, and links to a delegate or
 * canvas that has gone. Tests on the fixture start with an empty 200 by 100 canvas and compare
 * exact lists of delegate calls, which fixes both what is told and in what order. Undo steps are
 * cut by hand: endEvent closes what one input event did, and a test calls it before undoing. Setup
 * and lifetime tests build their own canvases because their starting state is the point.
 */
#include "ModelTestSupport.h"
#include "RecordingCanvasDelegate.h"

#include "TestSupport.h"
#include "analysis/Screenshot.h"
#include "model/Canvas.h"
#include "model/Guide.h"
#include "model/Line.h"
#include "model/Marquee.h"
#include "model/Rectangle.h"
#include "platform/UndoManager.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

namespace tarvel {
namespace {

using test::DelegateCall;
using Calls = std::vector<DelegateCall>;

// Exact comparison, so a number that came back slightly altered from storage would be noticed;
// QRectF's own operator allows tiny differences.
bool sameRect(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// The rectangle is set before the object is on a canvas, so this leaves no undo step and no
// delegate call behind.
std::shared_ptr<Rectangle> rectangleAt(const QRectF& rect)
{
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(rect);
    return rectangle;
}

// Keeps the order of the list. Objects restored into a second canvas are different instances, so
// identity and order are compared through their GUIDs.
QStringList guidsOf(const Canvas::ObjectList& objects)
{
    QStringList guids;
    for (const auto& object : objects)
        guids.append(object->GUID());
    return guids;
}

// A new fixture is made for each test, so undo steps, selection and recorded calls do not carry
// over.
class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override { canvas = test::makeSetUpCanvas(&delegate, 200, 100); }

    // What one input event did becomes one undo step.
    void endEvent() { canvas->undoManager()->closeEventGroup(); }

    // Declared before the canvas, so it is built first and destroyed last; the canvas is given its
    // address in SetUp.
    test::RecordingCanvasDelegate delegate;
    std::shared_ptr<Canvas> canvas;
};

// Each getter must have an answer before setup: null pointers for the planes and the screenshot,
// zero for the sizes, empty lists.
TEST(CanvasSetup, BeforeSetupTheCanvasIsEmpty)
{
    auto canvas = Canvas::create();
    EXPECT_EQ(canvas->delegate(), nullptr);
    EXPECT_EQ(canvas->size(), QSizeF(0, 0));
    EXPECT_EQ(canvas->distancePlaneWidth(), 0u);
    EXPECT_EQ(canvas->distancePlaneHeight(), 0u);
    EXPECT_EQ(canvas->horizontalDistancePlane(), nullptr);
    EXPECT_EQ(canvas->verticalDistancePlane(), nullptr);
    EXPECT_FALSE(canvas->screenshot());
    EXPECT_TRUE(canvas->allCanvasObjects().empty());
    EXPECT_TRUE(canvas->dictionaryRepresentation().isEmpty());
    // Has no expectation of its own; the call just has to return when there are no planes to dump.
    canvas->dumpDistanceMaps();
}

// Loading goes entry by entry. What cannot be read is dropped and its readable neighbours are
// kept, so one bad entry does not cost the user the rest.
TEST(CanvasSetup, ReadsWhatItCanAndSkipsTheRest)
{
    auto guide = Guide::guideWithOffset(10, true);
    auto line = Line::lineVertical(false);
    line->setRect(QRectF(1, 2, 30, 1));
    // Correct except for the orientation as text, which a guide refuses.
    QVariantMap unreadableGuide = Guide::guideWithOffset(3, false)->dictionaryRepresentation();
    unreadableGuide.insert("vertical", "yes");
    // Covers four kinds of trouble: a guide that refuses its dictionary, a number where a
    // dictionary belongs, an unknown group, and a number where a list belongs.
    const QVariantMap stored {
        { "guides", QVariantList { guide->dictionaryRepresentation(), unreadableGuide, 5.0 } },
        { "circles", QVariantList { rectangleAt(QRectF(0, 0, 1, 1))->dictionaryRepresentation() } },
        { "rectangles", 7.0 },
        { "lines", QVariantList { line->dictionaryRepresentation() } },
    };

    test::RecordingCanvasDelegate delegate;
    auto canvas = Canvas::create(&delegate);
    // Hidden before setup, so the setting has to outlast the loading and apply to the objects it
    // brings in.
    canvas->setGroupNameHidden("lines", true);
    delegate.takeCalls();
    canvas->setupWithScreenshot(test::makeScreenshot(200, 100), stored);

    const auto guides = canvas->canvasObjectsWithGroupName("guides");
    const auto lines = canvas->canvasObjectsWithGroupName("lines");
    EXPECT_EQ(guidsOf(guides), QStringList { guide->GUID() });
    EXPECT_EQ(guidsOf(lines), QStringList { line->GUID() });
    // Nothing readable arrived for these two groups, so no list was made for them.
    EXPECT_FALSE(canvas->hasGroupName("rectangles"));
    EXPECT_FALSE(canvas->hasGroupName("circles"));
    EXPECT_EQ(canvas->size(), QSizeF(200, 100));
    EXPECT_EQ(guides.at(0)->canvas(), canvas);
    // A guide is valid only inside the size of its canvas, so this shows that the loaded guide at
    // 10 is linked to a canvas with its size in place.
    EXPECT_TRUE(guides.at(0)->isValid());
    // The hidden group's object is there but the delegate does not hear of it.
    EXPECT_EQ(delegate.takeCalls(), (Calls { { "add", guides.at(0).get() } }));

    EXPECT_FALSE(canvas->undoManager()->canUndo()) << "loading is not undoable";
    // Closes a group that loading might have left open, so that a recorded step would be there for
    // undo to find.
    canvas->undoManager()->closeEventGroup();
    EXPECT_FALSE(canvas->undoManager()->undo());
    // The unreadable entries must not keep the distance planes from being installed.
    EXPECT_TRUE(test::waitForDistancePlanes(*canvas));
}

// The second call brings a smaller screenshot and the same dictionary. If it were carried out, the
// size would drop to 10 by 10 or the rectangle would appear twice.
TEST(CanvasSetup, SecondSetupChangesNothing)
{
    const QVariantMap stored { { "rectangles", QVariantList { rectangleAt(QRectF(1, 1, 5, 5))->dictionaryRepresentation() } } };
    auto canvas = test::makeSetUpCanvas(nullptr, 40, 30, stored);
    // Kept to compare the pointer itself afterwards, not just the size of the image.
    const auto screenshot = canvas->screenshot();
    const QVariantMap before = canvas->dictionaryRepresentation();

    canvas->setupWithScreenshot(test::makeScreenshot(10, 10), stored);
    EXPECT_EQ(canvas->screenshot(), screenshot);
    EXPECT_EQ(canvas->size(), QSizeF(40, 30));
    EXPECT_EQ(canvas->distancePlaneWidth(), 40u);
    EXPECT_EQ(canvas->dictionaryRepresentation(), before);
    EXPECT_EQ(canvas->allCanvasObjects().size(), 1u);
}

// The dictionary is readable, yet without a screenshot its objects are not loaded either.
TEST(CanvasSetup, NullScreenshotLeavesTheCanvasEmpty)
{
    const QVariantMap stored { { "rectangles", QVariantList { rectangleAt(QRectF(1, 1, 5, 5))->dictionaryRepresentation() } } };
    auto canvas = Canvas::create();
    canvas->setupWithScreenshot(nullptr, stored);
    EXPECT_TRUE(canvas->allCanvasObjects().empty());
    EXPECT_EQ(canvas->size(), QSizeF(0, 0));
    EXPECT_EQ(canvas->distancePlaneWidth(), 0u);
    EXPECT_EQ(canvas->horizontalDistancePlane(), nullptr);
}

TEST(CanvasSetup, DistancePlanesOfAFileAreReachableOnceBuilt)
{
    // A white image: only the bottom row differs vertically (from the zero
    // row below the image) and only the bottom-right pixel horizontally.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    // PNG is lossless, so the pixels that are read back are exactly white.
    const QString path = test::makeTemporaryFolder() + "/white.png";
    ASSERT_TRUE(image.save(path, "PNG"));
    auto screenshot = Screenshot::screenshotWithContentsOfFile(path);
    ASSERT_TRUE(screenshot);

    auto canvas = Canvas::create();
    canvas->setupWithScreenshot(screenshot, {});
    EXPECT_EQ(canvas->distancePlaneWidth(), 3u);
    EXPECT_EQ(canvas->distancePlaneHeight(), 2u);
    EXPECT_EQ(canvas->horizontalDistancePlane(), nullptr) << "the planes are installed in a later event-loop turn";
    ASSERT_TRUE(test::waitForDistancePlanes(*canvas));

    // The plane is a bare pointer without a length. Its size follows from the image, 3 x 2 = 6
    // bytes, stored row by row with no padding.
    const std::vector<quint8> horizontal(canvas->horizontalDistancePlane(), canvas->horizontalDistancePlane() + 6);
    const std::vector<quint8> vertical(canvas->verticalDistancePlane(), canvas->verticalDistancePlane() + 6);
    // Index 5 is row 1, column 2, the bottom-right pixel; indexes 3 to 5 in the vertical plane are
    // the whole bottom row.
    EXPECT_EQ(horizontal, (std::vector<quint8> { 0, 0, 0, 0, 0, 254 }));
    EXPECT_EQ(vertical, (std::vector<quint8> { 0, 0, 0, 254, 254, 254 }));
}

// The same rectangle instance goes out and comes back, so pointers held by the test stay usable
// across undo and redo. The action name moves from the undo side to the redo side with its step.
TEST_F(CanvasTest, AddingAndRemovingAreUndoneAndRedone)
{
    UndoManager& undo = *canvas->undoManager();
    auto rectangle = rectangleAt(QRectF(1, 2, 3, 4));
    canvas->addCanvasObject(rectangle);
    EXPECT_EQ(delegate.takeCalls(), (Calls { { "add", rectangle.get() } }));
    EXPECT_EQ(rectangle->canvas(), canvas);
    EXPECT_EQ(undo.undoActionName(), "Add Object");
    // Ends the step here, so that the removal further down becomes a step of its own.
    endEvent();

    // Undoing an addition takes the normal path of a removal: the delegate is told and the object
    // loses its canvas.
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(delegate.takeCalls(), (Calls { { "remove", rectangle.get() } }));
    EXPECT_FALSE(rectangle->canvas());
    EXPECT_TRUE(canvas->canvasObjectsWithGroupName("rectangles").empty());
    EXPECT_TRUE(canvas->hasGroupName("rectangles")) << "a group's list stays once made";
    EXPECT_EQ(undo.redoActionName(), "Add Object");

    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(delegate.takeCalls(), (Calls { { "add", rectangle.get() } }));
    EXPECT_EQ(rectangle->canvas(), canvas);

    canvas->removeCanvasObject(rectangle);
    EXPECT_EQ(undo.undoActionName(), "Remove Object");
    endEvent();
    ASSERT_TRUE(undo.undo());
    // The calls were not taken after the removal, so the list holds both the removal and the
    // addition made by undoing it.
    EXPECT_EQ(delegate.takeCalls(), (Calls { { "remove", rectangle.get() }, { "add", rectangle.get() } }));
    EXPECT_EQ(canvas->canvasObjectsWithGroupName("rectangles"), (Canvas::ObjectList { rectangle }));
}

// Staying out of undo does not mean staying quiet: the delegate still hears each addition, update
// and removal in order. The marquee is outside undo by its kind, the line by its flag.
TEST_F(CanvasTest, ObjectsOutsideUndoRecordNothing)
{
    auto marquee = std::make_shared<Marquee>();
    auto preview = Line::lineVertical(true);
    // Has to be set before the line is added, since the addition would otherwise be recorded.
    preview->setParticipatesInUndo(false);
    preview->setPersistent(false);
    preview->setPreview(true);
    canvas->addCanvasObject(marquee);
    canvas->addCanvasObject(preview);
    marquee->setRect(QRectF(1, 1, 10, 10));
    preview->setRect(QRectF(1, 1, 1, 10));
    canvas->removeCanvasObject(preview);
    endEvent();
    EXPECT_FALSE(canvas->undoManager()->canUndo());
    EXPECT_EQ(delegate.takeCalls(),
        (Calls { { "add", marquee.get() }, { "add", preview.get() }, { "update", marquee.get() }, { "update", preview.get() },
            { "remove", preview.get() } }));
}

TEST_F(CanvasTest, ChangesInNestedBracketsAreOneUndoStep)
{
    auto rectangle = rectangleAt(QRectF(1, 2, 3, 4));
    canvas->addCanvasObject(rectangle);
    // Closes the addition as a step of its own, so the first undo below reverts only the changes.
    endEvent();
    const QVariantMap before = rectangle->dictionaryRepresentation();

    rectangle->beginChanges();
    rectangle->setOriginX(50);
    rectangle->beginChanges();
    rectangle->setSizeHeight(70);
    rectangle->endChanges();
    rectangle->endChanges();
    endEvent();
    const QVariantMap after = rectangle->dictionaryRepresentation();
    delegate.takeCalls();

    ASSERT_TRUE(canvas->undoManager()->undo());
    EXPECT_EQ(rectangle->dictionaryRepresentation(), before);
    // Both the new x and the new height go back with a single update, because the step holds the
    // state of the whole object before the outer bracket.
    EXPECT_EQ(delegate.takeCalls(), (Calls { { "update", rectangle.get() } }));
    EXPECT_EQ(canvas->undoManager()->undoActionName(), "Add Object") << "changes set no action name of their own";

    ASSERT_TRUE(canvas->undoManager()->redo());
    EXPECT_EQ(rectangle->dictionaryRepresentation(), after);
    EXPECT_EQ(delegate.takeCalls(), (Calls { { "update", rectangle.get() } }));

    // Undo back past the addition, then redo everything.
    canvas->undoManager()->undo();
    // The first undo reverts the changes, this one the addition.
    canvas->undoManager()->undo();
    EXPECT_TRUE(canvas->allCanvasObjects().empty());
    // Redo works the other way round: first the object returns, then its changes, leaving it at x
    // 50 with height 70. Applied in the wrong order, the changes would have no object on the
    // canvas.
    canvas->undoManager()->redo();
    canvas->undoManager()->redo();
    EXPECT_EQ(canvas->allCanvasObjects(), (Canvas::ObjectList { rectangle }));
    EXPECT_EQ(rectangle->dictionaryRepresentation(), after);
}

// A bracket opens an undo group when it begins, and that group has to be closed again even if the
// object stops taking part in undo or leaves the canvas in between. A group left open would
// swallow the steps that follow.
TEST_F(CanvasTest, UndoGroupsStayBalancedWhateverHappensInsideABracket)
{
    UndoManager& undo = *canvas->undoManager();
    auto rectangle = rectangleAt(QRectF(1, 2, 3, 4));
    canvas->addCanvasObject(rectangle);
    endEvent();

    rectangle->beginChanges();
    rectangle->setOriginX(9);
    // Switched off in mid-bracket: a close that asked this flag only at the end would leave the
    // group open.
    rectangle->setParticipatesInUndo(false);
    rectangle->endChanges();
    // Level 1 is the group of the current event, which endEvent closes. Level 2 would mean that
    // the bracket's own group is still open.
    EXPECT_EQ(undo.groupingLevel(), 1);
    // Switched back on so that the next bracket is recorded again.
    rectangle->setParticipatesInUndo(true);
    endEvent();

    // Removed while its bracket is open (say, during a drag): the canvas
    // that opened the group still hears the close.
    rectangle->beginChanges();
    rectangle->setOriginX(20);
    canvas->removeCanvasObject(rectangle);
    rectangle->endChanges();
    EXPECT_EQ(undo.groupingLevel(), 1);
    endEvent();
    delegate.takeCalls();
    // The move to 20 and the removal belong to one step, so a single undo brings the object back
    // at x 9, where the first bracket had left it.
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(rectangle->canvas(), canvas);
    EXPECT_EQ(rectangle->originX(), 9);
}

// Hiding changes what the delegate is told and not what the canvas holds. The delegate hears
// removals when a group is hidden and additions when it is shown, each followed by one call for
// the change itself.
TEST_F(CanvasTest, HiddenGroupsTellRemovalsAndAdditionsInGroupOrder)
{
    auto first = Guide::guideWithOffset(1, true);
    auto second = Guide::guideWithOffset(2, false);
    canvas->addCanvasObject(first);
    delegate.takeCalls();

    canvas->setGroupNameHidden("guides", true);
    EXPECT_TRUE(canvas->isGroupNameHidden("guides"));
    EXPECT_EQ(delegate.takeCalls(), (Calls { { "remove", first.get() }, { "hidden", nullptr } }));
    canvas->setGroupNameHidden("guides", true);
    EXPECT_TRUE(delegate.takeCalls().empty()) << "hiding a hidden group sends nothing";

    // Sends no add call, since the group is hidden; the update after it is the first thing the
    // delegate hears of this guide.
    canvas->addCanvasObject(second);
    second->setOffset(3);
    EXPECT_EQ(delegate.takeCalls(), (Calls { { "update", second.get() } })) << "updates reach the delegate while hidden";
    canvas->removeCanvasObject(first);
    EXPECT_TRUE(delegate.takeCalls().empty());
    // Goes to the end of the list, so the group order is now second, first. The additions told
    // when the group is shown follow that order.
    canvas->addCanvasObject(first);
    EXPECT_EQ(canvas->dictionaryRepresentation().value("guides").toList().size(), 2) << "hidden objects are still stored";

    canvas->setGroupNameHidden("guides", false);
    EXPECT_FALSE(canvas->isGroupNameHidden("guides"));
    EXPECT_EQ(delegate.takeCalls(), (Calls { { "add", second.get() }, { "add", first.get() }, { "hidden", nullptr } }));

    canvas->setGroupNameHidden("marquee", true);
    EXPECT_EQ(delegate.takeCalls(), (Calls { { "hidden", nullptr } })) << "a group without objects can be hidden";
    EXPECT_EQ(canvas->hiddenGroupNames(), QStringList { "marquee" });
    // A null name is ignored altogether: no group becomes hidden and no call is made.
    canvas->setGroupNameHidden(QString(), true);
    EXPECT_TRUE(delegate.takeCalls().empty());
}

// Objects are kept in the order in which they were selected, and a call is made only when the
// selection really changes.
TEST_F(CanvasTest, SelectionKeepsItsOrderAndTellsEveryChange)
{
    auto a = rectangleAt(QRectF(0, 0, 1, 1));
    auto b = rectangleAt(QRectF(0, 0, 2, 2));
    auto c = Line::lineVertical(true);
    for (const auto& object : Canvas::ObjectList { a, b, c })
        canvas->addCanvasObject(object);
    delegate.takeCalls();

    canvas->selectObject(b);
    canvas->selectObject(a);
    // Already selected, so nothing is told and b keeps its place in front of a.
    canvas->selectObject(b);
    canvas->selectObject(c);
    canvas->unselectObject(a);
    // Unselecting an object that is not selected, like selecting null, changes nothing and tells
    // nobody.
    canvas->unselectObject(a);
    canvas->selectObject(nullptr);
    EXPECT_EQ(canvas->selectedObjects(), (Canvas::ObjectList { b, c }));
    EXPECT_TRUE(canvas->isObjectSelected(c));
    EXPECT_FALSE(canvas->isObjectSelected(a));
    EXPECT_EQ(delegate.takeCalls(),
        (Calls { { "select", b.get() }, { "select", a.get() }, { "select", c.get() }, { "unselect", a.get() } }));

    // Works through the selection in its order, with one call per object.
    canvas->unselectAllObjects();
    EXPECT_EQ(delegate.takeCalls(), (Calls { { "unselect", b.get() }, { "unselect", c.get() } }));
    EXPECT_TRUE(canvas->selectedObjects().empty());

    // A removed object leaves the selection first.
    canvas->selectObject(a);
    delegate.takeCalls();
    // The unselect call must come before the remove call, so the delegate never has a selected
    // object that it has already been told is gone.
    canvas->removeCanvasObject(a);
    EXPECT_EQ(delegate.takeCalls(), (Calls { { "unselect", a.get() }, { "remove", a.get() } }));
    EXPECT_FALSE(canvas->undoManager()->isUndoing());
}

// An undo step for a removal that removed nothing would later add an object that was never there,
// or add one twice.
TEST_F(CanvasTest, RemovingWhatIsNotThereRecordsNothing)
{
    auto rectangle = rectangleAt(QRectF(0, 0, 5, 5));
    canvas->removeCanvasObject(rectangle);
    canvas->removeCanvasObject(nullptr);
    canvas->addCanvasObject(nullptr);
    // Closes the event first, so that a step recorded by mistake would show in canUndo.
    endEvent();
    EXPECT_TRUE(delegate.takeCalls().empty());
    EXPECT_FALSE(canvas->undoManager()->canUndo());

    // Removed twice: the second removal is no step, so one undo brings the
    // object back once and the next undoes its addition.
    canvas->addCanvasObject(rectangle);
    endEvent();
    canvas->removeCanvasObject(rectangle);
    endEvent();
    canvas->removeCanvasObject(rectangle);
    endEvent();
    ASSERT_TRUE(canvas->undoManager()->undo());
    EXPECT_EQ(canvas->canvasObjectsWithGroupName("rectangles"), (Canvas::ObjectList { rectangle }));
    ASSERT_TRUE(canvas->undoManager()->undo());
    EXPECT_TRUE(canvas->canvasObjectsWithGroupName("rectangles").empty());
    EXPECT_FALSE(canvas->undoManager()->canUndo());
}

// The canvas does not refuse a second addition of the same object. Its group then lists it twice,
// while the list of all objects shows it once.
TEST_F(CanvasTest, ObjectAddedTwiceAppearsTwiceAndGoesAtOnce)
{
    auto rectangle = rectangleAt(QRectF(0, 0, 5, 5));
    auto guide = Guide::guideWithOffset(4, true);
    canvas->addCanvasObject(rectangle);
    canvas->addCanvasObject(guide);
    canvas->addCanvasObject(rectangle);
    EXPECT_EQ(canvas->canvasObjectsWithGroupName("rectangles").size(), 2u);
    EXPECT_EQ(canvas->allCanvasObjects(), (Canvas::ObjectList { rectangle, guide }));
    EXPECT_EQ(canvas->canvasObjectWithGUID(guide->GUID()), guide);
    // An unknown GUID gives a null pointer.
    EXPECT_FALSE(canvas->canvasObjectWithGUID("Guide-none"));

    // One removal takes out both entries and leaves other groups alone.
    canvas->removeCanvasObject(rectangle);
    EXPECT_TRUE(canvas->canvasObjectsWithGroupName("rectangles").empty());
    EXPECT_EQ(canvas->canvasObjectsWithGroupName("guides"), (Canvas::ObjectList { guide }));
}

TEST_F(CanvasTest, StoresOnlyPersistentObjects)
{
    auto marquee = std::make_shared<Marquee>();
    marquee->setRect(QRectF(1, 1, 5, 5));
    auto preview = Line::lineVertical(true);
    // The preview flag is enough to keep the line out of storage; its persistence is not set here.
    preview->setPreview(true);
    canvas->addCanvasObject(marquee);
    canvas->addCanvasObject(preview);
    // A group with nothing to store is left out completely rather than written as an empty list.
    EXPECT_TRUE(canvas->dictionaryRepresentation().isEmpty());

    auto kept = rectangleAt(QRectF(1, 1, 2, 2));
    auto dropped = rectangleAt(QRectF(2, 2, 2, 2));
    dropped->setPersistent(false);
    canvas->addCanvasObject(dropped);
    canvas->addCanvasObject(kept);
    const QVariantMap stored = canvas->dictionaryRepresentation();
    EXPECT_EQ(stored.keys(), QStringList { "rectangles" });
    // The dropped rectangle was added first, so this also shows that a skipped object leaves no
    // gap in the stored list.
    EXPECT_EQ(stored.value("rectangles").toList(), QVariantList { kept->dictionaryRepresentation() });
}

// What is stored must rebuild the same canvas: same GUIDs, timestamps, geometry and order within
// each group.
TEST_F(CanvasTest, DictionaryRoundTripGivesTheSameObjects)
{
    auto vertical = Guide::guideWithOffset(12.5, true);
    auto horizontal = Guide::guideWithOffset(40, false);
    auto rectangle = rectangleAt(QRectF(10, 20, 120, 45));
    auto grapple = Line::lineVertical(true);
    grapple->setRect(QRectF(30, 5, 1, 80));
    auto line = Line::lineVertical(false);
    line->setRect(QRectF(3, 3, 17.25, 1));
    // The kinds are mixed on purpose. Objects are stored per group, so the order across groups is
    // not kept in the dictionary, but guides must stay in order among guides and lines among
    // lines.
    for (const std::shared_ptr<CanvasObject>& object : Canvas::ObjectList { vertical, rectangle, grapple, horizontal, line })
        canvas->addCanvasObject(object);
    canvas->addCanvasObject(std::make_shared<Marquee>());

    const QVariantMap stored = canvas->dictionaryRepresentation();
    // The marquee was added as well, but it is not persistent, so its group is missing here.
    EXPECT_EQ(stored.keys(), (QStringList { "guides", "lines", "rectangles" }));

    test::RecordingCanvasDelegate otherDelegate;
    auto restored = test::makeSetUpCanvas(&otherDelegate, 200, 100, stored);
    EXPECT_EQ(restored->dictionaryRepresentation(), stored);
    for (const auto& name : { "guides", "rectangles", "lines" }) {
        EXPECT_EQ(guidsOf(restored->canvasObjectsWithGroupName(name)), guidsOf(canvas->canvasObjectsWithGroupName(name)))
            << name;
    }
    auto restoredGrapple = std::dynamic_pointer_cast<Line>(restored->canvasObjectWithGUID(grapple->GUID()));
    ASSERT_TRUE(restoredGrapple);
    EXPECT_TRUE(restoredGrapple->isVertical());
    EXPECT_TRUE(sameRect(restoredGrapple->rect(), grapple->rect()));
    EXPECT_EQ(restoredGrapple->timestamp(), grapple->timestamp());
    auto restoredGuide = std::dynamic_pointer_cast<Guide>(restored->canvasObjectWithGUID(vertical->GUID()));
    ASSERT_TRUE(restoredGuide);
    EXPECT_EQ(restoredGuide->offset(), 12.5);
    // One add call for each of the five stored objects and no others.
    EXPECT_EQ(otherDelegate.calls.size(), 5u);
}

// The canvas keeps no ownership of its delegate and has to notice by itself when it is destroyed,
// so that it does not call a dead object.
TEST(CanvasDelegateLink, GoneDelegateReadsAsNull)
{
    auto delegate = std::make_unique<test::RecordingCanvasDelegate>();
    auto canvas = test::makeSetUpCanvas(delegate.get(), 10, 10);
    EXPECT_EQ(canvas->delegate(), delegate.get());

    // A copy of a delegate is a delegate of its own.
    auto copy = std::make_unique<test::RecordingCanvasDelegate>(*delegate);
    auto other = Canvas::create(copy.get());
    // Only the canvas that was given the copy loses its delegate. Were the link shared between a
    // delegate and its copy, one of the two checks below would fail.
    copy.reset();
    EXPECT_EQ(other->delegate(), nullptr);
    EXPECT_EQ(canvas->delegate(), delegate.get());

    // From here on the canvas has nobody to tell. Adding, selecting and removing must still do
    // their work.
    delegate.reset();
    EXPECT_EQ(canvas->delegate(), nullptr);
    auto rectangle = rectangleAt(QRectF(0, 0, 1, 1));
    canvas->addCanvasObject(rectangle);
    canvas->selectObject(rectangle);
    canvas->removeCanvasObject(rectangle);
    EXPECT_TRUE(canvas->allCanvasObjects().empty());
}

// An object does not keep its canvas alive, and the canvas does not take the object with it: the
// test's own pointer is enough to keep the rectangle.
TEST(CanvasLifetime, ObjectsOutliveTheirCanvasWithoutALink)
{
    auto rectangle = rectangleAt(QRectF(0, 0, 1, 1));
    {
        auto canvas = test::makeSetUpCanvas(nullptr, 10, 10);
        canvas->addCanvasObject(rectangle);
        // A change while on the canvas, so the rectangle has already opened and closed a bracket
        // there before the canvas goes at the end of the block.
        rectangle->setOriginX(3);
    }
    // The link reads as null instead of pointing at a canvas that is gone.
    EXPECT_FALSE(rectangle->canvas());
    // The setter brackets its change, and with no canvas to tell it must still store the value.
    rectangle->setOriginX(4);
    EXPECT_EQ(rectangle->originX(), 4);
}

} // namespace
} // namespace tarvel
