#pragma once

#include <functional>

namespace tarvel {

// Runs the function on the main thread in a later turn of its event loop,
// from any thread. Nothing runs when the application object is gone.
void runOnMainThread(std::function<void()> function);

bool isMainThread();

} // namespace tarvel
