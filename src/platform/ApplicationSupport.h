#pragma once

#include <QString>

namespace tarvel {

// The folder where the application keeps its data: the user's data folder
// ($XDG_DATA_HOME, by default ~/.local/share) followed by "tarvel".
class ApplicationSupport final {
public:
    ApplicationSupport() = delete;

    // The folder, created with its intermediate folders when missing; null
    // when there is no data folder or the folder cannot be made.
    static QString folderPath();
};

} // namespace tarvel
