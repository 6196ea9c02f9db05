#pragma once

namespace tarvel {

// Registers the About window's resources (":/about/..."); safe to call
// again.
void initializeAboutResources();

} // namespace tarvel
