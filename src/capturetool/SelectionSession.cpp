#include "capturetool/SelectionSession.h"

#include "capturetool/SelectionWindow.h"
#include "capturetool/TiffWriter.h"
#include "capturetool/X11ScreenGrabber.h"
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
    , screens_(std::move(screens))
    , path_(std::move(path))
{
    for (qsizetype area = 0; area < screens_.count(); ++area)
        windows_.push_back(std::make_unique<SelectionWindow>(this, int(area), screens_.screen(area), screens_.picture(area)));
    grabTimer_.setInterval(GrabRetryMilliseconds);
    connect(&grabTimer_, &QTimer::timeout, this, &SelectionSession::_tryGrab);
    // The frozen pictures no longer match screens that come, go or move.
    const auto screensChanged = [this] { _finish(Cancelled, QStringLiteral("the screens changed during the capture")); };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, screensChanged);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, screensChanged);
}

SelectionSession::~SelectionSession() = default;

void SelectionSession::show()
{
    bool backgrounds = true;
    for (size_t index = 0; index < windows_.size(); ++index)
        backgrounds = windows_[index]->showPixmapAsBackground(screens_.pixmap(qsizetype(index))) && backgrounds;
    for (const auto& window : windows_)
        window->show();
    if (backgrounds) {
        // The server paints a window's background as it maps it.
        if (xcb_connection_t* connection = qtX11Connection())
            X11ScreenGrabber::sync(connection);
        logPhase("capture-windows-shown");
        shownLogged_ = true;
    }
    _tryGrab();
    // While the frozen screens show, their pixels come over for the loupe
    // and the file.
    QString error;
    if (!screens_.readPictures(&error)) {
        _finish(Failed, error);
        return;
    }
    for (size_t index = 0; index < windows_.size(); ++index)
        windows_[index]->setPicture(screens_.picture(qsizetype(index)));
}

void SelectionSession::_tryGrab()
{
    if (state_ == State::Done) {
        grabTimer_.stop();
        return;
    }
    // One window holds both grabs, so every event reaches it, in its own
    // coordinates even over the other screens.
    SelectionWindow* grabber = windows_.front().get();
    if (!keyboardGrabbed_)
        keyboardGrabbed_ = grabber->setKeyboardGrabEnabled(true);
    if (!pointerGrabbed_)
        pointerGrabbed_ = grabber->setMouseGrabEnabled(true);
    if (keyboardGrabbed_ && pointerGrabbed_) {
        grabTimer_.stop();
        logPhase("capture-grabbed");
        return;
    }
    if (!grabClock_.isValid())
        grabClock_.start();
    if (grabClock_.elapsed() > GrabPatienceMilliseconds) {
        _finish(Failed, keyboardGrabbed_ ? QStringLiteral("another program holds the pointer") : QStringLiteral("another program holds the keyboard"));
        return;
    }
    if (!grabTimer_.isActive())
        grabTimer_.start();
}

void SelectionSession::pointerPressed(int area, QPointF local, Qt::MouseButton button)
{
    if (state_ == State::Done)
        return;
    if (button == Qt::RightButton) {
        _finish(Cancelled);
        return;
    }
    if (button != Qt::LeftButton || state_ != State::Choosing)
        return;
    const SelectionGeometry& geometry = screens_.geometry();
    const QPoint position = geometry.devicePositionFromLocal(area, local);
    const int pressed = geometry.areaAt(position);
    if (pressed < 0)
        return;
    state_ = State::Dragging;
    pressArea_ = pressed;
    press_ = geometry.reachingOuterEdges(position);
    release_ = press_;
    _showPointer(position);
    _showSelection();
}

void SelectionSession::pointerMoved(int area, QPointF local)
{
    if (state_ == State::Done)
        return;
    const SelectionGeometry& geometry = screens_.geometry();
    const QPoint position = geometry.devicePositionFromLocal(area, local);
    _showPointer(position);
    if (state_ != State::Dragging)
        return;
    release_ = geometry.clampedToArea(pressArea_, geometry.reachingOuterEdges(position));
    _showSelection();
}

void SelectionSession::pointerReleased(int area, QPointF local, Qt::MouseButton button)
{
    if (state_ != State::Dragging || button != Qt::LeftButton)
        return;
    logPhase("capture-released");
    const SelectionGeometry& geometry = screens_.geometry();
    const QPoint position = geometry.devicePositionFromLocal(area, local);
    release_ = geometry.clampedToArea(pressArea_, geometry.reachingOuterEdges(position));
    if (geometry.selectedRect(pressArea_, press_, release_).isEmpty()) {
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
    if (++paintedWindows_ != windowCount() || shownLogged_)
        return;
    // The pictures are on screen once the server has drawn what the
    // windows sent it.
    if (xcb_connection_t* connection = qtX11Connection())
        X11ScreenGrabber::sync(connection);
    logPhase("capture-windows-shown");
}

void SelectionSession::windowHidden(int)
{
    _finish(Cancelled, QStringLiteral("a selection window was hidden, so the keyboard and pointer are no longer held"));
}

void SelectionSession::_showPointer(QPoint position)
{
    const SelectionGeometry& geometry = screens_.geometry();
    const int area = geometry.areaAt(position);
    QString text;
    if (area >= 0) {
        const QPointF point = geometry.globalPoint(area, position);
        text = SelectionGeometry::shortNumberText(point.x()) + ", " + SelectionGeometry::shortNumberText(point.y());
    }
    // While dragging, the loupe keeps off the selection, on the side of the
    // pointer away from the press.
    Qt::Corner corner = Qt::BottomRightCorner;
    if (state_ == State::Dragging) {
        const bool left = position.x() < press_.x();
        const bool up = position.y() < press_.y();
        corner = up ? (left ? Qt::TopLeftCorner : Qt::TopRightCorner) : (left ? Qt::BottomLeftCorner : Qt::BottomRightCorner);
    }
    for (size_t index = 0; index < windows_.size(); ++index) {
        const QPoint origin = geometry.areas().at(qsizetype(index)).deviceRect.topLeft();
        windows_[index]->setPointer(int(index) == area ? std::optional<QPoint>(position - origin) : std::nullopt, text, corner);
    }
}

void SelectionSession::_showSelection()
{
    const QRect selected = screens_.geometry().selectedRect(pressArea_, press_, release_);
    for (size_t index = 0; index < windows_.size(); ++index)
        windows_[index]->setSelection(int(index) == pressArea_ ? std::optional<QRect>(selected) : std::nullopt, true);
}

void SelectionSession::_write()
{
    const SelectionGeometry& geometry = screens_.geometry();
    const QRect selected = geometry.selectedRect(pressArea_, press_, release_);
    const QImage& picture = screens_.picture(pressArea_);
    // The selected pixels, read in place.
    const QImage pixels(picture.constBits() + qsizetype(selected.y()) * picture.bytesPerLine() + qsizetype(selected.x()) * (picture.depth() / 8),
        selected.width(), selected.height(), picture.bytesPerLine(), picture.format());
    QString error;
    if (!TiffWriter::write(pixels, path_, &error)) {
        _finish(Failed, error);
        return;
    }
    logPhase("capture-written");
    const QString lines = SelectionGeometry::pointLine("press", geometry.globalPoint(pressArea_, press_)) + '\n'
        + SelectionGeometry::pointLine("release", geometry.globalPoint(pressArea_, release_)) + '\n';
    const QByteArray text = lines.toUtf8();
    const bool printed = std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size()) && std::fflush(stdout) == 0;
    if (!printed) {
        // A picture without its place would be shown in the wrong place;
        // without either the caller sees a cancelled capture.
        QFile::remove(path_);
        _finish(Failed, QStringLiteral("cannot print the points, so the picture is not kept"));
        return;
    }
    _finish(Written);
}

void SelectionSession::_finish(Status status, const QString& message)
{
    if (state_ == State::Done)
        return;
    state_ = State::Done;
    grabTimer_.stop();
    if (!message.isEmpty())
        std::fprintf(stderr, "tarvel-screencapture: %s\n", qPrintable(message));
    emit finished(status);
}

} // namespace tarvel
