#pragma once

#include "platform/NotificationCenter.h"
#include "system/ShortcutListener.h"

#include <QObject>

#include <memory>

namespace tarvel {

class CanvasWindowController;
class CaptureManager;
class Library;

// The commands that reach Tarvel from outside its windows, from a later
// start of the program (tarvel --capture, tarvel --show) and from the
// global shortcuts: capture a part of the screen, and show or hide the
// screenshots. It owns the capture manager, made on first use, and keeps
// the shortcut manager's hot keys those of the preferences.
//
// Main thread only.
class GlobalCommands final : public QObject, public ShortcutListener {
    Q_OBJECT

public:
    GlobalCommands(CanvasWindowController& canvasWindowController, Library& library, QObject* parent = nullptr);
    ~GlobalCommands() override;

    CaptureManager& captureManager();

    // Starts a capture unless one runs; true when one runs afterwards.
    bool captureSelection();
    // Shows the screenshots, or hides them when they are shown; false when
    // there was nothing to show.
    bool showScreenshots();

    // The capture shortcut captures, the show-screenshots one shows or
    // hides; true when either ran (both, when they are the same shortcut).
    bool performShortcut(const Shortcut& shortcut) override;

private:
    // Registers the preferences' global shortcuts. With none set, no
    // shortcut manager is made; once made, it is given every change.
    void _updateShortcuts();

    CanvasWindowController& m_canvasWindowController;
    Library& m_library;
    std::unique_ptr<CaptureManager> m_captureManager;
    NotificationToken m_preferencesToken;
};

} // namespace tarvel
