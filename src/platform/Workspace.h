#pragma once

#include <QString>

namespace tarvel {

// The desktop's handlers for files, folders and web addresses.
class Workspace final {
public:
    static bool openFile(const QString& path);
    static bool openUrl(const QString& address);
};

} // namespace tarvel
