#include "canvasview/GraphicsContext.h"

#include <vector>

namespace tarvel {

namespace {

// Painting happens on the main thread only, so one stack serves every view.
std::vector<QPainter*>& contextStack()
{
    static std::vector<QPainter*> stack;
    return stack;
}

} // namespace

void GraphicsContext::push(QPainter* painter)
{
    contextStack().push_back(painter);
}

void GraphicsContext::pop()
{
    if (contextStack().empty())
        return;
    contextStack().pop_back();
}

QPainter* GraphicsContext::current()
{
    const auto& stack = contextStack();
    return stack.empty() ? nullptr : stack.back();
}

} // namespace tarvel
