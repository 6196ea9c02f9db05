#pragma once

class QWidget;

namespace tarvel {

// Qt tells a hidden widget of its new size only when it shows. The canvas
// window lays out, measures and pictures its views before it shows (to fit
// the magnification, to paint the first frame of its animation), so it
// delivers those resizes itself.
class PendingResizeEvents final {
public:
    PendingResizeEvents() = delete;

    // Delivers the resize the widget and each of its descendants still owe,
    // parents first (their handlers may size the children).
    static void send(QWidget* widget);
};

} // namespace tarvel
