#pragma once

#include "Tool.h"

#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace tarvel {

class MagnificationManager;

// What an options view may need besides its tool; it outlives the view.
struct ToolOptionsContext {
    MagnificationManager& magnificationManager;
};

// One registered tool: its description, how it is made from its stored
// dictionary (empty for a missing one), and the view of its settings that
// the inspector shows while it is selected (null for a tool without any).
// The options view is made for the tool that make returned.
struct ToolRegistration {
    const ToolDescription& description;
    std::unique_ptr<Tool> (*make)(const QVariantMap& dictionary);
    std::function<QWidget*(Tool& tool, const ToolOptionsContext& context)> makeOptionsView;
};

// The tools there are, in the system's order: move, hand, marquee,
// rectangle, line, grapple, zoom. The toolbox, the tool picker, the
// inspector, the menu and the shortcut keys are all made from this list, so
// a new tool is its class (and its options view) and one entry here.
class ToolRegistry final {
public:
    ToolRegistry() = delete;

    static const std::vector<ToolRegistration>& tools();
    // The registration the tool was made from; null for a tool made some
    // other way.
    static const ToolRegistration* registrationOf(const Tool& tool);
};

} // namespace tarvel
