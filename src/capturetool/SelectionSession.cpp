/*
 * Carries one capture from the frozen screens to a picture file and two printed points. show()
 * maps one window per screen, takes the keyboard and pointer through the first of them and then
 * fetches the pixels. The pointer handlers turn window points into device positions and move the
 * state from Choosing to Dragging; the press, the release and the press screen they store are what
 * both the drawing and the writing read. Each ending goes through _finish(), where the first call
 * sets the status and later ones do nothing.
 */
#include "capturetool/SelectionSession.h"

#include "capturetool/SelectionWindow.h"
#include "capturetool/TiffWriter.h"
#include "platform/X11ScreenGrabber.h"
#include "platform/PhaseLog.h"
#include "platform/X11Connection.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

namespace tarvel {

namespace {

// How long to wait for the keyboard and pointer: the key press that started
// the capture may still hold a passive grab of the keyboard until the keys
// are let go.
constexpr int GrabPatienceMilliseconds = 5000;
constexpr int GrabRetryMilliseconds = 20;

} // namespace

SelectionSession::SelectionSession(FrozenScreens screens, QString path, QObject* parent)
    : QObject(parent)
    , m_screens(std::move(screens))
    , m_path(std::move(path))
{
    // Reads m_screens, as the parameter has been moved from by now. A window's index in m_windows
    // is its area number, which it hands back with its events.
    for (qsizetype area = 0; area < m_screens.count(); ++area)
        m_windows.push_back(std::make_unique<SelectionWindow>(this, int(area), m_screens.screen(area), m_screens.picture(area)));
    m_grabTimer.setInterval(GrabRetryMilliseconds);
    connect(&m_grabTimer, &QTimer::timeout, this, &SelectionSession::_tryGrab);
    // The frozen pictures no longer match screens that come, go or move.
    const auto screensChanged = [this] { _finish(Cancelled, QStringLiteral("the screens changed during the capture")); };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, screensChanged);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, screensChanged);
}

// Defined here, where SelectionWindow is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete one.
SelectionSession::~SelectionSession() = default;

// The order matters: backgrounds are set before mapping so that the server can paint them at once,
// and the grabs are tried before the pixels are read, so input is not left waiting for that
// transfer.
void SelectionSession::show()
{
    bool backgrounds = true;
    // The call stands left of && so that it runs for each window, even after an earlier one has
    // failed.
    for (size_t index = 0; index < m_windows.size(); ++index)
        backgrounds = m_windows[index]->showPixmapAsBackground(m_screens.pixmap(qsizetype(index))) && backgrounds;
    for (const auto& window : m_windows)
        window->show();
    // If a background is missing, windowPainted() logs this phase instead, after the last window's
    // first paint.
    if (backgrounds) {
        // The server paints a window's background as it maps it.
        if (xcb_connection_t* connection = qtX11Connection())
            X11ScreenGrabber::sync(connection);
        logPhase("capture-windows-shown");
        m_shownLogged = true;
    }
    _tryGrab();
    // While the frozen screens show, their pixels come over for the loupe
    // and the file.
    QString error;
    if (!m_screens.readPictures(&error)) {
        _finish(Failed, error);
        return;
    }
    for (size_t index = 0; index < m_windows.size(); ++index)
        m_windows[index]->setPicture(m_screens.picture(qsizetype(index)));
}

// Called once by show(), then by the timer until both grabs are held. Each success is remembered,
// so if the pointer was granted at first and the keyboard was not, later ticks ask for the
// keyboard alone.
void SelectionSession::_tryGrab()
{
    if (m_state == State::Done) {
        m_grabTimer.stop();
        return;
    }
    // One window holds both grabs, so every event reaches it, in its own
    // coordinates even over the other screens.
    SelectionWindow* grabber = m_windows.front().get();
    if (!m_keyboardGrabbed)
        m_keyboardGrabbed = grabber->setKeyboardGrabEnabled(true);
    if (!m_pointerGrabbed)
        m_pointerGrabbed = grabber->setMouseGrabEnabled(true);
    if (m_keyboardGrabbed && m_pointerGrabbed) {
        m_grabTimer.stop();
        logPhase("capture-grabbed");
        return;
    }
    // The clock starts at the first failed attempt; with a tick each 20 ms, 5000 ms allow roughly
    // 250 more.
    if (!m_grabClock.isValid())
        m_grabClock.start();
    if (m_grabClock.elapsed() > GrabPatienceMilliseconds) {
        _finish(Failed, m_keyboardGrabbed ? QStringLiteral("another program holds the pointer") : QStringLiteral("another program holds the keyboard"));
        return;
    }
    if (!m_grabTimer.isActive())
        m_grabTimer.start();
}

void SelectionSession::pointerPressed(int area, QPointF local, Qt::MouseButton button)
{
    if (m_state == State::Done)
        return;
    if (button == Qt::RightButton) {
        _finish(Cancelled);
        return;
    }
    if (button != Qt::LeftButton || m_state != State::Choosing)
        return;
    const SelectionGeometry& geometry = m_screens.geometry();
    const QPoint position = geometry.devicePositionFromLocal(area, local);
    // The area passed in is the window that received the event, which under the grab may not be
    // the screen below the pointer, so the pressed screen is looked up from the position. A press
    // outside the screens leaves the state at Choosing.
    const int pressed = geometry.areaAt(position);
    if (pressed < 0)
        return;
    // Set before _showPointer(), which picks the loupe's corner from the drag direction only in
    // this state.
    m_state = State::Dragging;
    m_pressArea = pressed;
    // On a lone screen 1920 pixels wide, a press on pixel 1919 counts as edge 1920, so dragging
    // left to 1900 selects columns 1900 to 1919.
    m_press = geometry.reachingOuterEdges(position);
    m_release = m_press;
    _showPointer(position);
    _showSelection();
}

void SelectionSession::pointerMoved(int area, QPointF local)
{
    if (m_state == State::Done)
        return;
    const SelectionGeometry& geometry = m_screens.geometry();
    const QPoint position = geometry.devicePositionFromLocal(area, local);
    // The loupe follows the unclamped position, onto other screens too, while the release below
    // stays on the press screen.
    _showPointer(position);
    if (m_state != State::Dragging)
        return;
    m_release = geometry.clampedToArea(m_pressArea, geometry.reachingOuterEdges(position));
    _showSelection();
}

void SelectionSession::pointerReleased(int area, QPointF local, Qt::MouseButton button)
{
    if (m_state != State::Dragging || button != Qt::LeftButton)
        return;
    logPhase("capture-released");
    const SelectionGeometry& geometry = m_screens.geometry();
    const QPoint position = geometry.devicePositionFromLocal(area, local);
    // Computed afresh, so the result does not depend on a move event having arrived at the same
    // spot. A press at (100, 50) released at (300, 50) has no height and cancels.
    m_release = geometry.clampedToArea(m_pressArea, geometry.reachingOuterEdges(position));
    if (geometry.selectedRect(m_pressArea, m_press, m_release).isEmpty()) {
        _finish(Cancelled);
        return;
    }
    _write();
}

void SelectionSession::keyPressed(int key)
{
    if (key == Qt::Key_Escape)
        _finish(Cancelled);
}

void SelectionSession::windowPainted(int)
{
    // Each window reports its first expose once, so the count meets windowCount() at the last of
    // them.
    if (++m_paintedWindows != windowCount() || m_shownLogged)
        return;
    // The pictures are on screen once the server has drawn what the
    // windows sent it.
    if (xcb_connection_t* connection = qtX11Connection())
        X11ScreenGrabber::sync(connection);
    logPhase("capture-windows-shown");
}

// Windows that go away after the end change nothing, since _finish() returns at once when Done.
void SelectionSession::windowHidden(int)
{
    _finish(Cancelled, QStringLiteral("a selection window was hidden, so the keyboard and pointer are no longer held"));
}

void SelectionSession::_showPointer(QPoint position)
{
    const SelectionGeometry& geometry = m_screens.geometry();
    const int area = geometry.areaAt(position);
    QString text;
    if (area >= 0) {
        const QPointF point = geometry.globalPoint(area, position);
        text = SelectionGeometry::shortNumberText(point.x()) + ", " + SelectionGeometry::shortNumberText(point.y());
    }
    // While dragging, the loupe keeps off the selection, on the side of the
    // pointer away from the press.
    Qt::Corner corner = Qt::BottomRightCorner;
    if (m_state == State::Dragging) {
        // Pressed at (500, 500) with the pointer at (400, 600), left is true and up is false, so
        // the loupe goes to the bottom left. Equal coordinates count as right and down.
        const bool left = position.x() < m_press.x();
        const bool up = position.y() < m_press.y();
        corner = up ? (left ? Qt::TopLeftCorner : Qt::TopRightCorner) : (left ? Qt::BottomLeftCorner : Qt::BottomRightCorner);
    }
    for (size_t index = 0; index < m_windows.size(); ++index) {
        // Windows draw in their own picture's pixels: with a screen starting at x 1920, position
        // 2000 is pixel 80. The other windows get no pixel, which takes the loupe off a screen the
        // pointer has left.
        const QPoint origin = geometry.areas().at(qsizetype(index)).deviceRect.topLeft();
        m_windows[index]->setPointer(int(index) == area ? std::optional<QPoint>(position - origin) : std::nullopt, text, corner);
    }
}

void SelectionSession::_showSelection()
{
    const QRect selected = m_screens.geometry().selectedRect(m_pressArea, m_press, m_release);
    // Windows of the other screens get no selection but are dimmed as well, so the whole desktop
    // darkens from the press on.
    for (size_t index = 0; index < m_windows.size(); ++index)
        m_windows[index]->setSelection(int(index) == m_pressArea ? std::optional<QRect>(selected) : std::nullopt, true);
}

// The file is written before the points are printed, so a caller that reads the points can count
// on the picture being there.
void SelectionSession::_write()
{
    const SelectionGeometry& geometry = m_screens.geometry();
    const QRect selected = geometry.selectedRect(m_pressArea, m_press, m_release);
    // The image below borrows this memory and keeps the full picture's bytesPerLine, which steps
    // from row to row. With 4-byte pixels and 7680 bytes a line, a selection at (20, 10) starts at
    // byte 10 * 7680 + 20 * 4 = 76880.
    const QImage& picture = m_screens.picture(m_pressArea);
    // The selected pixels, read in place.
    const QImage pixels(picture.constBits() + qsizetype(selected.y()) * picture.bytesPerLine() + qsizetype(selected.x()) * (picture.depth() / 8),
        selected.width(), selected.height(), picture.bytesPerLine(), picture.format());
    QString error;
    if (!TiffWriter::write(pixels, m_path, &error)) {
        _finish(Failed, error);
        return;
    }
    logPhase("capture-written");
    const QString lines = SelectionGeometry::pointLine("press", geometry.globalPoint(m_pressArea, m_press)) + '\n'
        + SelectionGeometry::pointLine("release", geometry.globalPoint(m_pressArea, m_release)) + '\n';
    const QByteArray text = lines.toUtf8();
    // fwrite may only fill the buffer; a closed or full output can first show up in fflush, so
    // both must succeed.
    const bool printed = std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size()) && std::fflush(stdout) == 0;
    if (!printed) {
        // A picture without its place would be shown in the wrong place;
        // without either the caller sees a cancelled capture.
        QFile::remove(m_path);
        _finish(Failed, QStringLiteral("cannot print the points, so the picture is not kept"));
        return;
    }
    _finish(Written);
}

void SelectionSession::_finish(Status status, const QString& message)
{
    if (m_state == State::Done)
        return;
    // Set before the signal, so that whatever its receivers trigger, such as hiding the windows,
    // finds the capture over. Messages go to stderr because stdout carries the points.
    m_state = State::Done;
    m_grabTimer.stop();
    if (!message.isEmpty())
        std::fprintf(stderr, "tarvel-screencapture: %s\n", qPrintable(message));
    emit finished(status);
}

} // namespace tarvel
