/*
 * Builds the fixed table of tool classes on first use and finds the entry a given tool belongs to.
 * A template turns a class into an entry: its description, a factory taking the stored dictionary
 * and, where one is given, a maker for the options view. Entries and tools are matched by the
 * address of the description, not by name.
 */
#include "ToolRegistry.h"

#include "GrappleTool.h"
#include "GrappleToolOptionsView.h"
#include "HandTool.h"
#include "LineTool.h"
#include "MarqueeTool.h"
#include "MoveTool.h"
#include "RectangleTool.h"
#include "ZoomTool.h"
#include "ZoomToolOptionsView.h"

namespace tarvel {

namespace {

// The registration of a tool class; makeOptions, when given, makes the
// inspector's view for a tool of that class.
template <typename Kind>
ToolRegistration registration(QWidget* (*makeOptions)(Kind& tool, const ToolOptionsContext& context) = nullptr)
{
    // The entry refers to the class's own static description and doesn't copy it, which
    // registrationOf() depends on.
    ToolRegistration result { Kind::description,
        [](const QVariantMap& dictionary) -> std::unique_ptr<Tool> { return std::make_unique<Kind>(dictionary); }, nullptr };
    if (makeOptions) {
        result.makeOptionsView = [makeOptions](Tool& tool, const ToolOptionsContext& context) -> QWidget* {
            // A tool of another class yields null here, so makeOptions only gets a tool of its own
            // kind.
            auto* kind = qobject_cast<Kind*>(&tool);
            return kind ? makeOptions(*kind, context) : nullptr;
        };
    }
    return result;
}

} // namespace

const std::vector<ToolRegistration>& ToolRegistry::tools()
{
    // Built once and never changed, so pointers to its entries stay valid.
    static const std::vector<ToolRegistration> tools {
        registration<MoveTool>(),
        registration<HandTool>(),
        registration<MarqueeTool>(),
        registration<RectangleTool>(),
        registration<LineTool>(),
        registration<GrappleTool>([](GrappleTool& tool, const ToolOptionsContext&) -> QWidget* {
            return new GrappleToolOptionsView(&tool);
        }),
        registration<ZoomTool>([](ZoomTool& tool, const ToolOptionsContext& context) -> QWidget* {
            return new ZoomToolOptionsView(&tool, &context.magnificationManager);
        }),
    };
    return tools;
}

const ToolRegistration* ToolRegistry::registrationOf(const Tool& tool)
{
    const ToolDescription* description = tool.toolDescription();
    for (const ToolRegistration& registration : tools()) {
        if (&registration.description == description)
            return &registration;
    }
    return nullptr;
}

} // namespace tarvel
