#pragma once

#include <QObject>

class QWidget;

namespace tarvel {

// Whether Tarvel's windows appear in the desktop's task bar and window
// switcher: with a dock icon shown they do, as an accessory (only a tray
// icon) they don't. Applies to every top-level window of the application,
// those open now and those shown later, without hiding or re-making any.
class TaskbarPresence final : public QObject {
    Q_OBJECT

public:
    explicit TaskbarPresence(QObject* parent = nullptr);
    ~TaskbarPresence() override;

    bool showsWindowsInTaskbar() const { return m_showsWindows; }
    // Switching keeps the windows that are on screen where they are, the
    // key window key and the application active when it was.
    void setShowsWindowsInTaskbar(bool shows);

    // Whether the window takes part: ordinary windows and dialogs, not
    // menus, tool tips or the tutorial arrow.
    static bool isApplicationWindow(const QWidget* widget);
    // The state last given to the window; false for a window not given one.
    static bool windowSkipsTaskbar(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _apply(QWidget* widget) const;

    bool m_showsWindows = true;
};

} // namespace tarvel
