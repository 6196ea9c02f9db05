#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QProcess>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tarvel {

class Library;
class LibraryItem;

// Takes one screen capture at a time with the capture helper
// (tarvel-screencapture): the helper freezes the screens, lets the user drag
// a rectangle, writes the selected pixels into a new library item's
// "screenshot.tiff" and reports where the button went down and came up.
// A written file becomes an item of the library, presented over the
// captured rectangle; anything else throws the prepared item away.
//
// Main thread only.
class CaptureManager final : public QObject {
    Q_OBJECT

public:
    // Shows a new capture: the item and the captured rectangle in global
    // coordinates.
    using Presenter = std::function<void(const std::shared_ptr<LibraryItem>& item, const QRectF& globalRect)>;

    // The helper at programPath (by default the one found beside the
    // running executable) writes into items of the library.
    CaptureManager(Library& library, Presenter presenter, QString programPath = defaultCaptureToolPath(), QObject* parent = nullptr);
    ~CaptureManager() override;

    // Starts a capture unless one is running.
    void captureSelection(QObject* sender = nullptr);
    bool isCapturing() const { return m_task != nullptr; }
    // The item prepared for the current or the last capture.
    std::shared_ptr<LibraryItem> currentItem() const { return m_currentItem; }
    QString programPath() const { return m_programPath; }

    // The helper beside the running executable, in the build tree's helper
    // folder or in the installed layout's libexec folder, whichever exists
    // first; the first of them when none does.
    static QString defaultCaptureToolPath();
    static QStringList captureToolArguments(const QString& screenshotPath);

    // The smallest rectangle with whole-point edges holding both points.
    static QRectF capturedRectFromPoints(QPointF downPoint, QPointF upPoint);

    // The helper's report: exactly the lines "press X Y" and "release X Y".
    struct ReportedPoints {
        QPointF downPoint;
        QPointF upPoint;
    };
    static std::optional<ReportedPoints> pointsFromCaptureToolOutput(const QByteArray& output);

signals:
    // After each capture, presented or not.
    void captureDidEnd(bool presented);

private:
    void _startCapture();
    void _taskDidTerminate(QProcess* task);
    void _abandonCapture(const QString& reason);

    Library& m_library;
    Presenter m_presenter;
    const QString m_programPath;
    QPointer<QProcess> m_task;
    std::shared_ptr<LibraryItem> m_currentItem;
    // The last press and release the helper reported; kept between captures.
    QPointF m_downPoint;
    QPointF m_upPoint;
};

} // namespace tarvel
