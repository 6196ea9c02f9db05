/*
 * Runs the capture helper as a child process and turns its result into a library item. A request
 * prepares a new item, starts the helper with that item's screenshot path and returns at once; the
 * rest happens in the QProcess signal handlers. When the helper ends, its output gives the two
 * drag points, and the presence of the screenshot file alone decides whether the item is added and
 * presented or discarded. A non-null m_task means that a capture is running; it is cleared before
 * captureDidEnd is emitted, so a receiver can start the next capture from its slot.
 */
#include "system/CaptureManager.h"

#include "library/Library.h"
#include "library/LibraryItem.h"
#include "platform/BuildInfo.h"
#include "platform/Log.h"
#include "platform/PhaseLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cmath>
#include <utility>

namespace tarvel {

namespace {

const QString tag = QStringLiteral("CaptureManager");
const QString captureToolName = QStringLiteral("tarvel-screencapture");

// The helper prints two short lines; anything much longer is not its report.
constexpr qsizetype maximumReportSize = 4096;

std::optional<QPointF> pointFromFields(const QList<QByteArray>& fields)
{
    bool xOK = false;
    bool yOK = false;
    const double x = fields.value(1).toDouble(&xOK);
    const double y = fields.value(2).toDouble(&yOK);
    if (!xOK || !yOK || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return QPointF(x, y);
}

} // namespace

CaptureManager::CaptureManager(Library& library, Presenter presenter, QString programPath, QObject* parent)
    : QObject(parent)
    , m_library(library)
    , m_presenter(std::move(presenter))
    , m_programPath(std::move(programPath))
{
}

CaptureManager::~CaptureManager()
{
    if (!m_task)
        return;
    // A helper still running would keep the screens grabbed.
    m_task->disconnect(this);
    // The disconnect has to come first: waitForFinished can emit finished, which would call
    // _taskDidTerminate on a manager being destroyed. The wait is limited to one second.
    m_task->kill();
    m_task->waitForFinished(1000);
}

void CaptureManager::captureSelection(QObject*)
{
    _startCapture();
}

QString CaptureManager::defaultCaptureToolPath()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QStringList candidates {
        QDir(folder).filePath(captureToolName),
        QDir(folder).filePath(QStringLiteral("../capturetool/") + captureToolName),
        QDir(folder).filePath(QString::fromUtf8(buildinfo::helperFolderFromBinDir) + u'/' + captureToolName),
    };
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    // With no runnable candidate a path is still returned; _startCapture tests it again and names
    // it in the log message.
    return QDir::cleanPath(candidates.first());
}

QStringList CaptureManager::captureToolArguments(const QString& screenshotPath)
{
    return { QStringLiteral("-s"), QStringLiteral("-x"), QStringLiteral("-i"), QStringLiteral("-ttiff"), screenshotPath };
}

QRectF CaptureManager::capturedRectFromPoints(QPointF downPoint, QPointF upPoint)
{
    // Along each axis the edges are rounded outward in the drag's direction:
    // the start down and the end up when dragging toward larger values, the
    // other way round otherwise.
    const auto edges = [](double down, double up) {
        return up > down ? std::pair(std::floor(down), std::ceil(up)) : std::pair(std::ceil(down), std::floor(up));
    };
    // A drag from (10.4, 20.6) to (3.7, 30.2) gives left 11, right 3, top 20 and bottom 31; the
    // width of -8 is then normalized to the rectangle at (3, 20) of size 8 by 11.
    const auto [left, right] = edges(downPoint.x(), upPoint.x());
    const auto [top, bottom] = edges(downPoint.y(), upPoint.y());
    return QRectF(left, top, right - left, bottom - top).normalized();
}

std::optional<CaptureManager::ReportedPoints> CaptureManager::pointsFromCaptureToolOutput(const QByteArray& output)
{
    if (output.size() > maximumReportSize)
        return std::nullopt;
    std::optional<QPointF> down;
    std::optional<QPointF> up;
    for (const QByteArray& line : output.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 3)
            return std::nullopt;
        // Any word but "press" selects the release slot for the moment; the next test rejects
        // unknown words and a second line of the same kind. The two lines may come in either
        // order.
        std::optional<QPointF>& point = fields[0] == "press" ? down : up;
        if ((fields[0] != "press" && fields[0] != "release") || point)
            return std::nullopt;
        point = pointFromFields(fields);
        if (!point)
            return std::nullopt;
    }
    if (!down || !up)
        return std::nullopt;
    return ReportedPoints { *down, *up };
}

void CaptureManager::_startCapture()
{
    // A request made during a capture is dropped, not queued, and emits no signal of its own.
    if (m_task)
        return;
    logPhase("capture-requested");
    m_currentItem = m_library.newItem();
    if (!m_currentItem || m_currentItem->basePath().isEmpty())
        return;

    const QFileInfo program(m_programPath);
    if (!program.isFile() || !program.isExecutable()) {
        _abandonCapture(QStringLiteral("The capture helper %1 is missing").arg(m_programPath));
        return;
    }

    auto* task = new QProcess(this);
    task->setProgram(m_programPath);
    task->setArguments(captureToolArguments(m_currentItem->screenshotPath()));
    // The helper's messages go where ours go; its report comes on stdout.
    task->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    task->setStandardInputFile(QProcess::nullDevice());
    // Set before start(), because a failure can be reported from within that call and the error
    // handler acts only when m_task is this task.
    m_task = task;
    // Signals of a child object reach a living manager only, on the main thread.
    connect(task, &QProcess::finished, this, [this, task] { _taskDidTerminate(task); });
    // A helper that fails to start emits no finished signal, so the capture is ended here. A crash
    // does emit finished and is left to _taskDidTerminate.
    connect(task, &QProcess::errorOccurred, this, [this, task](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && m_task == task) {
            m_task = nullptr;
            task->deleteLater();
            _abandonCapture(QStringLiteral("The capture helper %1 could not be started: %2").arg(m_programPath, task->errorString()));
        }
    });
    task->start(QIODevice::ReadOnly);
}

void CaptureManager::_taskDidTerminate(QProcess* task)
{
    if (task != m_task)
        return;
    logPhase("capture-tool-ended");
    if (const auto points = pointsFromCaptureToolOutput(task->readAllStandardOutput())) {
        m_downPoint = points->downPoint;
        m_upPoint = points->upPoint;
    }
    m_task = nullptr;
    task->deleteLater();

    const QFileInfo screenshot(m_currentItem->screenshotPath());
    if (!screenshot.exists() || screenshot.isDir()) {
        // Cancelled; the helper's exit status is not looked at.
        m_library.discardItem(m_currentItem);
        emit captureDidEnd(false);
        return;
    }
    const QRectF capturedRect = capturedRectFromPoints(m_downPoint, m_upPoint);
    m_library.addItem(m_currentItem);
    if (m_presenter)
        m_presenter(m_currentItem, capturedRect);
    emit captureDidEnd(true);
}

void CaptureManager::_abandonCapture(const QString& reason)
{
    // m_task is null in both callers by now, so isCapturing() is already false for receivers of
    // the signal.
    logMessage(tag, reason);
    m_library.discardItem(m_currentItem);
    emit captureDidEnd(false);
}

} // namespace tarvel
