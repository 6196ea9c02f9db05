#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

class QPropertyAnimation;
class QSystemTrayIcon;
class QTimer;

namespace tarvel {

// The arrow that rises towards the tray icon on the first start, to show
// where Tarvel lives: a borderless picture ("TutorialArrow") that lets
// every click through, fading in over one second as it rises 128 points.
// It points at the icon from below, or from above when the tray sits at the
// bottom of its screen. Without a place for the icon it is not shown.
class TutorialWindowController final : public QObject {
    Q_OBJECT

public:
    explicit TutorialWindowController(QObject* parent = nullptr);
    ~TutorialWindowController() override;

    struct Frames {
        QRect startFrame;
        QRect endFrame;
        // The arrow points down, from above the icon.
        bool pointsDown = false;
    };
    // Where the arrow starts and rests for an icon at statusItemRect, on a
    // screen whose available area is screenRect (both global, y down).
    static Frames calculateStartAndEndFrame(const QRect& statusItemRect, const QSize& arrowSize, const QRect& screenRect);
    static constexpr int riseDistance = 128;
    static constexpr int fadeInMilliseconds = 1000;

    // Shows the arrow for the icon, once the icon has a place on screen
    // (a tray host embeds it a moment after it is shown).
    void orderInWithStatusItem(QSystemTrayIcon* statusItem);
    // Takes the arrow off the screen for good.
    void orderOut();

    // The arrow window while it is shown, else null.
    QWidget* window() const { return m_window; }
    QRect endFrame() const { return m_frames.endFrame; }
    QRect startFrame() const { return m_frames.startFrame; }
    static QSize arrowSize();

signals:
    // The arrow came to rest at its end frame.
    void didFinishShowing();

private:
    void _tryToShow();
    void _followStatusItem();
    QRect _screenRectOfStatusItem() const;
    void _calculateStartAndEndFrame(const QRect& statusItemRect);

    QPointer<QSystemTrayIcon> m_statusItem;
    QPointer<QWidget> m_window;
    // Retries until the icon has a place, then, for a moment, follows it.
    QTimer* m_placeTimer = nullptr;
    QPointer<QPropertyAnimation> m_rise;
    QRect m_statusItemRect;
    Frames m_frames;
    int m_attempts = 0;
};

} // namespace tarvel
