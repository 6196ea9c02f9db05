/*
 * Checks that the registry, the tools and the widgets that edit their settings fit together. Tools
 * and widgets come either from the registry's factories or straight from their constructors, and a
 * widget is tied to the tool it edits. Changes are then made from both ends: a click on a button
 * has to reach the tool, and a setter called on the tool has to move the buttons. The zoom view
 * has a second partner, the magnification manager, with which its slider and percentage label have
 * to agree.
 */
#include "controls/BlackButton.h"
#include "controls/BlackSlider.h"
#include "controls/ImageButton.h"
#include "tools/GrappleTool.h"
#include "tools/GrappleToolOptionsView.h"
#include "tools/MagnificationManager.h"
#include "tools/MoveTool.h"
#include "tools/ToolRegistry.h"
#include "tools/ZoomTool.h"
#include "tools/ZoomToolOptionsView.h"

#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace tarvel {
namespace {

TEST(ToolOptionsView, EachRegisteredToolBringsItsOwnOptionsOrNone)
{
    // The rows stand in registry order, because the loop pairs them with the registrations by
    // position. A null class name means that the tool has no options widget.
    const struct {
        const char* tool;
        const char* optionsClass;
    } cases[] = { { "move", nullptr }, { "hand", nullptr }, { "marquee", nullptr }, { "rectangle", nullptr },
        { "line", nullptr }, { "grapple", "tarvel::GrappleToolOptionsView" }, { "zoom", "tarvel::ZoomToolOptionsView" } };
    const std::vector<ToolRegistration>& tools = ToolRegistry::tools();
    // Ends the test when the counts differ, since the loop would otherwise index the table past
    // its end.
    ASSERT_EQ(tools.size(), std::size(cases));
    MagnificationManager magnificationManager;
    const ToolOptionsContext context { magnificationManager };
    for (size_t index = 0; index < tools.size(); ++index) {
        const ToolRegistration& registration = tools[index];
        EXPECT_STREQ(registration.description.name, cases[index].tool);
        const std::unique_ptr<Tool> tool = registration.make({});
        // Addresses are compared, so the tool has to lead back to the very entry in the registry's
        // vector and not to an equal copy. The loop takes the registration by reference for the
        // same reason.
        EXPECT_EQ(ToolRegistry::registrationOf(*tool), &registration) << cases[index].tool;
        // A tool without options has an empty factory, which must not be called. The widget is
        // declared after the tool and is therefore destroyed before it.
        std::unique_ptr<QWidget> options(registration.makeOptionsView ? registration.makeOptionsView(*tool, context) : nullptr);
        if (!cases[index].optionsClass) {
            EXPECT_EQ(options, nullptr) << cases[index].tool;
            continue;
        }
        ASSERT_NE(options, nullptr) << cases[index].tool;
        EXPECT_STREQ(options->metaObject()->className(), cases[index].optionsClass);
        EXPECT_EQ(options->focusPolicy(), Qt::NoFocus) << cases[index].tool;
    }
}

TEST(ToolOptionsView, AFactoryGivenAnotherKindOfToolMakesNothing)
{
    MagnificationManager magnificationManager;
    MoveTool move;
    // The move tool has no options widget of its own, so it is the wrong kind for every factory
    // found here.
    for (const ToolRegistration& registration : ToolRegistry::tools()) {
        if (registration.makeOptionsView)
            EXPECT_EQ(registration.makeOptionsView(move, ToolOptionsContext { magnificationManager }), nullptr)
                << registration.description.name;
    }
    // A tool the registry did not make has no registration.
    struct Unregistered final : Tool { } unregistered;
    EXPECT_EQ(ToolRegistry::registrationOf(unregistered), nullptr);
}

TEST(ToolOptionsView, GrappleOptionsAndToolFollowEachOther)
{
    GrappleTool tool;
    GrappleToolOptionsView view(&tool);
    view.resize(260, 25);
    EXPECT_TRUE(view.verticalButton()->isChecked());
    EXPECT_FALSE(view.horizontalButton()->isChecked());

    view.horizontalButton()->click();
    EXPECT_FALSE(tool.isVertical());
    EXPECT_TRUE(view.horizontalButton()->isChecked());
    EXPECT_FALSE(view.verticalButton()->isChecked());

    // This time the tool is changed without a click, so the buttons can only be right if the view
    // follows the tool.
    tool.setVertical(true);
    EXPECT_TRUE(view.verticalButton()->isChecked());
    EXPECT_FALSE(view.horizontalButton()->isChecked());

    // The help button asks for the pop-up anchored to itself.
    QSignalSpy help(&view, &GrappleToolOptionsView::helpRequested);
    view.helpButton()->click();
    ASSERT_EQ(help.count(), 1);
    EXPECT_EQ(help.at(0).at(0).value<QWidget*>(), view.helpButton());
    EXPECT_FALSE(view.helpButton()->image().isNull());
}

TEST(ToolOptionsView, ZoomOptionsFollowTheToolAndTheMagnification)
{
    ZoomTool tool;
    MagnificationManager magnificationManager;
    ZoomToolOptionsView view(&tool, &magnificationManager);
    view.resize(260, 25);
    EXPECT_TRUE(view.zoomInButton()->isChecked());

    view.zoomOutButton()->click();
    EXPECT_FALSE(tool.zoomsIn());
    EXPECT_TRUE(view.zoomOutButton()->isChecked());
    tool.setZoomsIn(true);
    EXPECT_TRUE(view.zoomInButton()->isChecked());
    EXPECT_FALSE(view.zoomOutButton()->isChecked());

    // One slider step per level of the slider.
    EXPECT_EQ(view.slider()->maximum(), magnificationManager.numberOfMagnificationTickMarks() - 1);
    magnificationManager.setMagnification(4);
    EXPECT_EQ(view.slider()->value(), magnificationManager.tickMarkPosition());
    EXPECT_EQ(view.percentageLabel()->text(), magnificationManager.stringValue());
    // Now the slider leads: its value 3 is an index into levelsForSlider(), not a magnification.
    view.slider()->setValue(3);
    EXPECT_EQ(magnificationManager.magnification(), MagnificationManager::levelsForSlider().at(3));
    EXPECT_EQ(view.percentageLabel()->text(), magnificationManager.stringValue());
}

} // namespace
} // namespace tarvel
