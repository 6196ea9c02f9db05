#pragma once

namespace tarvel {

// Registers the shell's resources: its artwork (":/app/..."), the About
// window's (":/about/...") and the preferences window's
// (":/preferences/..."); safe to call again.
void registerApplicationResources();

} // namespace tarvel
