#pragma once

// What the canvas demo and the canvas benchmarks share: a screenshot that
// looks like a desktop application, drawn in code, and the canvas editor
// with the move tool selected, which keeps one view per canvas object and
// knobs on the selection and lets presses select and move objects.

#include "editor/CanvasEditor.h"
#include "platform/UserDefaults.h"

#include <QImage>
#include <QTemporaryDir>

#include <memory>

namespace tarvel {

class CanvasView;

namespace scene {

// Windows, sidebars, buttons, text and fields, repeated to fill the size.
QImage makeApplicationScreenshot(int width, int height);

// The editor keeps its tools' settings in a folder of its own that goes
// with it.
class SceneEditor final {
public:
    SceneEditor();

    CanvasEditor& editor() const { return *m_editor; }
    // A new canvas of the image and its canvas view, for the caller to place.
    CanvasView* editImage(const QImage& image);

private:
    QTemporaryDir m_folder;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<CanvasEditor> m_editor;
};

} // namespace scene
} // namespace tarvel
