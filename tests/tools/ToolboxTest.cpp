/*
 * Pins down how a toolbox selects among its seven tools and keeps that choice, together with the
 * grapple and zoom settings, in the user defaults. A selection can come from a name, an index, a
 * property, a shortcut key or the space bar, which lends the hand tool until it is released. A
 * change first tells the observers, then unselects the old tool, selects the new one and at last
 * writes the state. Tests that build several toolboxes let them share one defaults object, so what
 * one toolbox stores is what the next one starts with.
 */
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "tools/GrappleTool.h"
#include "tools/HandTool.h"
#include "tools/LineTool.h"
#include "tools/MarqueeTool.h"
#include "tools/MoveTool.h"
#include "tools/RectangleTool.h"
#include "tools/ToolOwner.h"
#include "tools/Toolbox.h"
#include "tools/ZoomTool.h"

#include "TestSupport.h"

#include <QKeyEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace tarvel {
namespace {

// An owner that answers isToolSelected() from the toolbox, as the canvas
// window controller does.
class ToolboxOwner final : public ToolOwner {
public:
    // Only a reference is kept, so the toolbox has to outlive its use through this owner.
    explicit ToolboxOwner(const Toolbox& toolbox)
        : m_toolbox(toolbox)
    {
    }
    Canvas* canvas() const override { return nullptr; }
    CanvasView* canvasView() const override { return nullptr; }
    CanvasObjectView* viewForCanvasObject(const CanvasObject*) const override { return nullptr; }
    void zoomWithDirection(int, QMouseEvent*) override { }
    // Asks the toolbox at the moment of the call instead of caching an answer, so it shows exactly
    // when a selection takes effect. Null is refused first; otherwise it would equal the null
    // selectedTool() of a toolbox with no selection and count as selected.
    bool isToolSelected(const Tool* tool) const override { return tool && tool == m_toolbox.selectedTool(); }

private:
    const Toolbox& m_toolbox;
};

// Googletest builds a new fixture for each test, while all toolboxes within one test get the same
// defaults object.
class ToolboxTest : public ::testing::Test {
protected:
    ToolboxTest()
        : m_defaults(std::make_unique<UserDefaults>(test::makeTemporaryFolder() + "/defaults.ini"))
    {
    }

    UserDefaults& defaults() { return *m_defaults; }
    // Fetches the dictionary on every call, so that a test can look at the stored state in the
    // middle of a selection change.
    QVariantMap storedState() { return defaults().dictionaryForKey("tools"); }

    static QKeyEvent keyPress(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
        bool autoRepeat = false)
    {
        return QKeyEvent(QEvent::KeyPress, key, modifiers, text, autoRepeat);
    }
    static QKeyEvent keyRelease(int key, const QString& text, bool autoRepeat = false)
    {
        return QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text, autoRepeat);
    }

private:
    std::unique_ptr<UserDefaults> m_defaults;
};

TEST_F(ToolboxTest, FirstStartHasAllToolsWithDefaultsAndNoSelection)
{
    Toolbox toolbox(defaults());

    ASSERT_EQ(toolbox.allTools().size(), 7u);
    const std::vector<Tool*> expected { toolbox.moveTool(), toolbox.handTool(), toolbox.marqueeTool(),
        toolbox.rectangleTool(), toolbox.lineTool(), toolbox.grappleTool(), toolbox.zoomTool() };
    // The order matters as well as the content: selectedToolIndex() is a position in this list, so
    // moving a tool would change what an index selects.
    EXPECT_EQ(toolbox.allTools(), expected);
    QStringList names;
    for (Tool* tool : toolbox.allTools())
        names << tool->name();
    EXPECT_EQ(names, (QStringList { "move", "hand", "marquee", "rectangle", "line", "grapple", "zoom" }));

    EXPECT_TRUE(toolbox.grappleTool()->isVertical());
    EXPECT_TRUE(toolbox.zoomTool()->zoomsIn());
    EXPECT_EQ(toolbox.selectedTool(), nullptr);
    EXPECT_EQ(toolbox.selectedToolIndex(), -1);
    EXPECT_TRUE(toolbox.selectedToolName().isNull());
    // Building a toolbox writes nothing; the state is first stored when a selection is made.
    EXPECT_FALSE(defaults().hasStoredValueForKey("tools"));
}

TEST_F(ToolboxTest, SelectingZoomWritesOnlyTheNonEmptyToolDictionariesAndTheName)
{
    Toolbox toolbox(defaults());
    toolbox.setSelectedToolName("zoom");

    // Both settings still have their initial values and are stored all the same. The other five
    // tools get no entry, not even an empty one.
    const QVariantMap expected {
        { "zoom", QVariantMap { { "zoomsIn", true } } },
        { "grapple", QVariantMap { { "vertical", true } } },
        { "selectedToolName", "zoom" },
    };
    EXPECT_EQ(storedState(), expected);
    EXPECT_EQ(toolbox.selectedTool(), toolbox.zoomTool());
    EXPECT_EQ(toolbox.selectedToolIndex(), 6);
}

TEST_F(ToolboxTest, SelectingTheSelectedToolAgainDoesNothingAtAll)
{
    Toolbox toolbox(defaults());
    toolbox.setSelectedToolName("line");
    // Clears what the first selection stored. If one of the three calls below wrote the state
    // again, the key would be back and the last check would fail.
    defaults().removeObjectForKey("tools");

    int traces = 0;
    toolbox.setSelectionTraceForTesting([&](Tool*, bool) { ++traces; });
    QSignalSpy changes(&toolbox, &Toolbox::selectedToolChanged);
    toolbox.setSelectedTool(toolbox.lineTool());
    toolbox.setSelectedToolName("line");
    // Index 4 is the line tool, so this is the third way of naming the tool that is already
    // selected.
    toolbox.setSelectedToolIndex(4);

    EXPECT_EQ(traces, 0);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(defaults().hasStoredValueForKey("tools"));
}

TEST_F(ToolboxTest, SelectionTellsObserversThenUnselectsThenSelectsThenWrites)
{
    Toolbox toolbox(defaults());
    ToolboxOwner owner(toolbox);
    for (Tool* tool : toolbox.allTools())
        tool->setOwner(&owner);
    // Done before the trace and the observer are attached, so neither records it and the stored
    // name is "line" when the real change begins.
    toolbox.setSelectedToolName("line");

    struct Step {
        Tool* tool;
        bool didSelect;
        bool toolIsSelected;
        QString storedName;
    };
    std::vector<Step> steps;
    std::vector<Tool*> observed;
    // Takes a snapshot at each step, because the owner's answer and the stored name are different
    // again once the change is complete.
    toolbox.setSelectionTraceForTesting([&](Tool* tool, bool didSelect) {
        steps.push_back({ tool, didSelect, owner.isToolSelected(tool),
            storedState().value("selectedToolName").toString() });
    });
    QObject::connect(&toolbox, &Toolbox::selectedToolChanged, [&](Tool* tool) {
        // No step has been recorded yet when the signal arrives, which proves that it comes before
        // didUnselect and didSelect.
        EXPECT_TRUE(steps.empty()) << "observers are told before the tools";
        observed.push_back(tool);
    });

    toolbox.setSelectedToolName("grapple");

    EXPECT_EQ(observed, std::vector<Tool*> { toolbox.grappleTool() });
    // The checks below index both steps, so a wrong count has to end the test here.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].tool, toolbox.lineTool());
    EXPECT_FALSE(steps[0].didSelect);
    EXPECT_FALSE(steps[0].toolIsSelected) << "at didUnselect the line tool is no longer selected";
    EXPECT_EQ(steps[1].tool, toolbox.grappleTool());
    EXPECT_TRUE(steps[1].didSelect);
    EXPECT_TRUE(steps[1].toolIsSelected);
    EXPECT_EQ(steps[1].storedName, "line") << "the state is written after didSelect";
    EXPECT_EQ(storedState().value("selectedToolName"), "grapple");
}

TEST_F(ToolboxTest, SelectionByNameIsExactAndCaseSensitive)
{
    // Index -1 stands for no selection. Names are neither trimmed nor folded to one case: "zoom"
    // gives 6, while "ZOOM" and "zoom " with its trailing space give -1.
    const struct {
        QString name;
        int expectedIndex;
    } cases[] = {
        { "move", 0 },
        { "hand", 1 },
        { "marquee", 2 },
        { "rectangle", 3 },
        { "line", 4 },
        { "grapple", 5 },
        { "zoom", 6 },
        { "Move", -1 },
        { "ZOOM", -1 },
        { "zoom ", -1 },
        { "", -1 },
        { QString(), -1 },
        { "pencil", -1 },
    };
    for (const auto& entry : cases) {
        Toolbox toolbox(defaults());
        toolbox.setSelectedToolName(entry.name);
        EXPECT_EQ(toolbox.selectedToolIndex(), entry.expectedIndex) << entry.name.toStdString();
        if (entry.expectedIndex >= 0) {
            EXPECT_EQ(toolbox.selectedToolName(), entry.name);
        }
        // Without this the next toolbox would start with the tool of this row: after "zoom" the
        // row "Move" would begin at index 6, not at -1.
        defaults().removeObjectForKey("tools");
    }
}

TEST_F(ToolboxTest, SelectionByIndexAndThroughProperties)
{
    Toolbox toolbox(defaults());
    QSignalSpy changes(&toolbox, &Toolbox::selectedToolChanged);
    // The toolbox starts with no selection, so all seven steps are real changes and the signal
    // count has to be 7.
    for (int index = 0; index < 7; ++index) {
        toolbox.setSelectedToolIndex(index);
        EXPECT_EQ(toolbox.selectedTool(), toolbox.allTools()[static_cast<size_t>(index)]);
        EXPECT_EQ(toolbox.property("selectedToolIndex").toInt(), index);
        EXPECT_EQ(toolbox.property("selectedToolName").toString(), toolbox.selectedTool()->name());
    }
    EXPECT_EQ(changes.count(), 7);

    // Indexes outside the picker's segments are refused rather than read out of range.
    toolbox.setSelectedToolIndex(-1);
    toolbox.setSelectedToolIndex(7);
    // Both refused indexes leave the last tool of the loop, index 6, selected and send no signal.
    EXPECT_EQ(toolbox.selectedToolIndex(), 6);
    EXPECT_EQ(changes.count(), 7);

    // The property can be written as well as read, and has the same effect as the setter.
    toolbox.setProperty("selectedToolName", "hand");
    EXPECT_EQ(toolbox.selectedTool(), toolbox.handTool());
}

TEST_F(ToolboxTest, StoredStateIsReadLeniently)
{
    // Each value falls back to its default by itself, so one bad entry does not spoil the others.
    // Numbers count as booleans: 0 gives false and 2.5 gives true. Strings do not: "false" leaves
    // vertical at its default of true, where a plain QVariant::toBool() would have given false. A
    // string in place of the zoom dictionary also leaves zoomsIn at true.
    const struct {
        const char* label;
        QVariant tools;
        QString selectedName;
        bool vertical;
        bool zoomsIn;
    } cases[] = {
        { "missing", QVariant(), QString(), true, true },
        { "not a dictionary", QVariant("zoom"), QString(), true, true },
        { "stored values",
            QVariantMap { { "selectedToolName", "line" }, { "grapple", QVariantMap { { "vertical", false } } },
                { "zoom", QVariantMap { { "zoomsIn", false } } } },
            "line", false, false },
        { "numbers as booleans",
            QVariantMap { { "grapple", QVariantMap { { "vertical", 0 } } },
                { "zoom", QVariantMap { { "zoomsIn", 2.5 } } } },
            QString(), false, true },
        { "values of the wrong type",
            QVariantMap { { "selectedToolName", 5 }, { "grapple", QVariantMap { { "vertical", "false" } } },
                { "zoom", "zoomsIn" } },
            QString(), true, true },
        { "a name of no tool", QVariantMap { { "selectedToolName", "Grapple" } }, QString(), true, true },
    };
    for (const auto& entry : cases) {
        // Has to come before the toolbox is built, since the constructor is what reads the stored
        // state.
        defaults().setObject("tools", entry.tools);
        Toolbox toolbox(defaults());
        EXPECT_EQ(toolbox.selectedToolName(), entry.selectedName) << entry.label;
        EXPECT_EQ(toolbox.grappleTool()->isVertical(), entry.vertical) << entry.label;
        EXPECT_EQ(toolbox.zoomTool()->zoomsIn(), entry.zoomsIn) << entry.label;
    }
}

TEST_F(ToolboxTest, ToolSettingsAreWrittenAtTheNextChangeOfSelection)
{
    {
        // The inner scope destroys this toolbox before the second one is built, so the restored
        // values can only have come from the defaults.
        Toolbox toolbox(defaults());
        toolbox.setSelectedToolName("grapple");
        toolbox.grappleTool()->setVertical(false);
        toolbox.zoomTool()->setZoomsIn(false);
        // Still the true that was written when the grapple tool was selected; the setter alone
        // stores nothing.
        EXPECT_EQ(storedState().value("grapple").toMap().value("vertical"), true);
        // Selecting any other tool writes the settings of all tools. The zoom setting is stored
        // too, although the zoom tool was neither selected nor left.
        toolbox.setSelectedToolName("rectangle");
        EXPECT_EQ(storedState().value("grapple").toMap().value("vertical"), false);
        EXPECT_EQ(storedState().value("zoom").toMap().value("zoomsIn"), false);
    }
    Toolbox restored(defaults());
    EXPECT_EQ(restored.selectedTool(), restored.rectangleTool());
    EXPECT_FALSE(restored.grappleTool()->isVertical());
    EXPECT_FALSE(restored.zoomTool()->zoomsIn());
}

TEST_F(ToolboxTest, TemporaryHandReturnsToTheRememberedTool)
{
    Toolbox toolbox(defaults());
    toolbox.setSelectedToolName("line");

    toolbox.beginTemporaryHand();
    EXPECT_EQ(toolbox.selectedTool(), toolbox.handTool());
    EXPECT_EQ(toolbox.toolBeforeTemporaryHand(), toolbox.lineTool());
    // Choosing another tool meanwhile keeps the remembered one.
    toolbox.setSelectedToolName("zoom");
    EXPECT_EQ(toolbox.toolBeforeTemporaryHand(), toolbox.lineTool());
    // The path is line, hand, zoom, line: the end goes back to the remembered tool, not to the one
    // selected just before.
    toolbox.endTemporaryHand();
    EXPECT_EQ(toolbox.selectedTool(), toolbox.lineTool());
    // The memory is cleared on return, and that is what makes a second end harmless.
    EXPECT_EQ(toolbox.toolBeforeTemporaryHand(), nullptr);

    // A second end has nothing to return to.
    toolbox.endTemporaryHand();
    EXPECT_EQ(toolbox.selectedTool(), toolbox.lineTool());
}

TEST_F(ToolboxTest, TemporaryHandOverTheHandToolRemembersNothing)
{
    Toolbox toolbox(defaults());
    toolbox.setSelectedToolName("hand");
    toolbox.beginTemporaryHand();
    // The hand was already selected, so there is no tool to go back to and the end leaves the hand
    // in place.
    EXPECT_EQ(toolbox.toolBeforeTemporaryHand(), nullptr);
    toolbox.endTemporaryHand();
    EXPECT_EQ(toolbox.selectedTool(), toolbox.handTool());
}

TEST_F(ToolboxTest, SpaceBarKeysIgnoreRepeats)
{
    Toolbox toolbox(defaults());
    toolbox.setSelectedToolName("line");

    // The event is kept in a local variable because the handler takes its address.
    auto press = keyPress(Qt::Key_Space, " ");
    EXPECT_TRUE(toolbox.handleKeyPress(&press));
    EXPECT_EQ(toolbox.selectedTool(), toolbox.handTool());

    // A held key repeats as release and press pairs flagged as repeats.
    for (int repeat = 0; repeat < 3; ++repeat) {
        auto repeatedRelease = keyRelease(Qt::Key_Space, " ", true);
        auto repeatedPress = keyPress(Qt::Key_Space, " ", Qt::NoModifier, true);
        // Repeats are consumed but change nothing. If a repeated release counted as a real one,
        // the line tool would come back while the key is still held down.
        EXPECT_TRUE(toolbox.handleKeyRelease(&repeatedRelease));
        EXPECT_TRUE(toolbox.handleKeyPress(&repeatedPress));
        EXPECT_EQ(toolbox.selectedTool(), toolbox.handTool());
        // The remembered tool has to survive the repeats too, or the real release below could not
        // return to the line tool.
        EXPECT_EQ(toolbox.toolBeforeTemporaryHand(), toolbox.lineTool());
    }

    auto release = keyRelease(Qt::Key_Space, " ");
    // The first release not flagged as a repeat is the one that ends the temporary hand.
    EXPECT_TRUE(toolbox.handleKeyRelease(&release));
    EXPECT_EQ(toolbox.selectedTool(), toolbox.lineTool());

    // The space bar with modifiers still gives the hand.
    auto shiftPress = keyPress(Qt::Key_Space, " ", Qt::ShiftModifier);
    EXPECT_TRUE(toolbox.handleKeyPress(&shiftPress));
    EXPECT_EQ(toolbox.selectedTool(), toolbox.handTool());

    auto otherRelease = keyRelease(Qt::Key_G, "g");
    // False means not consumed: apart from the space bar, the release of a letter key is of no
    // interest to the toolbox.
    EXPECT_FALSE(toolbox.handleKeyRelease(&otherRelease));
}

TEST_F(ToolboxTest, SpaceBarNotificationEndsTheTemporaryHand)
{
    Toolbox toolbox(defaults());
    toolbox.setSelectedToolName("rectangle");
    toolbox.beginTemporaryHand();

    // No key event is passed to the toolbox here; the notification alone has to end the temporary
    // hand, and to do so before post() returns, as the next line already checks the result.
    NotificationCenter::defaultCenter().post("SpaceBarWillGoUpNotification");
    EXPECT_EQ(toolbox.selectedTool(), toolbox.rectangleTool());

    // Nothing is remembered any more, so a second notification leaves the selection as it is.
    NotificationCenter::defaultCenter().post("SpaceBarWillGoUpNotification");
    EXPECT_EQ(toolbox.selectedTool(), toolbox.rectangleTool());
}

TEST_F(ToolboxTest, ShortcutKeysSelectOnlyWithoutModifiers)
{
    // A null name means that the key has to be left unconsumed and the selection unchanged. For
    // example, G alone selects the grapple tool, whereas G with Shift returns false and the move
    // tool stays.
    const struct {
        int key;
        const char* text;
        Qt::KeyboardModifiers modifiers;
        const char* expectedName;
    } cases[] = {
        { Qt::Key_V, "v", Qt::NoModifier, "move" },
        { Qt::Key_H, "h", Qt::NoModifier, "hand" },
        { Qt::Key_M, "m", Qt::NoModifier, "marquee" },
        { Qt::Key_R, "r", Qt::NoModifier, "rectangle" },
        { Qt::Key_L, "l", Qt::NoModifier, "line" },
        { Qt::Key_G, "g", Qt::NoModifier, "grapple" },
        { Qt::Key_Z, "z", Qt::NoModifier, "zoom" },
        // Caps Lock changes the text, not the key.
        { Qt::Key_G, "G", Qt::NoModifier, "grapple" },
        // Keypad keys carry no modifier of their own that matters here.
        { Qt::Key_G, "g", Qt::KeypadModifier, "grapple" },
        { Qt::Key_G, "\u00a9", Qt::AltModifier, nullptr },
        { Qt::Key_G, "G", Qt::ShiftModifier, nullptr },
        { Qt::Key_G, "\u0007", Qt::ControlModifier, nullptr },
        { Qt::Key_G, "g", Qt::MetaModifier, nullptr },
        { Qt::Key_X, "x", Qt::NoModifier, nullptr },
        { Qt::Key_1, "1", Qt::NoModifier, nullptr },
        { Qt::Key_Shift, "", Qt::ShiftModifier, nullptr },
    };
    for (const auto& entry : cases) {
        Toolbox toolbox(defaults());
        // Starts from a known tool, so that a refused key can be recognised by "move" still being
        // selected.
        toolbox.setSelectedToolName("move");
        auto press = keyPress(entry.key, QString::fromUtf8(entry.text), entry.modifiers);
        const bool consumed = toolbox.handleKeyPress(&press);
        const QString expected = entry.expectedName ? entry.expectedName : "move";
        // For the V row only this check tells anything, as the move tool is selected before and
        // after. It shows that a shortcut is consumed even when it changes nothing.
        EXPECT_EQ(consumed, entry.expectedName != nullptr) << entry.text;
        EXPECT_EQ(toolbox.selectedToolName(), expected) << entry.text << " " << int(entry.modifiers);
        defaults().removeObjectForKey("tools");
    }
}

TEST_F(ToolboxTest, ShortcutsFollowTheCharacterOfTheKeyInTheLayout)
{
    // X keycodes of the US layout's keys: 25 types w there, 52 types z.
    constexpr quint32 keyOfUsW = 25;
    constexpr quint32 keyOfUsZ = 52;
    // The scan code must not decide. Keycode 25 with z gives zoom although the US layout has w
    // there, and keycode 52 with w gives nothing although the US layout has z there. When the key
    // is unknown the text decides, and its case does not matter: "G" still gives grapple.
    const struct {
        int key;
        quint32 nativeScanCode;
        const char* text;
        const char* expectedName;
        const char* what;
    } cases[] = {
        { Qt::Key_Z, keyOfUsW, "z", "zoom", "French layout: the key that types z" },
        { Qt::Key_W, keyOfUsZ, "w", nullptr, "French layout: the key where US has z" },
        { Qt::Key_Z, keyOfUsZ, "Z", "zoom", "Caps Lock" },
        { Qt::Key_unknown, 0, "G", "grapple", "a key known only by its text" },
        { 0x0413, 0, "\u0433", nullptr, "a Cyrillic letter" },
        { Qt::Key_Space, 65, " ", nullptr, "not a letter" },
    };
    for (const auto& entry : cases) {
        Toolbox toolbox(defaults());
        toolbox.setSelectedToolName("move");
        // This longer constructor is used because keyPress() has no way to set a native scan code;
        // the native virtual key and native modifiers stay 0.
        QKeyEvent press(QEvent::KeyPress, entry.key, Qt::NoModifier, entry.nativeScanCode, 0, 0,
            QString::fromUtf8(entry.text));
        // Asks for the shortcut's tool directly instead of calling handleKeyPress(), which
        // consumes the space bar for the temporary hand. As a shortcut, space has to give no tool.
        const Tool* tool = toolbox.toolForShortcutEvent(&press);
        // fromLatin1() turns a null pointer into a null string, which equals the QString() used
        // when no tool was found, so rows without a tool need no branch of their own.
        EXPECT_EQ(tool ? tool->name() : QString(), QString::fromLatin1(entry.expectedName)) << entry.what;
        defaults().removeObjectForKey("tools");
    }
}

} // namespace
} // namespace tarvel
