#pragma once

#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

namespace tarvel {

class Tool;
struct ToolOptionsContext;

// The top bar's inspector: the options view of the selected tool. The
// views are made once, from the tools' registrations, for each tool that
// has one; they stay the inspector's, and only the selected tool's shows.
class ToolInspectorView final : public QWidget {
    Q_OBJECT

public:
    // The tools must outlive the inspector.
    ToolInspectorView(const std::vector<Tool*>& tools, const ToolOptionsContext& context, QWidget* parent = nullptr);
    ~ToolInspectorView() override;

    // Shows the tool's options view over the whole inspector and hides the
    // others; a null tool, or one without options, leaves it empty.
    void showOptionsOfTool(const Tool* tool);
    // Null for a tool without options.
    QWidget* optionsViewOfTool(const Tool* tool) const;

private:
    std::vector<std::pair<const Tool*, QPointer<QWidget>>> m_optionsViews;
    QPointer<QWidget> m_shownView;
};

} // namespace tarvel
