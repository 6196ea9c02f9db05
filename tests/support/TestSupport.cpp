/*
 * Helpers that wait on the event loop, hand out throwaway folders and locate fixtures.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

namespace tarvel::test {

bool processEventsUntil(const std::function<bool()>& predicate, int timeoutMilliseconds)
{
    QDeadlineTimer deadline(timeoutMilliseconds);
    // The predicate is asked before the deadline, so a condition already met succeeds even with no
    // time left.
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    return true;
}

QString makeTemporaryFolder()
{
    // QTemporaryDir deletes its folder when destroyed; the static list keeps each one until exit.
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    folders.push_back(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tarvel-test-XXXXXX"));
    return folders.back()->path();
}

QString sourcePath(const QString& relativePath)
{
    return qEnvironmentVariable("TARVEL_SOURCE_DIR") + "/tests/" + relativePath;
}

} // namespace tarvel::test
