/*
 * Makes the tools' options widgets once, hidden and reparented to the inspector, then shows one at
 * a time by looking up its tool. Tools that are null, unregistered or without an options view get
 * no entry, so a lookup for them gives null and clears the inspector.
 */
#include "window/ToolInspectorView.h"

#include "tools/Tool.h"
#include "tools/ToolRegistry.h"

namespace tarvel {

ToolInspectorView::ToolInspectorView(const std::vector<Tool*>& tools, const ToolOptionsContext& context, QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    for (Tool* tool : tools) {
        const ToolRegistration* registration = tool ? ToolRegistry::registrationOf(*tool) : nullptr;
        if (!registration || !registration->makeOptionsView)
            continue;
        QWidget* view = registration->makeOptionsView(*tool, context);
        if (!view)
            continue;
        view->hide();
        view->setParent(this);
        m_optionsViews.emplace_back(tool, view);
    }
}

ToolInspectorView::~ToolInspectorView() = default;

void ToolInspectorView::showOptionsOfTool(const Tool* tool)
{
    QWidget* options = optionsViewOfTool(tool);
    // isVisibleTo() ignores whether the inspector itself is on screen, so a repeated call while it
    // is hidden still returns early.
    if (options == m_shownView && (!options || options->isVisibleTo(this)))
        return;
    for (const auto& [owner, view] : m_optionsViews) {
        if (view && view != options)
            view->hide();
    }
    m_shownView = options;
    if (!options)
        return;
    options->setGeometry(rect());
    options->show();
}

QWidget* ToolInspectorView::optionsViewOfTool(const Tool* tool) const
{
    if (!tool)
        return nullptr;
    for (const auto& [owner, view] : m_optionsViews) {
        if (owner == tool)
            return view.data();
    }
    return nullptr;
}

} // namespace tarvel
