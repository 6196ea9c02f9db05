#pragma once

#include <QString>

class QWidget;

namespace tarvel {

// The save dialog of the canvas export: a PNG file, proposed under the
// name in the user's pictures folder (the home folder without one).
class ExportPanel final {
public:
    ExportPanel() = delete;

    // The chosen path, or null when the user cancels.
    static QString run(QWidget* parent, const QString& proposedName);
};

} // namespace tarvel
