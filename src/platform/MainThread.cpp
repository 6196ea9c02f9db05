/*
 * Hands work to the thread that owns the application object, by way of that object's event queue.
 */
#include "MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace tarvel {

void runOnMainThread(std::function<void()> function)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    // Queuing defers the function even when the caller is already on that thread.
    QMetaObject::invokeMethod(application, std::move(function), Qt::QueuedConnection);
}

bool isMainThread()
{
    QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace tarvel
