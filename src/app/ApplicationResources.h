#pragma once

namespace tarvel {

// Registers the shell's artwork (":/app/StatusBarIcon.svg",
// ":/app/TutorialArrow.svg"); safe to call again.
void registerApplicationResources();

} // namespace tarvel
