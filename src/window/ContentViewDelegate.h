#pragma once

#include "canvasview/WeakLink.h"

class QMouseEvent;

namespace tarvel {

class ContentView;

// Told of clicks on a content view (the overlay's shroud or its panel).
class ContentViewDelegate : public WeakLinkTarget {
public:
    // A left click, reported on the release.
    virtual void contentViewClickedWithEvent(ContentView* view, QMouseEvent* event) = 0;

protected:
    ~ContentViewDelegate() = default;
};

} // namespace tarvel
