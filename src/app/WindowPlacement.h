#pragma once

class QWidget;

namespace tarvel {

// Moves a top-level window so that its frame is centred on the available
// area of the screen under the pointer (the primary screen when the pointer
// is on none); does nothing without a screen.
void centreOnScreenUnderPointer(QWidget* window);

} // namespace tarvel
