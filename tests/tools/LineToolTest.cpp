/*
 * Draws lines with the line tool on a shown canvas and checks which pixels they cover, when a line
 * is replaced or dropped, and what a finished one leaves behind. Each test builds its own
 * ShownCanvas, selects the tool, sends a press before any drag, and ends with a release. While the
 * gesture runs, the unfinished line is read from the tool's newLine(), whereas lines() reads what
 * is on the canvas itself. The readout comes from the shared CursorInfo, which outlives a single
 * canvas, so the tests that look at it also check that it is empty once the gesture is over.
 */
#include "ToolsTestSupport.h"

#include "settings/MeasurementText.h"
#include "readout/CursorInfo.h"

namespace tarvel::test {
namespace {

QImage plainImage()
{
    QImage image(40, 40, QImage::Format_RGBX8888);
    image.fill(QColor(30, 60, 90));
    return image;
}

// QString() compares equal to a null and to an empty string, so comparing with it accepts either
// form of "no text".
QString newLineText()
{
    return CursorInfo::sharedInstance()->textForKey(CursorInfo::newLineKey());
}

// An object of the group that is not a Line stays in the result as a null pointer, so the size
// still counts everything in the group.
std::vector<std::shared_ptr<Line>> lines(const ShownCanvas& shown)
{
    std::vector<std::shared_ptr<Line>> found;
    for (const auto& object : shown.objects(Line::groupName()))
        found.push_back(std::dynamic_pointer_cast<Line>(object));
    return found;
}

using Direction = LineTool::Direction;

// Along the drag, the rect runs from the floor of the smaller coordinate to the ceiling of the
// larger: 10.5 to 15.2 gives 10 to 16, width 6. Across it, the line is one pixel thick, at the
// floor of the press coordinate. A press at 10.0 dragged left to 3.2 ends at 10, which leaves
// pixel 10 out and gives width 7, where a press at 10.5 ends at 11 and gives 8.
TEST(LineTool, TheLineCoversThePixelsFromThePressToTheMouse)
{
    const struct {
        QPointF press;
        QPointF mouse;
        QRectF expected;
        Direction direction;
        const char* what;
    } cases[] = {
        { { 10.5, 20.5 }, { 15.2, 21.0 }, { 10, 20, 6, 1 }, Direction::Right, "rightwards, both end pixels" },
        { { 10.5, 20.5 }, { 3.2, 20.0 }, { 3, 20, 8, 1 }, Direction::Left, "leftwards, standardized" },
        { { 10.5, 20.5 }, { 13.5, 23.5 }, { 10, 20, 1, 4 }, Direction::Down, "as far across as down: vertical" },
        { { 10.0, 20.0 }, { 3.2, 20.0 }, { 3, 20, 7, 1 }, Direction::Left, "a whole press point leaves its pixel out leftwards" },
        { { 10.5, 20.5 }, { 10.7, 12.3 }, { 10, 12, 1, 9 }, Direction::Up, "upwards" },
        { { 10.0, 20.0 }, { 10.0, 12.0 }, { 10, 12, 1, 8 }, Direction::Up, "upwards from a whole point" },
        { { 10.0, 20.0 }, { 10.0, 20.3 }, { 10, 20, 1, 1 }, Direction::Down, "a little down still covers a pixel" },
        { { 38.5, 5.5 }, { 52.1, 6.0 }, { 38, 5, 15, 1 }, Direction::Right, "beyond the image, not clamped" },
    };
    for (const auto& entry : cases) {
        const auto [rect, direction] = LineTool::lineRectForDrag(entry.press, entry.mouse);
        EXPECT_EQ(rect, entry.expected) << entry.what;
        EXPECT_EQ(direction, entry.direction) << entry.what;

        // The same drawn with the mouse on the canvas.
        ShownCanvas shown(plainImage(), 4);
        ASSERT_TRUE(shown.ready);
        shown.select("line");
        shown.press(entry.press);
        shown.drag(entry.mouse);
        const auto line = shown.toolbox().lineTool()->newLine();
        ASSERT_TRUE(line) << entry.what;
        EXPECT_EQ(line->rect(), entry.expected) << entry.what;
        EXPECT_EQ(line->isVertical(), direction == Direction::Up || direction == Direction::Down) << entry.what;
        EXPECT_EQ(newLineText(), MeasurementString(line->length())) << entry.what;
        // This raw pointer is read again after the release, so the controller has to keep the same
        // view when the line is finished.
        auto* view = shown.controller->viewOf<LineObjectView>(line);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isNewborn());

        shown.release(entry.mouse);
        EXPECT_EQ(line->rect(), entry.expected) << entry.what;
        EXPECT_FALSE(shown.toolbox().lineTool()->newLine());
        EXPECT_EQ(shown.toolbox().lineTool()->lineDirection(), Direction::None);
        EXPECT_EQ(newLineText(), QString());
        // Finished, the line shows its label and the window selects it.
        EXPECT_FALSE(view->isNewborn());
        EXPECT_FALSE(view->isMeasurementLabelHidden());
        EXPECT_EQ(shown.canvas().selectedObjects(), (Canvas::ObjectList { line }));
        EXPECT_EQ(lines(shown).size(), 1u);
    }
}

TEST(LineTool, AClickAddsNothing)
{
    ShownCanvas shown(plainImage(), 4);
    ASSERT_TRUE(shown.ready);
    auto selected = Rectangle::rectangle();
    selected->setRect(QRectF(30, 30, 5, 5));
    shown.canvas().addCanvasObject(selected);
    shown.canvas().selectObject(selected);
    shown.select("line");

    shown.press({ 10.5, 20.5 });
    shown.release({ 10.5, 20.5 });
    EXPECT_TRUE(lines(shown).empty());
    EXPECT_EQ(shown.controller->finalizedNewbornCount(), 0);
    EXPECT_EQ(newLineText(), QString());

    // Dragged back onto the press point, the line is gone too.
    shown.press({ 10.5, 20.5 });
    // Puts a line from 10 to 15 on the canvas, so that the drag back has something to remove
    // before the mouse is released.
    shown.drag({ 14.5, 20.5 });
    EXPECT_EQ(lines(shown).size(), 1u);
    shown.drag({ 10.5, 20.5 });
    EXPECT_TRUE(lines(shown).empty());
    EXPECT_EQ(shown.toolbox().lineTool()->lineDirection(), Direction::None);
    shown.release({ 10.5, 20.5 });
    EXPECT_TRUE(lines(shown).empty());
    EXPECT_EQ(newLineText(), QString());
}

TEST(LineTool, ChangingDirectionReplacesTheLine)
{
    ShownCanvas shown(plainImage(), 4);
    ASSERT_TRUE(shown.ready);
    shown.select("line");
    shown.press({ 10.5, 20.5 });
    shown.drag({ 15.5, 20.5 });
    const auto rightwards = shown.toolbox().lineTool()->newLine();
    ASSERT_TRUE(rightwards);
    shown.drag({ 17.5, 21.5 });
    EXPECT_EQ(shown.toolbox().lineTool()->newLine(), rightwards);
    EXPECT_EQ(rightwards->rect(), QRectF(10, 20, 8, 1));

    // Left of the press the direction changes and a new Line object takes over: floor of 6.5 to
    // ceiling of 10.5 is 6 to 11, width 5.
    shown.drag({ 6.5, 20.5 });
    const auto leftwards = shown.toolbox().lineTool()->newLine();
    ASSERT_TRUE(leftwards);
    EXPECT_NE(leftwards, rightwards);
    EXPECT_EQ(rightwards->canvas(), nullptr);
    EXPECT_EQ(leftwards->rect(), QRectF(6, 20, 5, 1));
    EXPECT_EQ(shown.toolbox().lineTool()->lineDirection(), Direction::Left);

    // Three across and eight down makes the line vertical. It stays in the press column, 10, not
    // the mouse's 7, and runs from 20 to 29.
    shown.drag({ 7.5, 28.5 });
    const auto downwards = shown.toolbox().lineTool()->newLine();
    ASSERT_TRUE(downwards);
    EXPECT_TRUE(downwards->isVertical());
    EXPECT_EQ(downwards->rect(), QRectF(10, 20, 1, 9));
    EXPECT_EQ(lines(shown), (std::vector<std::shared_ptr<Line>> { downwards }));

    shown.release({ 7.5, 28.5 });
    EXPECT_EQ(lines(shown), (std::vector<std::shared_ptr<Line>> { downwards }));
    EXPECT_EQ(shown.canvas().selectedObjects(), (Canvas::ObjectList { downwards }));
}

TEST(LineTool, ModifierKeysChangeNothing)
{
    ShownCanvas shown(plainImage(), 4);
    ASSERT_TRUE(shown.ready);
    shown.select("line");
    shown.press({ 10.5, 20.5 });
    shown.drag({ 15.5, 22.5 });
    const auto line = shown.toolbox().lineTool()->newLine();
    ASSERT_TRUE(line);
    const QRectF drawn = line->rect();

    // The same mouse point is sent again, so a change in the rect could only come from the keys.
    // Five across and two down is a rightward line from 10 to 16, with or without them.
    shown.holdModifiers(Qt::ShiftModifier | Qt::AltModifier, Qt::Key_Shift);
    shown.drag({ 15.5, 22.5 });
    EXPECT_EQ(shown.toolbox().lineTool()->newLine(), line);
    EXPECT_EQ(line->rect(), drawn);
    shown.release({ 15.5, 22.5 });
    shown.releaseModifiers(Qt::Key_Shift);
    EXPECT_EQ(lines(shown).size(), 1u);
    EXPECT_EQ(line->rect(), drawn);
}

TEST(LineTool, PlacedLinesAreStoredWithTheCanvas)
{
    ShownCanvas shown(plainImage(), 4);
    ASSERT_TRUE(shown.ready);
    shown.select("line");
    shown.press({ 10.5, 20.5 });
    shown.drag({ 15.5, 20.5 });
    shown.release({ 15.5, 20.5 });
    const QVariantList stored = shown.canvas().dictionaryRepresentation().value(Line::groupName()).toList();
    // Stops the test when nothing was stored, before the first line is indexed below.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(lines(shown)[0]->isPersistent());
}

} // namespace
} // namespace tarvel::test
