#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;
class QPoint;
class QWidget;

namespace tarvel {

class CanvasWindowController;

// The canvas window's menus, made from the command table (CanvasCommands):
// the application (import, close, quit), Edit (undo, redo, copy, duplicate,
// delete, export), View (zoom, guides, scale), Tools (the tools, grapple
// help) and Captures (previous, next, delete). They show the key
// equivalents the window answers; the keys themselves are handled by the
// window, not by the menus, so that each key does exactly what the table
// says. In windowed mode they form the window's menu bar, in overlay mode
// the menu of the top bar's menu button.
class CanvasWindowMenu final : public QObject {
    Q_OBJECT

public:
    explicit CanvasWindowMenu(CanvasWindowController& controller);
    ~CanvasWindowMenu() override;

    QList<QMenu*> menus() const { return m_menus; }
    // All menus as submenus of one.
    QMenu* popupMenu() const { return m_popupMenu; }
    void installInMenuBar(QMenuBar* menuBar) const;
    // Validates and shows the pop-up menu below the widget, right-aligned
    // with it (the top bar's menu button), or at a global point.
    void popUpBelowRightEdgeOf(QWidget* widget);
    void popUpAt(const QPoint& globalPoint);

    // The item whose command has that name ("copy", "toggleGuides", ...);
    // tools are "tool:NAME", scales "scale:N".
    QAction* actionNamed(const QByteArray& name) const;

    // Brings titles, checks and enabled states up to date.
    void validate();

private:
    QMenu* _addMenu(const QString& title);

    CanvasWindowController& m_controller;
    QList<QMenu*> m_menus;
    QMenu* m_popupMenu = nullptr;
    QHash<QByteArray, QPointer<QAction>> m_actions;
};

} // namespace tarvel
