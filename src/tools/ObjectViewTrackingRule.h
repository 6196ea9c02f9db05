#pragma once

namespace tarvel {

class CanvasObjectView;
class Toolbox;

// Which object views may take a press while a tool is selected; a view that
// may not passes the press on to the canvas view and so to the selected
// tool. The canvas editor answers the canvas view's tracking question with
// it.
class ObjectViewTrackingRule final {
public:
    ObjectViewTrackingRule() = delete;

    // The selected tool says which kinds of views track (letsObjectViewTrack):
    // guides under the move tool, the marquee under the marquee tool, resize
    // knobs under every tool but the hand and the zoom, lines and grapples
    // under the move, grapple and line tools, rectangles under the move and
    // rectangle tools. A line view without its line or of the grapple's
    // preview never tracks, and nothing tracks while no tool is selected.
    static bool toolboxLetsObjectViewTrack(const Toolbox& toolbox, const CanvasObjectView* view);
};

} // namespace tarvel
