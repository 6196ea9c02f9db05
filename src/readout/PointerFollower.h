#pragma once

#include <QObject>
#include <QPointF>
#include <QTimer>

#include <optional>

namespace tarvel {

// Reports where the mouse pointer goes, in Qt's virtual-desktop coordinates,
// while enabled. Over our own windows every move arrives at once through an
// application-wide event filter, drags included; elsewhere no events reach
// the application, so the pointer is also polled at display rate. The poll
// costs one pointer query per interval and runs only while enabled.
class PointerFollower final : public QObject {
    Q_OBJECT

public:
    static constexpr int pollingIntervalMilliseconds = 16;

    explicit PointerFollower(QObject* parent = nullptr);
    ~PointerFollower() override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

signals:
    void pointerMoved(QPointF position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _report(QPointF position);
    void _poll();

    QTimer m_pollTimer;
    std::optional<QPointF> m_lastPosition;
    bool m_enabled = false;
};

} // namespace tarvel
