#pragma once

#include "capturetool/FrozenScreens.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

namespace tarvel {

class SelectionWindow;

// One interactive capture: the selection windows over the frozen screens,
// the keyboard and pointer grabs, the drag, and its end. A release with a
// selection writes the file and prints the two points; Escape, a right
// click, a press and release on the same pixel or losing the grab cancel.
class SelectionSession final : public QObject {
    Q_OBJECT
public:
    // How the program ends.
    enum Status { Written = 0, Cancelled = 1, Failed = 3 };

    SelectionSession(FrozenScreens screens, QString path, QObject* parent = nullptr);
    ~SelectionSession() override;

    // Shows a window over every screen.
    void show();

    qsizetype windowCount() const { return qsizetype(m_windows.size()); }
    SelectionWindow* window(qsizetype area) const { return m_windows.at(size_t(area)).get(); }

    // Input from the windows: positions in the points of the window that
    // received them.
    void pointerPressed(int area, QPointF local, Qt::MouseButton button);
    void pointerMoved(int area, QPointF local);
    void pointerReleased(int area, QPointF local, Qt::MouseButton button);
    void keyPressed(int key);
    void windowPainted(int area);
    void windowHidden(int area);

signals:
    void finished(int status);

private:
    enum class State { Choosing, Dragging, Done };

    void _tryGrab();
    void _showPointer(QPoint position);
    void _showSelection();
    void _write();
    void _finish(Status status, const QString& message = {});

    FrozenScreens m_screens;
    QString m_path;
    std::vector<std::unique_ptr<SelectionWindow>> m_windows;
    State m_state = State::Choosing;
    int m_pressArea = -1;
    QPoint m_press;
    QPoint m_release;
    int m_paintedWindows = 0;
    bool m_shownLogged = false;
    bool m_keyboardGrabbed = false;
    bool m_pointerGrabbed = false;
    QTimer m_grabTimer;
    QElapsedTimer m_grabClock;
};

} // namespace tarvel
