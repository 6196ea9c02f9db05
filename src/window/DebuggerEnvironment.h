#pragma once

namespace tarvel {

// Whether the program runs under a developer's debugger, as the environment
// variable "TarvelInDebugger" says: true when its text is a signed integer
// greater than 0. Then the canvas window stays up when the application loses
// the focus and the overlay does not float above other windows.
class DebuggerEnvironment final {
public:
    DebuggerEnvironment() = delete;

    static bool isRunningInDebugger();
};

} // namespace tarvel
