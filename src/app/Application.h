#pragma once

#include <QApplication>
#include <QByteArray>

#include <functional>

namespace tarvel {

// The application object. It routes the standard key combinations to the
// first responder that handles them (ResponderChain), announces every
// release of the space bar with "SpaceBarWillGoUpNotification", and after
// every input event lets the canvas window close its undo group, so that one
// event makes one undo step.
class Application final : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);
    ~Application() override;

    // The action a key press sends: "copy", "paste", "cut", "undo",
    // "selectAll", "performClose", "performMiniaturize" for Ctrl with c, v,
    // x, z, a, w, m, and "redo" for Ctrl+Shift+Z; null for every other key
    // and modifier combination (Ctrl+Alt+C included).
    static QByteArray actionForKeyEquivalent(char16_t character, Qt::KeyboardModifiers modifiers);

    // Runs after each input event from the window system has been delivered.
    void setInputEventDidFinishHandler(std::function<void()> handler) { m_inputEventDidFinish = std::move(handler); }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool _routeKeyEquivalent(QObject* receiver, QEvent* event);

    std::function<void()> m_inputEventDidFinish;
};

} // namespace tarvel
