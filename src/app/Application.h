#pragma once

#include <QApplication>

#include <functional>

namespace tarvel {

// The application object. It routes the standard key combinations to the
// first responder that handles them (KeyEquivalents, ResponderChain), announces every
// release of the space bar with "SpaceBarWillGoUpNotification", and after
// every input event lets the canvas window close its undo group, so that one
// event makes one undo step.
class Application final : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);
    ~Application() override;

    // Runs after each input event from the window system has been delivered.
    void setInputEventDidFinishHandler(std::function<void()> handler) { m_inputEventDidFinish = std::move(handler); }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::function<void()> m_inputEventDidFinish;
};

} // namespace tarvel
