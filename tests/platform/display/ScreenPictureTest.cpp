#include "platform/ScreenPicture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>

namespace tarvel {
namespace {

// A window of distinct colours in its quarters, so that swapped channels,
// rows or an offset all show.
class QuartersWindow final : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int halfWidth = width() / 2;
        const int halfHeight = height() / 2;
        painter.fillRect(0, 0, halfWidth, halfHeight, QColor(200, 30, 10));
        painter.fillRect(halfWidth, 0, width() - halfWidth, halfHeight, QColor(10, 190, 40));
        painter.fillRect(0, halfHeight, halfWidth, height() - halfHeight, QColor(20, 60, 230));
        painter.fillRect(halfWidth, halfHeight, width() - halfWidth, height() - halfHeight, QColor(250, 240, 5));
    }
};

// The shared-memory picture of the screen is what Qt's own grab sees, pixel
// for pixel, including a window at a known place.
TEST(ScreenPicture, IsWhatQtsGrabOfTheScreenShows)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "not on X11";
    QuartersWindow window;
    window.setFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    window.setGeometry(screen->geometry().left() + 40, screen->geometry().top() + 30, 200, 120);
    window.show();
    QElapsedTimer timer;
    timer.start();
    while (!window.isExposed() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(window.isExposed());
    // Let the first frame reach the server.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    const QImage expected = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = ScreenPicture::grab(screen).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), expected.size());
    EXPECT_EQ(picture, expected);
    EXPECT_EQ(QColor(picture.pixel(40 + 10, 30 + 10)), QColor(200, 30, 10));
    EXPECT_EQ(QColor(picture.pixel(40 + 190, 30 + 110)), QColor(250, 240, 5));
    EXPECT_TRUE(ScreenPicture::grab(nullptr).isNull());
}

} // namespace
} // namespace tarvel
