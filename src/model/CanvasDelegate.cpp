#include "CanvasDelegate.h"

namespace tarvel {

CanvasDelegate::CanvasDelegate()
    : m_lifetime(std::make_shared<int>(0))
{
}

// A copy is another delegate with a lifetime of its own.
CanvasDelegate::CanvasDelegate(const CanvasDelegate&)
    : CanvasDelegate()
{
}

CanvasDelegate& CanvasDelegate::operator=(const CanvasDelegate&)
{
    return *this;
}

CanvasDelegate::~CanvasDelegate() = default;

} // namespace tarvel
