/*
 * Exercises the tools directly, without a toolbox: their fixed answers, the canvas objects they
 * accept, the way their settings pass between a QVariantMap and typed accessors, and the effect of
 * the option key. Where a table row gives a tool its own settings, the tool is built inside the
 * loop, so no row inherits state from the one before. Held keys are simulated through a global
 * override that the tools consult when asked for a calculated value or a cursor. That override has
 * to be released before other code reads the modifiers, so its lifetime is tied to a scope.
 */
#include "model/CanvasObject.h"
#include "model/Guide.h"
#include "model/Line.h"
#include "model/Marquee.h"
#include "model/Rectangle.h"
#include "platform/ModifierState.h"
#include "system/Cursors.h"
#include "tools/GrappleTool.h"
#include "tools/HandTool.h"
#include "tools/LineTool.h"
#include "tools/MarqueeTool.h"
#include "tools/MoveTool.h"
#include "tools/RectangleTool.h"
#include "tools/ZoomTool.h"

#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace tarvel {
namespace {

// Holds the option and other keys for one test and lets go afterwards.
class HeldModifiers final {
public:
    explicit HeldModifiers(Qt::KeyboardModifiers modifiers) { setModifiersOverrideForTesting(modifiers); }
    // Passing std::nullopt takes the override away. Qt::NoModifier would instead leave an override
    // in place that reports no keys held.
    ~HeldModifiers() { setModifiersOverrideForTesting(std::nullopt); }
    // A copy would clear the override in its own destructor while the original was still in scope,
    // so copying is ruled out.
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;
};

// The event is built directly in the caller's variable, with no copy or move. Callers keep it in a
// named local because mouseDownWithEvent() takes a pointer. The left button appears twice because
// Qt passes both the button that caused the event and the buttons down after it.
QMouseEvent makePress()
{
    return QMouseEvent(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
}

TEST(Tool, BaseAnswersAreTheDocumentedDefaults)
{
    // The base class is given a setting that a grapple tool would read, to show that it keeps none
    // of it: dictionaryRepresentation() must still be empty below.
    Tool tool(QVariantMap { { "vertical", false } });
    auto press = makePress();
    auto rectangle = Rectangle::rectangle();

    // isNull() is stricter than isEmpty(): a name of "" would fail here.
    EXPECT_TRUE(tool.name().isNull());
    EXPECT_EQ(tool.shortcutKey(), 0);
    EXPECT_FALSE(tool.cursor().has_value());
    EXPECT_FALSE(tool.canSelectCanvasObject(rectangle.get()));
    EXPECT_TRUE(tool.mouseDownWithEvent(&press));
    EXPECT_TRUE(tool.dictionaryRepresentation().isEmpty());
    EXPECT_EQ(tool.owner(), nullptr);
}

TEST(Tool, SevenToolsHaveTheirFixedAnswers)
{
    const struct {
        // Each lambda has its own type and returns a pointer to a different class; std::function
        // brings them to one type that fits in the table.
        std::function<std::unique_ptr<Tool>()> make;
        const char* name;
        char16_t shortcutKey;
        Qt::CursorShape cursorShape; // Qt::BitmapCursor for the system's own artwork
        bool tracksMouseDown;
    } cases[] = {
        { [] { return std::make_unique<MoveTool>(); }, "move", u'v', Qt::ArrowCursor, false },
        { [] { return std::make_unique<HandTool>(); }, "hand", u'h', Qt::OpenHandCursor, true },
        { [] { return std::make_unique<MarqueeTool>(); }, "marquee", u'm', Qt::CrossCursor, false },
        { [] { return std::make_unique<RectangleTool>(); }, "rectangle", u'r', Qt::CrossCursor, false },
        { [] { return std::make_unique<LineTool>(); }, "line", u'l', Qt::CrossCursor, true },
        { [] { return std::make_unique<GrappleTool>(); }, "grapple", u'g', Qt::BitmapCursor, true },
        { [] { return std::make_unique<ZoomTool>(); }, "zoom", u'z', Qt::BitmapCursor, true },
    };
    for (const auto& entry : cases) {
        auto tool = entry.make();
        auto press = makePress();
        EXPECT_EQ(tool->name(), entry.name);
        EXPECT_EQ(tool->shortcutKey(), entry.shortcutKey) << entry.name;
        // This must stop the test on failure, because the next check dereferences the optional.
        ASSERT_TRUE(tool->cursor().has_value()) << entry.name;
        // For grapple and zoom the shape shows only that the cursor is a bitmap. Which bitmap it
        // is gets checked in the option key test.
        EXPECT_EQ(tool->cursor()->shape(), entry.cursorShape) << entry.name;
        EXPECT_EQ(tool->mouseDownWithEvent(&press), entry.tracksMouseDown) << entry.name;
        const bool hasSettings = tool->name() == "grapple" || tool->name() == "zoom";
        EXPECT_EQ(tool->dictionaryRepresentation().isEmpty(), !hasSettings) << entry.name;
    }
}

TEST(Tool, HandCursorClosesWhileScrolling)
{
    HandTool tool;
    EXPECT_EQ(tool.cursor()->shape(), Qt::OpenHandCursor);
    // The same tool object is asked again after each switch, so the cursor has to follow the
    // active flag and cannot be fixed at construction.
    tool.setActive(true);
    EXPECT_EQ(tool.cursor()->shape(), Qt::ClosedHandCursor);
    tool.setActive(false);
    EXPECT_EQ(tool.cursor()->shape(), Qt::OpenHandCursor);
}

TEST(Tool, SelectableObjectsDependOnTheTool)
{
    const std::shared_ptr<CanvasObject> base = std::make_shared<CanvasObject>();
    const std::shared_ptr<CanvasObject> guide = Guide::guideWithOffset(10, true);
    const std::shared_ptr<CanvasObject> rectangle = Rectangle::rectangle();
    const std::shared_ptr<CanvasObject> line = Line::lineVertical(true);
    // This line differs from the other one in orientation as well as in the preview flag. The
    // table expects the same answers for both, so neither property may influence selection.
    const auto preview = Line::lineVertical(false);
    preview->setPreview(true);
    const std::shared_ptr<CanvasObject> marquee = std::make_shared<Marquee>();

    MoveTool move;
    HandTool hand;
    MarqueeTool marqueeTool;
    RectangleTool rectangleTool;
    LineTool lineTool;
    GrappleTool grapple;
    ZoomTool zoom;
    // An empty brace list fills the array with false, so hand, marquee and zoom are expected to
    // refuse all seven entries.
    const struct {
        const Tool* tool;
        // null object, base, guide, rectangle, line, preview line, marquee
        std::array<bool, 7> selects;
    } cases[] = {
        { &move, { false, true, true, true, true, true, true } },
        { &hand, {} },
        { &marqueeTool, {} },
        { &rectangleTool, { false, false, false, true, false, false, false } },
        { &lineTool, { false, false, false, false, true, true, false } },
        { &grapple, { false, false, false, false, true, true, false } },
        { &zoom, {} },
    };
    // The order must match the columns of selects, since the two arrays are paired only by index.
    // A new object needs a new column and a larger array size.
    const CanvasObject* objects[] = { nullptr, base.get(), guide.get(), rectangle.get(), line.get(), preview.get(),
        marquee.get() };
    for (const auto& entry : cases) {
        for (size_t index = 0; index < std::size(objects); ++index)
            EXPECT_EQ(entry.tool->canSelectCanvasObject(objects[index]), entry.selects[index])
                << entry.tool->name().toStdString() << " object " << index;
    }
}

// Booleans and numbers count by value, so 0.0 gives false and -2.5 gives true. A missing key or
// another type gives the default, true. The string "false" therefore reads as true, although
// QVariant::toBool() would turn it into false; the type has to be examined before converting.
TEST(Tool, StoredSettingsReadLenientlyAndWriteAsBooleans)
{
    const struct {
        QVariant stored; // invalid: key missing
        bool expected;
    } cases[] = {
        { QVariant(), true },
        { true, true },
        { false, false },
        { 0, false },
        { 1, true },
        { 0.0, false },
        { -2.5, true },
        { qint64(0), false },
        { "false", true },
        { "0", true },
        { QVariantList { false }, true },
    };
    for (const auto& entry : cases) {
        QVariantMap grappleDictionary;
        QVariantMap zoomDictionary;
        // For the invalid entry the key is left out altogether, which differs from a key that is
        // present with an invalid value.
        if (entry.stored.isValid()) {
            grappleDictionary.insert("vertical", entry.stored);
            zoomDictionary.insert("zoomsIn", entry.stored);
        }
        const GrappleTool grapple(grappleDictionary);
        const ZoomTool zoom(zoomDictionary);
        const std::string label = entry.stored.toString().toStdString();
        EXPECT_EQ(grapple.isVertical(), entry.expected) << label;
        EXPECT_EQ(zoom.zoomsIn(), entry.expected) << label;

        const QVariantMap grappleWritten = grapple.dictionaryRepresentation();
        const QVariantMap zoomWritten = zoom.dictionaryRepresentation();
        EXPECT_EQ(grappleWritten, (QVariantMap { { "vertical", entry.expected } })) << label;
        EXPECT_EQ(zoomWritten, (QVariantMap { { "zoomsIn", entry.expected } })) << label;
        // QVariant compares numeric types by value, so a written 1 could pass as equal to true in
        // the map comparison. Checking the type makes sure a real boolean is written.
        EXPECT_EQ(grappleWritten.value("vertical").typeId(), QMetaType::Bool);
        EXPECT_EQ(zoomWritten.value("zoomsIn").typeId(), QMetaType::Bool);
    }
}

TEST(Tool, OptionKeyInvertsOrientationDirectionAndCursor)
{
    // The calculated value is the stored one, inverted when Alt is among the held keys: true with
    // Alt gives false, false with Alt gives true. Shift, Control and Meta change nothing, alone or
    // beside Alt.
    const struct {
        bool stored;
        Qt::KeyboardModifiers held;
        bool calculated;
    } cases[] = {
        { true, Qt::NoModifier, true },
        { true, Qt::AltModifier, false },
        { false, Qt::NoModifier, false },
        { false, Qt::AltModifier, true },
        { true, Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier, true },
        { true, Qt::AltModifier | Qt::ShiftModifier, false },
    };
    for (const auto& entry : cases) {
        GrappleTool grapple;
        ZoomTool zoom;
        grapple.setVertical(entry.stored);
        zoom.setZoomsIn(entry.stored);
        // The keys go down after the tools are built and set, so the tools must read the modifiers
        // when asked. The override ends with this row.
        HeldModifiers held(entry.held);

        EXPECT_EQ(grapple.calculatedIsVertical(), entry.calculated);
        EXPECT_EQ(zoom.calculatedZoomsIn(), entry.calculated);
        EXPECT_EQ(grapple.isVertical(), entry.stored) << "the stored value stays";
        const QCursor expectedGrapple
            = entry.calculated ? Cursors::grappleVerticalCursor() : Cursors::grappleHorizontalCursor();
        const QCursor expectedZoom = entry.calculated ? Cursors::zoomInCursor() : Cursors::zoomOutCursor();
        // Equal cache keys mean the same shared pixmap data, not merely equal pixels. Cursors must
        // therefore hand out one cached pixmap per cursor instead of drawing a new one at each
        // call.
        EXPECT_EQ(grapple.cursor()->pixmap().cacheKey(), expectedGrapple.pixmap().cacheKey());
        EXPECT_EQ(grapple.cursor()->hotSpot(), expectedGrapple.hotSpot());
        EXPECT_EQ(zoom.cursor()->pixmap().cacheKey(), expectedZoom.pixmap().cacheKey());
        EXPECT_EQ(zoom.cursor()->hotSpot(), expectedZoom.hotSpot());
    }
}

TEST(Tool, SettingChangesAreSignalledOnce)
{
    GrappleTool grapple;
    ZoomTool zoom;
    QSignalSpy orientation(&grapple, &GrappleTool::verticalChanged);
    QSignalSpy direction(&zoom, &ZoomTool::zoomsInChanged);

    // Both settings start as true, so these calls change nothing and must stay silent.
    grapple.setVertical(true);
    zoom.setZoomsIn(true);
    EXPECT_EQ(orientation.count(), 0);
    EXPECT_EQ(direction.count(), 0);

    grapple.setVertical(false);
    // Writing false a second time, now through the property, must not add a signal. The zoom tool
    // changes only through its property, which shows that this route signals too.
    grapple.setProperty("vertical", false);
    zoom.setProperty("zoomsIn", false);
    ASSERT_EQ(orientation.count(), 1);
    EXPECT_FALSE(orientation.at(0).at(0).toBool());
    ASSERT_EQ(direction.count(), 1);
    EXPECT_FALSE(zoom.zoomsIn());
}

} // namespace
} // namespace tarvel
