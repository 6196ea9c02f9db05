#pragma once

#include <QString>
#include <QWidget>

namespace tarvel {

// Stands over the canvas area while the shown capture's image cannot be
// shown (a missing, unreadable or far too large file), saying so and why,
// so that an empty canvas is not taken for an empty capture. It follows the
// size of the area it covers and lets the mouse through.
class CaptureUnavailableView final : public QWidget {
    Q_OBJECT

public:
    explicit CaptureUnavailableView(QWidget* area);

    // The second line: why the image at that path cannot be shown.
    static QString reasonForScreenshotPath(const QString& path);
    static QString title();

    QString reason() const { return m_reason; }
    void setReason(const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_reason;
};

} // namespace tarvel
