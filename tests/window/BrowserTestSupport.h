#pragma once

// Library folders with captures made in code, for the tests of the
// library strip and its thumbnails.

#include "analysis/Screenshot.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "platform/UserDefaults.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <QWidget>

#include <memory>

namespace tarvel::test {

// A capture that is easy to recognise when reduced: a diagonal gradient of
// the hue with a dark band across the middle.
inline QImage makeCapture(int width, int height, int hue)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor::fromHsv(hue, 200, 255));
    gradient.setColorAt(1, QColor::fromHsv((hue + 60) % 360, 255, 160));
    painter.fillRect(image.rect(), gradient);
    painter.fillRect(QRect(0, height * 2 / 5, width, std::max(1, height / 5)), QColor(30, 30, 40));
    return image;
}

// Stops the global thread pool from starting new jobs until release() (or
// the gate's end), so that a test can act before a queued job runs.
class PoolGate final {
public:
    PoolGate()
        : m_previousMaximum(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->waitForDone();
        pool->setMaxThreadCount(1);
        pool->start([this] {
            m_running.release();
            m_gate.acquire();
        });
        m_running.acquire();
    }
    ~PoolGate()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_previousMaximum);
    }
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_gate.release();
    }

private:
    int m_previousMaximum;
    QSemaphore m_gate;
    QSemaphore m_running;
    bool m_released = false;
};

// A library over a fresh folder, without the tips item, and helpers that
// add captures of a given size to it.
class BrowserFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString root = makeTemporaryFolder();
        libraryFolder = root + QStringLiteral("/Screenshots");
        defaults = std::make_unique<UserDefaults>(root + QStringLiteral("/settings.ini"));
        defaults->setBool(QStringLiteral("did-add-tips"), true);
        library = std::make_unique<Library>(libraryFolder, *defaults, [this] { return now; });
        Screenshot::clearCache();
    }

    void TearDown() override
    {
        // Jobs still running must not outlive the items' folders.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A new item holding the capture, not yet in the library.
    std::shared_ptr<LibraryItem> makeItem(const QImage& capture, const QString& title = {})
    {
        now = now.addSecs(1);
        std::shared_ptr<LibraryItem> item = library->newItem();
        // PNG bytes under the capture's name, as an imported file is kept.
        EXPECT_TRUE(capture.save(item->screenshotPath(), "PNG"));
        if (!title.isEmpty())
            item->setTitle(title);
        return item;
    }

    std::shared_ptr<LibraryItem> addItem(int width, int height, int hue = 200, const QString& title = {})
    {
        std::shared_ptr<LibraryItem> item = makeItem(makeCapture(width, height, hue), title);
        library->addItem(item);
        return item;
    }

    QString libraryFolder;
    std::unique_ptr<UserDefaults> defaults;
    QDateTime now = QDateTime(QDate(2024, 5, 6), QTime(9, 30));
    std::unique_ptr<Library> library;
};

} // namespace tarvel::test
