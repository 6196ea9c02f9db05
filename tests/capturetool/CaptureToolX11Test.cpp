// The real tarvel-screencapture on an X server of this test's own (so that
// no other test's windows take its pointer or keyboard), driven with
// xdotool: the frozen picture on screen, the written pixels, the printed
// points and the ways of cancelling.

#include "capturetool/Loupe.h"
#include "platform/X11ScreenGrabber.h"

#include "TestSupport.h"
#include "TiffReading.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tarvel {
namespace {

// In device pixels. The server's screen, the fixture and the reads of the screen all use it, and
// the test positions assume 639 and 479 as the last column and row.
const QSize ScreenSize(640, 480);

// Neighbouring pixels differ, so a picture shifted by one pixel is noticed: along the top row red
// goes 0, 7, 14. The inverted version differs from the plain one at every pixel, which tells a
// frozen screen from a live one.
QImage fixturePicture(bool inverted)
{
    QImage picture(ScreenSize, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = qRgb((x * 7 + y) % 256, (x + y * 13) % 256, (x * y + 91) % 256);
            // Inverting also clears the alpha byte that qRgb sets to 255, so it is put back.
            line[x] = inverted ? (~pixel | 0xff000000) : pixel;
        }
    }
    return picture;
}

// An Xvfb of its own, and a connection to it that paints the root window
// and reads back what is on screen.
class PrivateXServer {
public:
    // Starts the server and connects to it. It gives false when Xvfb does not start, ends early,
    // names no display within 20 seconds or refuses the connection; the destructor copes with each
    // of these states.
    bool start()
    {
        m_server.setProgram("Xvfb");
        // With -displayfd 1 the server picks a free display and writes its number to standard
        // output. -noreset keeps the root window's picture when the last client leaves, and -s 0
        // keeps the screen saver from blanking the screen.
        m_server.setArguments({ "-displayfd", "1", "-screen", "0", QStringLiteral("%1x%2x24").arg(ScreenSize.width()).arg(ScreenSize.height()),
            "-nolisten", "tcp", "-noreset", "-s", "0" });
        m_server.start();
        QByteArray number;
        QDeadlineTimer deadline(20000);
        // Waits for the line's end, as the number may arrive in pieces: "1" followed by "2\n" must
        // not be taken for display 1.
        while (!number.contains('\n') && !deadline.hasExpired() && m_server.state() != QProcess::NotRunning) {
            m_server.waitForReadyRead(100);
            number += m_server.readAllStandardOutput();
        }
        if (!number.contains('\n'))
            return false;
        m_display = ":" + QString::fromLatin1(number.trimmed());
        m_connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
        // xcb_connect returns a connection object even on failure, so a null check would not
        // notice it.
        if (xcb_connection_has_error(m_connection))
            return false;
        // Points into data that the connection owns, and is valid until the disconnect.
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        return true;
    }

    ~PrivateXServer()
    {
        // Null when the server never named its display. Disconnecting comes before the server is
        // told to end.
        if (m_connection)
            xcb_disconnect(m_connection);
        m_server.terminate();
        m_server.waitForFinished(5000);
    }

    const QString& display() const { return m_display; }
    xcb_connection_t* connection() const { return m_connection; }

    // A window of one colour over the root window, as another program's.
    xcb_window_t showWindow(const QRect& rect, QRgb colour)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        // The values must follow the order of the mask's bits, background pixel before
        // override-redirect. The alpha byte is cut off because the screen has 24-bit colour.
        const uint32_t values[] = { colour & 0xffffff, 1 };
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root->root, int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
            uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_root->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, window);
        // xcb queues requests. Waiting for the reply to this harmless one sends the queue and
        // makes sure that the server has dealt with everything before it, so the window is mapped
        // on return. The reply is the caller's to free, and a null one does no harm.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        return window;
    }

    void destroyWindow(xcb_window_t window)
    {
        xcb_destroy_window(m_connection, window);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    // The picture becomes the root window's background, which stays when
    // windows above it come and go.
    void paintRoot(const QImage& picture)
    {
        const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, m_root->root_depth, pixmap, m_root->root, uint16_t(picture.width()), uint16_t(picture.height()));
        const xcb_gcontext_t context = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, context, pixmap, 0, nullptr);
        // The limit is counted in units of four bytes, and half of it leaves ample room for the
        // request's header. With a limit of 65535 units that is 131070 bytes, or 51 rows of 640 ×
        // 4 bytes. At least one row keeps the loop moving.
        const int rowsPerRequest = std::max(1, int(xcb_get_maximum_request_length(m_connection) * 4 / 2 / picture.bytesPerLine()));
        for (int top = 0; top < picture.height(); top += rowsPerRequest) {
            // The last strip takes what is left: with 51 rows per request, nine strips cover 459
            // rows and the tenth holds 21.
            const int rows = std::min(rowsPerRequest, picture.height() - top);
            xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, context, uint16_t(picture.width()), uint16_t(rows), 0, int16_t(top), 0,
                m_root->root_depth, uint32_t(rows * picture.bytesPerLine()), picture.constScanLine(top));
        }
        // Setting the background does not repaint by itself, so the clearing follows; a width and
        // height of 0 reach to the window's far edges. The server keeps the pixmap's contents for
        // the background, so the pixmap can be freed right after.
        xcb_change_window_attributes(m_connection, m_root->root, XCB_CW_BACK_PIXMAP, &pixmap);
        xcb_clear_area(m_connection, 0, m_root->root, 0, 0, 0, 0);
        xcb_free_gc(m_connection, context);
        xcb_free_pixmap(m_connection, pixmap);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    // Another client's active grab, as a key held down on a global shortcut
    // makes one.
    bool grabKeyboard()
    {
        // True just for a grab that succeeded. If another client already holds the keyboard the
        // reply still arrives but carries a different status.
        std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> reply(
            xcb_grab_keyboard_reply(m_connection,
                xcb_grab_keyboard(m_connection, 0, m_root->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr),
            &std::free);
        return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }

    void ungrabKeyboard()
    {
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        // The round trip makes sure the keyboard is free on return, so a program waiting for it
        // can have it at once.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    // Reads the whole root window with the windows on it, or returns a null image when the server
    // sends no reply.
    QImage screen()
    {
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(m_connection,
                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root->root, 0, 0, uint16_t(ScreenSize.width()),
                    uint16_t(ScreenSize.height()), ~0u),
                nullptr),
            &std::free);
        if (!reply)
            return {};
        QImage image(xcb_get_image_data(reply.get()), ScreenSize.width(), ScreenSize.height(), ScreenSize.width() * 4, QImage::Format_RGB32);
        // The image merely wraps the reply's memory, which is freed on return, so the pixels have
        // to be copied.
        return image.copy();
    }

private:
    QProcess m_server;
    QString m_display;
    // Null until start() has connected, which the destructor relies on.
    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_root = nullptr;
};

// One run of the program, its standard error read as it comes.
class ToolRun {
public:
    // Starts the program straight away with the four options and the path. The scale is the number
    // of device pixels per point, so it decides the points the program prints.
    ToolRun(const QString& display, const QString& path, qreal scale, const QString& outputFile = {})
    {
        // Has to be set before the start. With a file, output() has nothing to read.
        if (!outputFile.isEmpty())
            m_process.setStandardOutputFile(outputFile);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("QT_SCREEN_SCALE_FACTORS", QString::number(scale));
        // Qt multiplies this factor with the per-screen one, so an inherited value would change
        // the scale under test.
        environment.remove("QT_SCALE_FACTOR");
        // The waits below and phases() depend on the tarvel-phase lines in standard error.
        environment.insert("TARVEL_PHASE_LOG", "1");
        // Options already in the environment win over the suppression file named here.
        if (!environment.contains("LSAN_OPTIONS"))
            environment.insert("LSAN_OPTIONS", "suppressions=" + test::sourcePath("support/lsan.supp"));
        m_process.setProcessEnvironment(environment);
        m_process.start(qEnvironmentVariable("TARVEL_SCREENCAPTURE"), { "-s", "-x", "-i", "-ttiff", path });
    }

    // A test that stops at a failed assertion leaves the program running with the pointer and
    // keyboard held. Killing it and waiting for its end frees them for the next test on the same
    // server.
    ~ToolRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // The windows are on screen and hold the keyboard and pointer.
    bool waitUntilReady()
    {
        // Both lines are needed, in either order: windows alone may not have the input yet, and a
        // grab alone may come before there is anything to see.
        return waitFor([this] { return m_errors.contains("tarvel-phase capture-windows-shown") && m_errors.contains("tarvel-phase capture-grabbed"); });
    }

    bool waitUntilShown()
    {
        return waitFor([this] { return m_errors.contains("tarvel-phase capture-windows-shown"); });
    }

    bool waitUntilGrabbed()
    {
        return waitFor([this] { return m_errors.contains("tarvel-phase capture-grabbed"); });
    }

    // Reads what has come so far.
    const QByteArray& errorsSoFar()
    {
        // Gives new text at most 10 ms to arrive, then adds it to what earlier reads took, since
        // reading empties the process's buffer.
        m_process.waitForReadyRead(10);
        m_errors += m_process.readAllStandardError();
        return m_errors;
    }

    // Also collects the last of standard error, so errors() and phases() are complete afterwards.
    // It is meant for one call per run, because QProcess answers false for a process whose end it
    // has already seen.
    bool waitUntilFinished()
    {
        const bool finished = m_process.waitForFinished(20000);
        m_errors += m_process.readAllStandardError();
        return finished;
    }

    // Meaningful once the program has finished; a crash gives -1, which no test expects.
    int exitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }
    // Reading takes the text away, so a second call would return nothing.
    QByteArray output() { return m_process.readAllStandardOutput(); }
    const QByteArray& errors() const { return m_errors; }

    // The phases the program logged, in order.
    QStringList phases() const
    {
        QStringList names;
        for (const QByteArray& line : m_errors.split('\n')) {
            // The name is the second word of such a line; whatever follows it is dropped, and
            // lines of other kinds are skipped.
            if (line.startsWith("tarvel-phase "))
                names.append(QString::fromLatin1(line.split(' ').value(1)));
        }
        return names;
    }

private:
    // Tests the condition again after each read and before looking at the process's state, so a
    // line written just before the program ends still counts. It gives up after 20 seconds, or as
    // soon as the program has ended without the condition being met.
    bool waitFor(const std::function<bool()>& condition)
    {
        QDeadlineTimer deadline(20000);
        while (!condition()) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(50);
            m_errors += m_process.readAllStandardError();
        }
        return true;
    }

    QProcess m_process;
    QByteArray m_errors;
};

// The suite's tests share one X server, so what a test leaves behind there, such as a held button
// or a grab, reaches the next one. SetUp restores the root picture and the pointer's place;
// buttons and grabs are for the tests to release.
class CaptureToolOnX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new PrivateXServer;
        // After a failed start the pointer stays null, and SetUp turns that into a failure of each
        // test with a message.
        if (!server->start()) {
            delete server;
            server = nullptr;
        }
    }

    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariable("TARVEL_SCREENCAPTURE").isEmpty()) << "run through ctest, which names the program";
        ASSERT_NE(server, nullptr) << "Xvfb did not start";
        folder = test::makeTemporaryFolder();
        path = folder + "/screenshot.tiff";
        server->paintRoot(fixture);
        // Gives every test the same starting place, far from where the last one left the pointer.
        xdotool({ "mousemove", "600", "460" });
    }

    // An assertion that fails in here ends this helper and marks the test as failed, but the
    // caller carries on. It returns nothing because gtest's fatal assertions need a void function.
    static void xdotool(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", server->display());
        process.setProcessEnvironment(environment);
        process.start("xdotool", arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    }

    // Polls the screen until it shows what the predicate wants.
    static bool screenShows(const std::function<bool(const QImage&)>& predicate)
    {
        // The program draws some time after xdotool has returned, so a single look could come too
        // early. The screen is read about every 30 ms for up to 10 seconds.
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (predicate(server->screen()))
                return true;
            QThread::msleep(30);
        }
        return false;
    }

    QStringList folderEntries() const { return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    static PrivateXServer* server;
    const QImage fixture = fixturePicture(false);
    QString folder;
    QString path;
};

PrivateXServer* CaptureToolOnX11::server = nullptr;

// Whether every pixel of the area but those of the excluded rectangle is as
// in the fixture.
bool showsFixture(const QImage& screen, const QImage& fixture, const QRect& area, const QRect& excluded)
{
    // bottom() and right() are the last row and column inside the rectangle, hence the <=. The
    // area has to lie within both pictures.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!excluded.contains(x, y) && screen.pixel(x, y) != fixture.pixel(x, y))
                return false;
        }
    }
    return true;
}

// Whether the pixel is the fixture's under a light shade of black.
bool isShaded(QRgb shown, QRgb original)
{
    // Black at an opacity of 80 in 255 leaves 175 in 255 of each channel: 255 becomes 175 and 100
    // becomes 68. A difference of 2 is allowed for the rounding of the drawing.
    const auto near = [](int value, int expected) { return std::abs(value - expected) <= 2; };
    const auto shade = [](int channel) { return channel * 175 / 255; };
    return near(qRed(shown), shade(qRed(original))) && near(qGreen(shown), shade(qGreen(original)))
        && near(qBlue(shown), shade(qBlue(original)));
}

TEST_F(CaptureToolOnX11, ADragWritesTheFrozenPixelsAndPrintsTheirEdgesInPoints)
{
    struct Case {
        qreal scale;
        QPoint from;
        QPoint to;
        QRect pixels;
        QByteArray output;
    };
    // Positions and pixels are in device pixels, the output in points: at scale 2 a press at
    // column 101 prints 50.5. The release column is the selection's edge and not part of it, so 10
    // to 110 takes columns 10 to 109. Dragging up and left gives a normal rectangle, while the
    // output keeps press before release.
    const Case cases[] = {
        { 1, { 10, 20 }, { 110, 70 }, { 10, 20, 100, 50 }, "press 10 20\nrelease 110 70\n" },
        { 1, { 300, 200 }, { 250, 150 }, { 250, 150, 50, 50 }, "press 300 200\nrelease 250 150\n" },
        // At the last column and row the pointer has reached the screen's
        // edge, so they are selected too.
        { 1, { 600, 400 }, { 639, 479 }, { 600, 400, 40, 80 }, "press 600 400\nrelease 640 480\n" },
        { 2, { 101, 51 }, { 301, 151 }, { 101, 51, 200, 100 }, "press 50.5 25.5\nrelease 150.5 75.5\n" },
        { 2, { 400, 300 }, { 0, 0 }, { 0, 0, 400, 300 }, "press 200 150\nrelease 0 0\n" },
        { 1.5, { 301, 201 }, { 401, 251 }, { 301, 201, 100, 50 }, "press 200.66666666666666 134\nrelease 267.3333333333333 167.33333333333334\n" },
    };
    const QImage changed = fixturePicture(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("scale %1, from %2,%3 to %4,%5").arg(c.scale).arg(c.from.x()).arg(c.from.y()).arg(c.to.x()).arg(c.to.y()).toStdString());
        // Undoes the previous case, which left the inverted picture on the root window and a file
        // in the folder.
        server->paintRoot(fixture);
        QFile::remove(path);
        ToolRun run(server->display(), path, c.scale);
        ASSERT_TRUE(run.waitUntilReady()) << run.errors().constData();

        // The screen changes under the windows, which keep showing it as it
        // was, pixel for pixel, but for the loupe beside the pointer.
        server->paintRoot(changed);
        xdotool({ "mousemove", QString::number(c.from.x()), QString::number(c.from.y()) });
        // The loupe covers part of the picture, so its rectangle is left out of the comparison.
        // Loupe::rect has to be given the same pointer, screen size and scale as the program uses.
        const QRect loupeAtStart = Loupe::rect(c.from, ScreenSize, c.scale);
        EXPECT_TRUE(screenShows([&](const QImage& screen) { return showsFixture(screen, fixture, QRect(QPoint(0, 0), ScreenSize), loupeAtStart); }));

        xdotool({ "mousedown", "1" });
        xdotool({ "mousemove", QString::number(c.to.x()), QString::number(c.to.y()) });
        // While dragging: the selected pixels as they were, the rest shaded.
        const bool left = c.to.x() < c.from.x();
        const bool up = c.to.y() < c.from.y();
        const Qt::Corner corner = up ? (left ? Qt::TopLeftCorner : Qt::TopRightCorner) : (left ? Qt::BottomLeftCorner : Qt::BottomRightCorner);
        const QRect loupe = Loupe::rect(c.to, ScreenSize, c.scale, corner);
        // Nothing is checked for shading within 60 pixels of the selection or near the loupe. In
        // the first case the margin alone spans −50 to 169 by −40 to 129, so the point (1, 1) is
        // dropped.
        const QRect clear = c.pixels.adjusted(-60, -60, 60, 60) | loupe;
        QList<QPoint> outside;
        for (const QPoint corner : { QPoint(1, 1), QPoint(638, 1), QPoint(1, 478), QPoint(638, 478), QPoint(320, 1), QPoint(1, 240) }) {
            if (!clear.contains(corner))
                outside.append(corner);
        }
        // One predicate tests the clear selection and the shaded surroundings, so both have to
        // hold in the same reading of the screen.
        EXPECT_TRUE(screenShows([&](const QImage& screen) {
            if (!showsFixture(screen, fixture, c.pixels, loupe))
                return false;
            for (const QPoint& point : outside) {
                if (!isShaded(screen.pixel(point), fixture.pixel(point)))
                    return false;
            }
            return true;
        }));
        xdotool({ "mouseup", "1" });

        ASSERT_TRUE(run.waitUntilFinished());
        EXPECT_EQ(run.exitCode(), 0) << run.errors().constData();
        EXPECT_EQ(run.output(), c.output);
        // The stamps the latency benchmark reads, in the order things happen;
        // the grab may come before or after the windows show.
        QStringList phases = run.phases();
        // removeAll returns how many it took out. This checks that the grab was logged once and
        // removes it, leaving phases whose order is fixed.
        EXPECT_EQ(phases.removeAll("capture-grabbed"), 1);
        EXPECT_EQ(phases.join(' '), "capture-tool-started capture-frozen capture-windows-shown capture-released capture-written");
        const test::TiffContents contents = test::readTiff(path);
        ASSERT_TRUE(contents.isValid);
        EXPECT_EQ(contents.samplesPerPixel, 3);
        // Compared with the plain fixture although the root window has shown the inverted one
        // since before the drag: the file must come from the frozen copy.
        EXPECT_EQ(contents.pixels, fixture.copy(c.pixels).convertToFormat(QImage::Format_RGB888));
        // No temporary file may remain beside the picture.
        EXPECT_EQ(folderEntries(), QStringList { "screenshot.tiff" });
    }
}

TEST_F(CaptureToolOnX11, CancellingWritesAndPrintsNothing)
{
    struct Case {
        const char* name;
        QList<QStringList> steps;
    };
    // The last case ends 200 rows lower but in the press column, so the selection has no width and
    // counts as cancelled, like a click without movement.
    const Case cases[] = {
        { "Escape", { { "key", "Escape" } } },
        { "Escape while dragging", { { "mousemove", "100", "100" }, { "mousedown", "1" }, { "mousemove", "200", "200" }, { "key", "Escape" } } },
        { "a right click", { { "mousemove", "100", "100" }, { "click", "3" } } },
        { "a right click while dragging", { { "mousemove", "100", "100" }, { "mousedown", "1" }, { "mousemove", "200", "200" }, { "click", "3" } } },
        { "a click without moving", { { "mousemove", "100", "100" }, { "click", "1" } } },
        { "a drag back to the press column", { { "mousemove", "100", "100" }, { "mousedown", "1" }, { "mousemove", "200", "200" }, { "mousemove", "100", "300" }, { "mouseup", "1" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolRun run(server->display(), path, 1);
        ASSERT_TRUE(run.waitUntilReady()) << run.errors().constData();
        for (const QStringList& step : c.steps)
            xdotool(step);
        ASSERT_TRUE(run.waitUntilFinished());
        // Status 1 is for a cancelled capture, apart from 3 for one that failed.
        EXPECT_EQ(run.exitCode(), 1) << run.errors().constData();
        EXPECT_TRUE(run.output().isEmpty());
        EXPECT_FALSE(run.phases().contains("capture-written"));
        EXPECT_TRUE(folderEntries().isEmpty()) << qPrintable(folderEntries().join(' '));
        // Some cases end while button 1 is still down. The server remembers that beyond the
        // program's end, so it is released here for the next case.
        xdotool({ "mouseup", "1" });
        // The screen is the desktop's again.
        EXPECT_TRUE(screenShows([&](const QImage& screen) { return screen == fixture; }));
    }
}

// The key press that starts a capture through a global shortcut holds the
// keyboard until the keys are let go; the program waits for it, a while.
TEST_F(CaptureToolOnX11, WaitsForTheKeyboardThatAnotherClientHolds)
{
    // Taken before the program starts, so its first attempt at the keyboard is bound to fail.
    ASSERT_TRUE(server->grabKeyboard());
    ToolRun run(server->display(), path, 1);
    ASSERT_TRUE(run.waitUntilShown()) << run.errors().constData();
    // Half a second with the windows on screen gives the program time for a grab it must not get
    // yet.
    QThread::msleep(500);
    EXPECT_FALSE(run.errorsSoFar().contains("capture-grabbed"));
    server->ungrabKeyboard();
    ASSERT_TRUE(run.waitUntilGrabbed()) << run.errors().constData();
    // The key takes effect as a cancel, which shows that the keyboard has really passed to the
    // program.
    xdotool({ "key", "Escape" });
    ASSERT_TRUE(run.waitUntilFinished());
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(CaptureToolOnX11, GivesUpWhenTheKeyboardStaysHeld)
{
    ASSERT_TRUE(server->grabKeyboard());
    ToolRun run(server->display(), path, 1);
    // Nothing is sent to the program; it has to give up by itself within the 20 seconds this call
    // waits.
    ASSERT_TRUE(run.waitUntilFinished());
    // Released before the checks, so the shared server's keyboard is free for later tests whatever
    // they find.
    server->ungrabKeyboard();
    EXPECT_EQ(run.exitCode(), 3);
    EXPECT_TRUE(run.errors().contains("tarvel-screencapture: another program holds the keyboard")) << run.errors().constData();
    EXPECT_TRUE(run.output().isEmpty());
    EXPECT_TRUE(folderEntries().isEmpty());
}

// A selection window taken off the screen no longer holds the keyboard and
// pointer: the capture is cancelled rather than left without input.
TEST_F(CaptureToolOnX11, LosingAWindowCancels)
{
    ToolRun run(server->display(), path, 1);
    ASSERT_TRUE(run.waitUntilReady()) << run.errors().constData();
    // The button stays down, so the window is lost in the middle of a drag.
    xdotool({ "mousemove", "100", "100", "mousedown", "1", "mousemove", "200", "200" });
    // The anchors match the exact window name, and %@ applies the unmapping to all windows found,
    // not just the first.
    xdotool({ "search", "--name", "^tarvel-screencapture$", "windowunmap", "%@" });
    ASSERT_TRUE(run.waitUntilFinished());
    // The drag was never finished, so the button is let go here for the tests that follow.
    xdotool({ "mouseup", "1" });
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_TRUE(run.errors().contains("the keyboard and pointer are no longer held")) << run.errors().constData();
    EXPECT_TRUE(run.output().isEmpty());
    EXPECT_TRUE(folderEntries().isEmpty());
}

// Without its two points a written picture would be shown in the wrong
// place, so it is not kept.
TEST_F(CaptureToolOnX11, APictureWhosePointsCannotBePrintedIsNotKept)
{
    // Every write to /dev/full fails as on a full disk.
    ToolRun run(server->display(), path, 1, "/dev/full");
    ASSERT_TRUE(run.waitUntilReady()) << run.errors().constData();
    // A complete, valid drag, so the failure can come from nothing but the printing.
    xdotool({ "mousemove", "100", "100", "mousedown", "1", "mousemove", "200", "200", "mouseup", "1" });
    ASSERT_TRUE(run.waitUntilFinished());
    EXPECT_EQ(run.exitCode(), 3);
    EXPECT_TRUE(run.errors().contains("cannot print the points")) << run.errors().constData();
    // The run fails with status 3 and the folder is empty, so no picture is left without its
    // points.
    EXPECT_TRUE(folderEntries().isEmpty());
}

// Whether the pictures hold the same colours (the X server leaves the
// fourth byte of 24-bit pixels as it likes).
bool sameColours(const QImage& shown, const QImage& expected)
{
    // Comes first because the loops read both pictures at the same positions; it also makes a null
    // image count as different.
    if (shown.size() != expected.size())
        return false;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if ((shown.pixel(x, y) & 0xffffff) != (expected.pixel(x, y) & 0xffffff))
                return false;
        }
    }
    return true;
}

// The freezing copies what is on screen, other programs' windows included,
// and reads it back exactly, through pixmaps as well as straight from the
// root window.
TEST_F(CaptureToolOnX11, TheScreenIsCopiedAndReadWithTheWindowsOnIt)
{
    const QRect windowRect(50, 60, 100, 80);
    const xcb_window_t window = server->showWindow(windowRect, qRgb(0x12, 0x34, 0x56));
    // What the screen should look like, made by hand: the fixture with the window's rectangle
    // filled in its colour.
    QImage expected = fixture.copy();
    for (int y = windowRect.top(); y <= windowRect.bottom(); ++y) {
        for (int x = windowRect.left(); x <= windowRect.right(); ++x)
            expected.setPixel(x, y, qRgb(0x12, 0x34, 0x56));
    }
    // The whole screen, a part that contains the window, and a strip in the bottom right corner
    // that ends exactly at 640 and 480.
    const QList<QRect> rects = { QRect(QPoint(0, 0), ScreenSize), QRect(30, 40, 200, 150), QRect(600, 470, 40, 10) };

    // Must happen while the window is up, since the copies are to include it.
    const QList<quint32> pixmaps = X11ScreenGrabber::copyRootToPixmaps(server->connection(), rects);
    ASSERT_EQ(pixmaps.size(), rects.size());
    // The copies stay as they were when the screen changes.
    server->destroyWindow(window);
    server->paintRoot(fixturePicture(true));
    QList<QSize> sizes;
    for (const QRect& rect : rects)
        sizes.append(rect.size());
    // A pixmap's id does not tell its size, so the sizes go along in the same order as the
    // rectangles.
    const QList<QImage> pictures = X11ScreenGrabber::readPixmaps(server->connection(), pixmaps, sizes);
    ASSERT_EQ(pictures.size(), rects.size());
    for (qsizetype index = 0; index < rects.size(); ++index)
        EXPECT_TRUE(sameColours(pictures.at(index), expected.copy(rects.at(index)))) << index;
    // The copies live in the server until they are freed, which is left to the caller.
    X11ScreenGrabber::freePixmaps(server->connection(), pixmaps);

    // Restores the earlier screen, so that reading straight from the root window can be held
    // against the same expected picture.
    const xcb_window_t again = server->showWindow(windowRect, qRgb(0x12, 0x34, 0x56));
    server->paintRoot(fixture);
    for (const QRect& rect : rects)
        EXPECT_TRUE(sameColours(X11ScreenGrabber::grabRoot(server->connection(), rect), expected.copy(rect)));
    // Columns 600 to 699 go beyond the screen's 640. Such a rectangle gives a null image here and
    // an empty list below, not a picture cut to fit.
    EXPECT_TRUE(X11ScreenGrabber::grabRoot(server->connection(), QRect(600, 400, 100, 10)).isNull());
    EXPECT_TRUE(X11ScreenGrabber::copyRootToPixmaps(server->connection(), { QRect(600, 400, 100, 10) }).isEmpty());
    server->destroyWindow(again);
}

} // namespace
} // namespace tarvel
