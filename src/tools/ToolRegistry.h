#pragma once

#include "Tool.h"

#include <QVariantMap>

#include <memory>
#include <vector>

namespace tarvel {

// One registered tool: its description and how it is made from its stored
// dictionary (empty for a missing one).
struct ToolRegistration {
    const ToolDescription& description;
    std::unique_ptr<Tool> (*make)(const QVariantMap& dictionary);
};

// The tools there are, in the system's order: move, hand, marquee,
// rectangle, line, grapple, zoom. The toolbox, the tool picker, the menu and
// the shortcut keys are all made from this list, so a new tool is its class
// and one line here.
class ToolRegistry final {
public:
    ToolRegistry() = delete;

    static const std::vector<ToolRegistration>& tools();
};

} // namespace tarvel
