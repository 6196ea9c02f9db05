#include "ToolRegistry.h"

#include "GrappleTool.h"
#include "HandTool.h"
#include "LineTool.h"
#include "MarqueeTool.h"
#include "MoveTool.h"
#include "RectangleTool.h"
#include "ZoomTool.h"

namespace tarvel {

namespace {

template <typename Kind>
ToolRegistration registration()
{
    return { Kind::description, [](const QVariantMap& dictionary) -> std::unique_ptr<Tool> { return std::make_unique<Kind>(dictionary); } };
}

} // namespace

const std::vector<ToolRegistration>& ToolRegistry::tools()
{
    static const std::vector<ToolRegistration> tools {
        registration<MoveTool>(),
        registration<HandTool>(),
        registration<MarqueeTool>(),
        registration<RectangleTool>(),
        registration<LineTool>(),
        registration<GrappleTool>(),
        registration<ZoomTool>(),
    };
    return tools;
}

} // namespace tarvel
