#pragma once

#include "settings/Shortcut.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

class QKeyEvent;

namespace tarvel {

class ShortcutManager;

// The field in which the user sets a global shortcut: a pill that shows the
// shortcut and, while it has the keyboard focus, records the next key
// combination typed. The clear icon at its right end removes the shortcut
// without taking the focus.
//
// While it records, the keys arrive here first:
// - Tab and Shift-Tab move the focus on, plain keys are passed on unrecorded;
// - Backspace or Delete clears the shortcut and recording goes on;
// - Escape ends recording and keeps the shortcut;
// - any key with Ctrl, Alt or Super, or with Shift alone, becomes the
//   shortcut, named by its physical key, so that the same key records the
//   same code under every keyboard layout.
// Every change the user makes is reported by activated(); setShortcut() is
// silent.
//
// Tarvel's own global shortcuts are suspended while the field records, so
// that the current capture shortcut can be recorded again, or replaced by one
// of the others.
class ShortcutView final : public QWidget {
    Q_OBJECT

public:
    // The pill sits this far inside the widget, leaving room for the focus ring.
    static constexpr int focusRingMargin = 3;
    static constexpr int clearIconSize = 14;

    explicit ShortcutView(QWidget* parent = nullptr);
    ~ShortcutView() override;

    std::optional<Shortcut> shortcut() const { return m_shortcut; }
    // Redraws; the empty shortcut counts as none. Not reported by activated().
    void setShortcut(const std::optional<Shortcut>& shortcut);

    // Recording lasts as long as the field has the keyboard focus.
    bool isRecording() const { return hasFocus(); }
    // Between a press on the clear icon and its release.
    bool isMouseDownInClearIcon() const { return m_mouseDownInClearIcon; }

    // What the field shows: the shortcut's display text, else "Type
    // shortcut" while recording and "Click to record shortcut" otherwise.
    QString text() const;

    // The manager whose hot keys recording suspends; without one, the
    // process's manager once it exists.
    void setShortcutManager(ShortcutManager* manager);

    // The pill's frame within the widget.
    QRectF pillFrame() const;
    // The clear icon's rectangle for a pill frame: 18 points in from the
    // right edge, centred vertically on whole points.
    static QRectF rectOfClearIconForFrame(const QRectF& frame);
    // Whether a press at the point (widget coordinates) falls on the clear
    // icon; never without a shortcut.
    bool isPointInClearIcon(const QPointF& point) const;

    // The Shift, Ctrl (Command), Alt (Option) and Super (Control) flags of
    // the modifiers; Caps Lock, Num Lock and the keypad flag never appear.
    static quint64 modifierFlagsForModifiers(Qt::KeyboardModifiers modifiers);
    // The virtual key code of the event's physical key, or the no-key code
    // when the key has none (or the platform did not tell which key it was).
    static quint16 keyCodeForEvent(const QKeyEvent& event);

    // Records, clears or passes on a key pressed while recording; true when
    // the key was used here.
    bool performKeyEquivalent(QKeyEvent* event);

    // The clear icon, a cross in a circle filled with a vertical grey
    // gradient (darker while pressed), at the given pixels per point; made
    // once per state and ratio.
    static QImage clearIconImage(bool pressed, double devicePixelRatio);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user set or cleared the shortcut (the control's action).
    void activated();

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _setShortcutAndSendAction(const std::optional<Shortcut>& shortcut);
    void _suspendGlobalShortcuts();
    void _resumeGlobalShortcuts();

    std::optional<Shortcut> m_shortcut;
    bool m_mouseDownInClearIcon = false;
    ShortcutManager* m_shortcutManager = nullptr;
    // The manager this field suspended, to be resumed when recording ends.
    ShortcutManager* m_suspendedManager = nullptr;
};

} // namespace tarvel
