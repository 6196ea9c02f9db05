/*
 * Checks the objects that lie on a canvas: their fixed traits, validity, geometry, change notices,
 * stored form, copies and rectangle observers. Objects are made through their own factories, or
 * from a group name and a dictionary, which is how stored objects come back. Where notices matter,
 * the object is added to a canvas with a recording delegate, and the calls made by the adding are
 * taken out before the changes under test. Many tests are tables of rows, and in some of them a
 * row starts from the state the row before it left.
 */
#include "ModelTestSupport.h"
#include "RecordingCanvasDelegate.h"

#include "model/Canvas.h"
#include "model/CanvasObject.h"
#include "model/CanvasObjectRegistry.h"
#include "model/Guide.h"
#include "model/Line.h"
#include "model/Marquee.h"
#include "model/Rectangle.h"
#include "platform/UndoManager.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <limits>

namespace tarvel {
namespace {

using test::DelegateCall;

// Holds all that a rectangle, a marquee or a base object needs to be read. A line also needs
// "vertical", and a guide both "vertical" and "offset", so tests add those with the helper below.
QVariantMap baseDictionary()
{
    return {
        { "GUID", "Rectangle-6B29FC40-CA47-1067-B31D-00DD010662DA" },
        { "t", 700000000.5 },
        { "x", 10.0 },
        { "y", 20.0 },
        { "width", 30.0 },
        { "height", 40.0 },
    };
}

// The map is taken by value, so the caller's dictionary stays as it was. An invalid QVariant,
// written {} in the tables, removes the key; this is how the rows for missing fields are made.
QVariantMap with(QVariantMap dictionary, const QString& key, const QVariant& value)
{
    if (value.isValid())
        dictionary.insert(key, value);
    else
        dictionary.remove(key);
    return dictionary;
}

// Compares the components exactly, because the == of QRectF is approximate and could let a tiny
// difference through.
bool sameRect(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

TEST(CanvasObjectKinds, AnswerTheirFixedValues)
{
    struct Row {
        const char* kind;
        // The makers return pointers to different kinds; std::function turns each of them into a
        // pointer to the base class, so one loop can serve them all.
        std::function<std::shared_ptr<CanvasObject>()> make;
        QString groupName;
        // The name is asked for twice, from the class without an object and from the object
        // through its base pointer. Both must agree, as objects are stored under one and looked up
        // by the other.
        QString staticGroupName;
        bool selectable;
        bool undoableByDefault;
        bool persistentByDefault;
        bool duplicates;
    };
    const Row rows[] = {
        { "CanvasObject", [] { return std::make_shared<CanvasObject>(); }, "objects", CanvasObject::groupName(), false, true, true, false },
        { "Guide", [] { return Guide::guideVertical(true); }, "guides", Guide::groupName(), false, true, true, false },
        { "Rectangle", [] { return Rectangle::rectangle(); }, "rectangles", Rectangle::groupName(), true, true, true, true },
        { "Line", [] { return Line::lineVertical(false); }, "lines", Line::groupName(), true, true, true, true },
        { "Marquee", [] { return std::make_shared<Marquee>(); }, "marquee", Marquee::groupName(), false, false, false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        auto object = row.make();
        EXPECT_EQ(object->kindGroupName(), row.groupName);
        EXPECT_EQ(row.staticGroupName, row.groupName);
        EXPECT_EQ(object->isSelectable(), row.selectable);
        EXPECT_EQ(object->participatesInUndo(), row.undoableByDefault);
        EXPECT_EQ(object->isPersistent(), row.persistentByDefault);
        // A kind that cannot be duplicated answers with a null pointer, so callers have to check
        // the result.
        EXPECT_EQ(object->duplicate() != nullptr, row.duplicates);
        // The identifier starts with the class name, not the group name: "Rectangle-", not
        // "rectangles-".
        EXPECT_TRUE(object->GUID().startsWith(QString(row.kind) + "-"));
    }

    // The marquee's answers are fixed whatever its fields say.
    Marquee marquee;
    // Both setters are given true, the opposite of the marquee's answers, so a getter that simply
    // returned the field would fail here.
    marquee.setParticipatesInUndo(true);
    marquee.setPersistent(true);
    EXPECT_FALSE(marquee.participatesInUndo());
    EXPECT_FALSE(marquee.isPersistent());
}

TEST(CanvasObject, IdentityIsClassNameAndUpperCaseUuidAndTimestampIsNow)
{
    const QRegularExpression pattern("^Line-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    auto first = Line::lineVertical(true);
    auto second = Line::lineVertical(true);
    EXPECT_TRUE(pattern.match(first->GUID()).hasMatch()) << first->GUID().toStdString();
    EXPECT_NE(first->GUID(), second->GUID());

    // Timestamps are seconds since the start of 2001 in UTC, not since the Unix epoch of 1970. The
    // difference in milliseconds is divided by 1000.0 to keep the fraction.
    const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    const double now = referenceDate.msecsTo(QDateTime::currentDateTimeUtc()) / 1000.0;
    // Five seconds leave room for a slow run between making the object and reading the clock.
    EXPECT_NEAR(first->timestamp(), now, 5.0);
    // Two objects made in quick succession may get the same time, so equal timestamps are allowed.
    EXPECT_LE(first->timestamp(), second->timestamp());
}

// One side of zero is still valid, so a rectangle can be a bare stretch of width or height; only 0
// by 0 is refused.
TEST(CanvasObjectValidity, RectanglesAndMarqueesNeedAWidthOrAHeight)
{
    const struct {
        QRectF rect;
        bool valid;
    } rows[] = {
        { QRectF(3, 4, 0, 5), true },
        { QRectF(3, 4, 5, 0), true },
        { QRectF(3, 4, 0, 0), false },
        { QRectF(3, 4, 0.5, 0.5), true },
    };
    for (const auto& row : rows) {
        auto rectangle = Rectangle::rectangle();
        Marquee marquee;
        rectangle->setRect(row.rect);
        marquee.setRect(row.rect);
        EXPECT_EQ(rectangle->isValid(), row.valid) << row.rect.width() << " x " << row.rect.height();
        EXPECT_EQ(marquee.isValid(), row.valid) << row.rect.width() << " x " << row.rect.height();
    }
}

TEST(CanvasObjectValidity, GuidesMustLieInsideTheCanvas)
{
    // Width and height differ so that the rows show which one counts: a horizontal guide at 60 is
    // outside the height of 50, though it would fit the width of 100.
    auto canvas = test::makeSetUpCanvas(nullptr, 100, 50);
    const double infinity = std::numeric_limits<double>::infinity();
    // The valid range includes 0 and excludes the size itself: on a width of 100, an offset of
    // 99.5 is valid and 100 is not. NaN is never inside.
    const struct {
        bool vertical;
        double offset;
        bool valid;
    } rows[] = {
        { true, -infinity, false },
        { true, -0.5, false },
        { true, 0, true },
        { true, 99.5, true },
        { true, 100, false },
        { false, 49, true },
        { false, 50, false },
        { false, 60, false },
        { false, std::nan(""), false },
    };
    for (const auto& row : rows) {
        auto guide = Guide::guideWithOffset(row.offset, row.vertical);
        // With a size of zero no offset can be at least 0 and below the size, so even a guide at 0
        // is invalid until it is added.
        EXPECT_FALSE(guide->isValid()) << "on no canvas the size counts as zero";
        // Adding does not ask for validity: a guide outside the canvas is taken too, and its
        // validity is judged afterwards.
        canvas->addCanvasObject(guide);
        EXPECT_EQ(guide->isValid(), row.valid) << (row.vertical ? "vertical " : "horizontal ") << row.offset;
    }

    // A guide made without an offset starts at minus infinity, which keeps it invalid on a canvas
    // of any size until it is placed.
    auto unplaced = Guide::guideVertical(true);
    EXPECT_EQ(unplaced->offset(), -infinity);
    EXPECT_TRUE(unplaced->isVertical());
    canvas->addCanvasObject(unplaced);
    EXPECT_FALSE(unplaced->isValid());
}

TEST(CanvasObjectGeometry, SetRectStoresStandardizedAndBracketsRealChangesOnly)
{
    test::RecordingCanvasDelegate delegate;
    auto canvas = test::makeSetUpCanvas(&delegate, 200, 200);
    // The rows run in order on one rectangle, and the expected updates depend on what the row
    // before stored. The first turns width -4 at x 10 into x 6 with width 4, and height -6 at y 20
    // into y 14 with height 6. The third gives the same raw values again, which come to the stored
    // rectangle and so tell nobody. Reordering the rows would change the counts.
    const struct {
        QRectF given;
        QRectF stored;
        int updates;
    } rows[] = {
        { QRectF(10, 20, -4, -6), QRectF(6, 14, 4, 6), 1 },
        { QRectF(6, 14, 4, 6), QRectF(6, 14, 4, 6), 0 },
        { QRectF(10, 20, -4, -6), QRectF(6, 14, 4, 6), 0 },
        { QRectF(6, 14, 4, 6.000001), QRectF(6, 14, 4, 6.000001), 1 },
        { QRectF(0, 0, 0, 0), QRectF(0, 0, 0, 0), 1 },
    };
    auto rectangle = Rectangle::rectangle();
    canvas->addCanvasObject(rectangle);
    // Adding the rectangle is reported to the delegate as well; that call is dropped so that the
    // first row counts only its own update.
    delegate.takeCalls();
    for (const auto& row : rows) {
        rectangle->setRect(row.given);
        EXPECT_TRUE(sameRect(rectangle->rect(), row.stored));
        EXPECT_EQ(delegate.takeCalls().size(), size_t(row.updates));
    }
    EXPECT_EQ(delegate.lastCanvas, canvas.get());
}

TEST(CanvasObjectGeometry, ComponentSettersReplaceOneComponent)
{
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(1, 2, 3, 4));
    rectangle->setOriginX(10);
    EXPECT_TRUE(sameRect(rectangle->rect(), QRectF(10, 2, 3, 4)));
    rectangle->setOriginY(20);
    EXPECT_TRUE(sameRect(rectangle->rect(), QRectF(10, 20, 3, 4)));
    rectangle->setSizeWidth(30);
    EXPECT_TRUE(sameRect(rectangle->rect(), QRectF(10, 20, 30, 4)));
    // A negative height is standardized as in setRect: from y 20, a height of -40 reaches up to
    // -20, so the origin moves although only the height was set.
    rectangle->setSizeHeight(-40);
    EXPECT_TRUE(sameRect(rectangle->rect(), QRectF(10, -20, 30, 40)));
    EXPECT_EQ(rectangle->originX(), 10);
    EXPECT_EQ(rectangle->originY(), -20);
    EXPECT_EQ(rectangle->sizeWidth(), 30);
    EXPECT_EQ(rectangle->sizeHeight(), 40);
}

TEST(CanvasObjectGeometry, LineLengthFollowsItsOrientation)
{
    auto vertical = Line::lineVertical(true);
    auto horizontal = Line::lineVertical(false);
    vertical->setRect(QRectF(5, 5, 1, 80));
    horizontal->setRect(QRectF(5, 5, 80, 1));
    EXPECT_EQ(vertical->length(), 80);
    EXPECT_EQ(horizontal->length(), 80);
    // The same rectangle has length 80 for a vertical line and 1 for a horizontal one: the length
    // is read along the line's orientation, not along its longer side.
    horizontal->setRect(QRectF(5, 5, 1, 80));
    EXPECT_EQ(horizontal->length(), 1);
}

TEST(CanvasObjectBracketing, NestedBracketsTellTheCanvasOnce)
{
    test::RecordingCanvasDelegate delegate;
    auto canvas = test::makeSetUpCanvas(&delegate, 200, 200);
    auto guide = Guide::guideWithOffset(5, true);
    auto line = Line::lineVertical(true);
    canvas->addCanvasObject(guide);
    canvas->addCanvasObject(line);
    delegate.takeCalls();

    // Two brackets are open from here, and setRect opens its own inside them. The first endChanges
    // therefore still leaves one open, and the delegate hears nothing until the second.
    line->beginChanges();
    line->beginChanges();
    line->setRect(QRectF(1, 1, 1, 30));
    line->setPreview(true);
    line->endChanges();
    EXPECT_TRUE(delegate.calls.empty());
    line->endChanges();
    // A changed rectangle and a changed preview flag come out as a single update of the line.
    EXPECT_EQ(delegate.takeCalls(), (std::vector<DelegateCall> { { "update", line.get() } }));

    // Setters of the kinds bracket themselves, and equal values change nothing.
    guide->setOffset(7);
    // The second setOffset(7) and the repeated setPreview(true) find their values already in
    // place, so only the first setOffset is reported.
    guide->setOffset(7);
    line->setPreview(true);
    EXPECT_EQ(delegate.takeCalls(), (std::vector<DelegateCall> { { "update", guide.get() } }));

    // An extra end is ignored rather than unbalancing the next bracket.
    guide->endChanges();
    guide->setOffset(8);
    EXPECT_EQ(delegate.takeCalls(), (std::vector<DelegateCall> { { "update", guide.get() } }));
}

// The undo and persistence flags do not alter what is drawn or stored in the rectangle, and
// setting them sends the delegate no update.
TEST(CanvasObjectBracketing, FlagSettersAreNotBracketed)
{
    test::RecordingCanvasDelegate delegate;
    auto canvas = test::makeSetUpCanvas(&delegate, 20, 20);
    auto rectangle = Rectangle::rectangle();
    canvas->addCanvasObject(rectangle);
    delegate.takeCalls();
    rectangle->setParticipatesInUndo(false);
    rectangle->setPersistent(false);
    EXPECT_TRUE(delegate.calls.empty());
}

// The identifier must be text, and x, y, width and height must be numbers, or nothing is read. The
// timestamp is the lenient one: missing or given as text it becomes 0, yet NaN still makes the
// object unreadable. "vertical" may be text for a line but not for a guide.
TEST(CanvasObjectDictionary, ReadingIsLenientAboutTypes)
{
    const struct {
        const char* name;
        QString groupName;
        QVariantMap dictionary;
        bool reads;
        // Compared only for rows that read; the 0 in the refused rows is a filler.
        double timestamp;
    } rows[] = {
        { "complete rectangle", "rectangles", baseDictionary(), true, 700000000.5 },
        { "no timestamp", "rectangles", with(baseDictionary(), "t", {}), true, 0 },
        { "timestamp as text", "rectangles", with(baseDictionary(), "t", "12"), true, 0 },
        { "integer numbers", "rectangles", with(baseDictionary(), "x", 3), true, 700000000.5 },
        { "x as text", "rectangles", with(baseDictionary(), "x", "10"), false, 0 },
        { "no height", "rectangles", with(baseDictionary(), "height", {}), false, 0 },
        { "GUID as number", "rectangles", with(baseDictionary(), "GUID", 5.0), false, 0 },
        { "unknown group", "circles", baseDictionary(), false, 0 },
        { "base object", "objects", baseDictionary(), true, 700000000.5 },
        { "marquee", "marquee", baseDictionary(), true, 700000000.5 },
        { "guide", "guides", with(with(baseDictionary(), "vertical", true), "offset", 4.0), true, 700000000.5 },
        { "guide vertical as text", "guides", with(with(baseDictionary(), "vertical", "1"), "offset", 4.0), false, 0 },
        { "guide without offset", "guides", with(baseDictionary(), "vertical", true), false, 0 },
        { "guide offset as text", "guides", with(with(baseDictionary(), "vertical", true), "offset", "4"), false, 0 },
        { "line", "lines", with(baseDictionary(), "vertical", false), true, 700000000.5 },
        { "line vertical as text", "lines", with(baseDictionary(), "vertical", "YES"), true, 700000000.5 },
        { "line without vertical", "lines", baseDictionary(), false, 0 },
        // Numbers that are not finite make the object unreadable.
        { "x NaN", "rectangles", with(baseDictionary(), "x", std::nan("")), false, 0 },
        { "width infinite", "rectangles", with(baseDictionary(), "width", HUGE_VAL), false, 0 },
        { "y minus infinity", "lines", with(with(baseDictionary(), "vertical", false), "y", -HUGE_VAL), false, 0 },
        { "height NaN", "marquee", with(baseDictionary(), "height", std::nan("")), false, 0 },
        { "timestamp NaN", "rectangles", with(baseDictionary(), "t", std::nan("")), false, 0 },
        { "guide offset NaN", "guides", with(with(baseDictionary(), "vertical", true), "offset", std::nan("")), false, 0 },
        { "guide offset infinite", "guides", with(with(baseDictionary(), "vertical", true), "offset", -HUGE_VAL), false, 0 },
        { "huge but finite", "rectangles", with(baseDictionary(), "x", 1e300), true, 700000000.5 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto object = CanvasObject::canvasObjectWithGroupName(row.groupName, row.dictionary);
        // The refusal is a null pointer. Rows that expect it have passed at this point, and the
        // rest of the loop needs an object.
        ASSERT_EQ(object != nullptr, row.reads);
        if (!object)
            continue;
        EXPECT_EQ(object->kindGroupName(), row.groupName);
        EXPECT_EQ(object->GUID(), row.dictionary.value("GUID").toString());
        EXPECT_EQ(object->timestamp(), row.timestamp);
    }
}

// A line takes its orientation from a value of any type listed, while a guide reads only from a
// truth value or a number. The text rows fit one rule: skip leading spaces, a sign and zeros, then
// look at the next character. "  +0012" comes down to 1 and " -00Y" to Y, which are true; "no"
// starts with n and "0" has nothing left, which are false.
TEST(CanvasObjectDictionary, TruthValuesOfStoredOrientation)
{
    const struct {
        QVariant stored;
        bool lineVertical;
        bool guideReads;
    } rows[] = {
        { true, true, true },
        { false, false, true },
        { 1, true, true },
        { 0.0, false, true },
        { 2.5, true, true },
        { "YES", true, false },
        { "true", true, false },
        { "  +0012", true, false },
        { "0t", true, false },
        { " -00Y", true, false },
        { "no", false, false },
        { "0", false, false },
        { "", false, false },
        { QVariantList { 1 }, false, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored.toString().toStdString());
        auto line = CanvasObject::canvasObjectWithGroupName("lines", with(baseDictionary(), "vertical", row.stored));
        ASSERT_TRUE(line);
        // The static cast is sound because the group name "lines" decides which class is made.
        EXPECT_EQ(std::static_pointer_cast<Line>(line)->isVertical(), row.lineVertical);

        auto guide = CanvasObject::canvasObjectWithGroupName("guides", with(with(baseDictionary(), "vertical", row.stored), "offset", 1.0));
        EXPECT_EQ(guide != nullptr, row.guideReads);
        if (guide) {
            // Whenever the guide can be read at all, it must agree with the line about the same
            // stored value.
            EXPECT_EQ(std::static_pointer_cast<Guide>(guide)->isVertical(), row.lineVertical);
        }
    }
}

// The identifier, timestamp and rectangle in this dictionary are all good; only the guide's own
// fields fail. A read that stored the shared fields before checking the rest would be caught here,
// so the values have to be checked first and then stored together.
TEST(CanvasObjectDictionary, FailedReadChangesNothing)
{
    auto guide = Guide::guideWithOffset(3, false);
    guide->setRect(QRectF(1, 1, 1, 1));
    const QString guid = guide->GUID();
    const double timestamp = guide->timestamp();
    EXPECT_FALSE(guide->readFromDictionary(with(baseDictionary(), "vertical", "1")));
    EXPECT_EQ(guide->GUID(), guid);
    EXPECT_EQ(guide->timestamp(), timestamp);
    EXPECT_TRUE(sameRect(guide->rect(), QRectF(1, 1, 1, 1)));
    EXPECT_EQ(guide->offset(), 3);

    auto line = Line::lineVertical(true);
    // Here it is a shared field, the height as text, that stops the read, and the line's own
    // orientation must survive.
    EXPECT_FALSE(line->readFromDictionary(with(baseDictionary(), "height", "40")));
    EXPECT_TRUE(line->isVertical());
}

// Whether or not an object was asked for its identifier before a read, the
// read keeps the stored one (empty and shared ones too), and a failed read
// leaves the object with an identifier of its own.
TEST(CanvasObjectDictionary, IdentifierComesFromTheStoredFormOrIsMadeFresh)
{
    const QRegularExpression fresh("^Rectangle-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    const struct {
        const char* name;
        QVariant stored;
        // Asking first makes sure the object already has an identifier when the read comes.
        // Otherwise the first question comes after the read, so both orders are covered.
        bool askedBefore;
        bool reads;
    } rows[] = {
        { "stored", "Rectangle-6B29FC40-CA47-1067-B31D-00DD010662DA", false, true },
        { "stored, asked before", "Rectangle-6B29FC40-CA47-1067-B31D-00DD010662DA", true, true },
        { "empty", "", false, true },
        { "empty, asked before", "", true, true },
        { "missing", {}, false, false },
        { "missing, asked before", {}, true, false },
        { "number", 7.0, false, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto rectangle = Rectangle::rectangle();
        const QString before = row.askedBefore ? rectangle->GUID() : QString();
        ASSERT_EQ(rectangle->readFromDictionary(with(baseDictionary(), "GUID", row.stored)), row.reads);
        if (row.reads) {
            EXPECT_EQ(rectangle->GUID(), row.stored.toString());
            EXPECT_EQ(rectangle->dictionaryRepresentation().value("GUID"), row.stored);
        } else {
            EXPECT_TRUE(fresh.match(rectangle->GUID()).hasMatch()) << rectangle->GUID().toStdString();
            if (row.askedBefore) {
                // An identifier handed out before the failed read may already be in use as a
                // reference, so it must still be the same one.
                EXPECT_EQ(rectangle->GUID(), before);
            }
        }
        // The identifier, once there, stays.
        EXPECT_EQ(rectangle->GUID(), rectangle->GUID());
    }

    // Two stored objects with one identifier both keep it.
    const auto shared = baseDictionary();
    // The canvas is set up from a map of group names to lists of dictionaries. The second
    // rectangle differs only in x, so the two share identifier and timestamp, and neither may be
    // dropped or given a new name.
    auto canvas = test::makeSetUpCanvas(nullptr, 200, 100, { { "rectangles", QVariantList { shared, with(shared, "x", 50.0) } } });
    const auto rectangles = canvas->canvasObjectsWithGroupName("rectangles");
    ASSERT_EQ(rectangles.size(), 2u);
    EXPECT_EQ(rectangles[0]->GUID(), shared.value("GUID").toString());
    EXPECT_EQ(rectangles[1]->GUID(), shared.value("GUID").toString());
}

TEST(CanvasObjectDictionary, WritesItsFieldsAndReadsThemBack)
{
    auto guide = Guide::guideWithOffset(12.5, true);
    auto line = Line::lineVertical(true);
    line->setRect(QRectF(1.5, 2, 1, 80));
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(-3, 4.25, 120, 45));
    auto base = std::make_shared<CanvasObject>();
    base->setRect(QRectF(1, 2, 3, 4));

    // A QVariantMap keeps its keys sorted and capitals come before small letters, so the expected
    // lists have to be written in that order, with "GUID" first.
    const QStringList baseKeys { "GUID", "height", "t", "width", "x", "y" };
    EXPECT_EQ(rectangle->dictionaryRepresentation().keys(), baseKeys);
    EXPECT_EQ(base->dictionaryRepresentation().keys(), baseKeys);
    EXPECT_EQ(line->dictionaryRepresentation().keys(), (QStringList { "GUID", "height", "t", "vertical", "width", "x", "y" }));
    EXPECT_EQ(guide->dictionaryRepresentation().keys(), (QStringList { "GUID", "height", "offset", "t", "vertical", "width", "x", "y" }));
    const QVariantMap stored = guide->dictionaryRepresentation();
    // The types matter, not only the values: a guide refuses an orientation or offset stored as
    // text, so writing either as text would make it unreadable.
    EXPECT_EQ(stored.value("vertical").typeId(), QMetaType::Bool);
    EXPECT_EQ(stored.value("offset").typeId(), QMetaType::Double);
    EXPECT_EQ(stored.value("t").typeId(), QMetaType::Double);
    EXPECT_EQ(stored.value("x").typeId(), QMetaType::Double);

    // The element type is spelled out because the four pointers are of different classes. Each
    // object goes through its group name and dictionary, the same way back that stored objects
    // take.
    for (const std::shared_ptr<CanvasObject>& original : std::vector<std::shared_ptr<CanvasObject>> { guide, line, rectangle, base }) {
        SCOPED_TRACE(original->GUID().toStdString());
        auto copy = CanvasObject::canvasObjectWithGroupName(original->kindGroupName(), original->dictionaryRepresentation());
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->GUID(), original->GUID());
        EXPECT_EQ(copy->timestamp(), original->timestamp());
        EXPECT_TRUE(sameRect(copy->rect(), original->rect()));
        // Comparing the whole dictionaries also covers the fields that only one kind has, such as
        // the guide's offset.
        EXPECT_EQ(copy->dictionaryRepresentation(), original->dictionaryRepresentation());
    }
    // The template names the class directly instead of going through a group name, and returns a
    // pointer of that class.
    auto guideCopy = CanvasObject::withDictionaryRepresentation<Guide>(guide->dictionaryRepresentation());
    ASSERT_TRUE(guideCopy);
    EXPECT_EQ(guideCopy->offset(), 12.5);
    EXPECT_TRUE(guideCopy->isVertical());
    // A rectangle's dictionary has no "vertical", which a line cannot do without, so the result is
    // null.
    EXPECT_FALSE(CanvasObject::withDictionaryRepresentation<Line>(rectangle->dictionaryRepresentation()));
}

TEST(CanvasObjectDuplicate, CopiesGeometryWithANewIdentity)
{
    auto canvas = test::makeSetUpCanvas(nullptr, 50, 50);
    auto rectangle = Rectangle::rectangle();
    rectangle->setRect(QRectF(1, 2, 3, 4));
    // Both flags are moved away from their defaults so that the checks below can tell a copied
    // flag from a fresh one: the copy has them on again. It also belongs to no canvas, so the
    // caller has to add it.
    rectangle->setParticipatesInUndo(false);
    rectangle->setPersistent(false);
    canvas->addCanvasObject(rectangle);
    auto rectangleCopy = rectangle->duplicate();
    ASSERT_TRUE(std::dynamic_pointer_cast<Rectangle>(rectangleCopy));
    EXPECT_TRUE(sameRect(rectangleCopy->rect(), rectangle->rect()));
    EXPECT_NE(rectangleCopy->GUID(), rectangle->GUID());
    EXPECT_FALSE(rectangleCopy->canvas());
    EXPECT_TRUE(rectangleCopy->participatesInUndo());
    EXPECT_TRUE(rectangleCopy->isPersistent());

    auto line = Line::lineVertical(true);
    line->setRect(QRectF(5, 6, 1, 9));
    auto lineCopy = std::dynamic_pointer_cast<Line>(line->duplicate());
    ASSERT_TRUE(lineCopy);
    EXPECT_TRUE(lineCopy->isVertical());
    EXPECT_FALSE(lineCopy->isPreview());
    EXPECT_TRUE(sameRect(lineCopy->rect(), line->rect()));

    // While a line is a preview it is neither stored nor duplicated, and duplicate answers null.
    line->setPreview(true);
    EXPECT_FALSE(line->isPersistent());
    EXPECT_FALSE(line->duplicate());
}

TEST(CanvasObjectObservers, AreToldWheneverTheRectangleChanges)
{
    auto rectangle = Rectangle::rectangle();
    std::vector<QRectF> seen;
    // The returned number is the only handle for taking the observer away again, and the lambda
    // refers to a local vector, so the observer must not be called after this test ends.
    const quint64 observer = rectangle->addRectObserver([&](CanvasObject& object) { seen.push_back(object.rect()); });

    rectangle->setOriginX(5);
    // Repeating the value changes nothing and is not told, so the three setters make two calls.
    // The width of -2 from x 5 then gives x 3 and width 2.
    rectangle->setOriginX(5);
    rectangle->setSizeWidth(-2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(sameRect(seen[1], QRectF(3, 0, 2, 0)));

    // Reading a dictionary (as undo does) changes the rectangle too.
    ASSERT_TRUE(rectangle->readFromDictionary(baseDictionary()));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(sameRect(seen[2], QRectF(10, 20, 30, 40)));

    rectangle->removeRectObserver(observer);
    rectangle->setOriginY(1);
    EXPECT_EQ(seen.size(), 3u);
}

// The first observer removes the second during the very notice that would have reached both. The
// list may thus shrink while it is being walked, and an observer removed before its turn must not
// be called.
TEST(CanvasObjectObservers, MayRemoveThemselvesWhileBeingTold)
{
    Marquee marquee;
    int first = 0, second = 0;
    // Captured by reference, because the number is known only once the second observer is added,
    // which has to come after the first for this order of calls.
    quint64 secondObserver = 0;
    marquee.addRectObserver([&](CanvasObject& object) {
        ++first;
        object.removeRectObserver(secondObserver);
    });
    secondObserver = marquee.addRectObserver([&](CanvasObject&) { ++second; });
    marquee.setOriginX(1);
    // On this second change the first observer removes a number that is already gone, which must
    // do no harm.
    marquee.setOriginX(2);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
}

TEST(CanvasObjectRegistry, MapsEveryGroupNameToItsKind)
{
    // The order of the names is part of the check, not just which names there are.
    EXPECT_EQ(CanvasObjectRegistry::groupNames(), (QStringList { "objects", "guides", "rectangles", "lines", "marquee" }));
    for (const QString& name : CanvasObjectRegistry::groupNames()) {
        auto object = CanvasObjectRegistry::makeObject(name);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->kindGroupName(), name);
    }
    // Names are matched with their case, and an unknown or null name gives a null pointer rather
    // than a base object.
    EXPECT_FALSE(CanvasObjectRegistry::makeObject("Guides"));
    EXPECT_FALSE(CanvasObjectRegistry::makeObject(QString()));
}

} // namespace
} // namespace tarvel
