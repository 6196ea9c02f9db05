#pragma once

#include "canvasview/WeakLink.h"

namespace tarvel {

class ThumbnailView;

// Told by a thumbnail view when its delete button is clicked. Thumbnail
// views hold their delegate weakly.
class ThumbnailViewDelegate : public WeakLinkTarget {
public:
    virtual void thumbnailViewDidClickDelete(ThumbnailView* thumbnailView) = 0;

protected:
    ~ThumbnailViewDelegate() = default;
};

} // namespace tarvel
