#include "platform/KeyboardLayout.h"

#include "platform/USKeyboardLayout.h"
#include "platform/X11KeyboardLayout.h"

#include <QGuiApplication>

namespace tarvel {

namespace {

std::shared_ptr<const KeyboardLayout>& testingLayout()
{
    static std::shared_ptr<const KeyboardLayout> layout;
    return layout;
}

std::unique_ptr<KeyboardLayout> chooseLayout()
{
    if (auto layout = X11KeyboardLayout::create())
        return layout;
    return std::make_unique<USKeyboardLayout>();
}

} // namespace

const KeyboardLayout& KeyboardLayout::current()
{
    if (const auto& layout = testingLayout())
        return *layout;
    // Before the application object exists there is no X connection to ask;
    // the choice waits until there is one.
    static const USKeyboardLayout beforeApplication;
    if (!qGuiApp)
        return beforeApplication;
    static const std::unique_ptr<KeyboardLayout> chosen = chooseLayout();
    return *chosen;
}

void KeyboardLayout::setCurrentForTesting(std::shared_ptr<const KeyboardLayout> layout)
{
    testingLayout() = std::move(layout);
}

} // namespace tarvel
