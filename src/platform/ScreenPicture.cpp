#include "platform/ScreenPicture.h"

#include "platform/X11Connection.h"

#include <QImage>
#include <QScreen>

#include <utility>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace tarvel {
namespace {

void detachSharedMemory(void* memory)
{
    shmdt(memory);
}

xcb_screen_t* firstScreen(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    return setup ? xcb_setup_roots_iterator(setup).data : nullptr;
}

// Only the common 24-bit depth in 32-bit pixels is read here; the pixels
// are then those of QImage::Format_RGB32.
bool hasRgb32Pixels(xcb_connection_t* connection, const xcb_screen_t* screen)
{
    if (screen->root_depth != 24)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem; xcb_format_next(&format)) {
        if (format.data->depth == 24)
            return format.data->bits_per_pixel == 32 && format.data->scanline_pad == 32;
    }
    return false;
}

QImage grabThroughSharedMemory(xcb_connection_t* connection, const QRect& rect)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    xcb_screen_t* screen = firstScreen(connection);
    if (!extension || !extension->present || !screen || !hasRgb32Pixels(connection, screen) || rect.isEmpty())
        return {};
    const qsizetype lineBytes = qsizetype(rect.width()) * 4;
    const size_t size = size_t(lineBytes) * size_t(rect.height());
    const int segmentId = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (segmentId < 0)
        return {};
    void* memory = shmat(segmentId, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(segmentId, IPC_RMID, nullptr);
        return {};
    }
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    X11ReplyPointer<xcb_generic_error_t> attachError(
        xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, uint32_t(segmentId), 0)));
    // Marked for removal now, the segment goes with the last detach however
    // this process ends.
    shmctl(segmentId, IPC_RMID, nullptr);
    if (attachError) {
        shmdt(memory);
        return {};
    }
    xcb_generic_error_t* rawError = nullptr;
    X11ReplyPointer<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(connection,
        xcb_shm_get_image(connection, screen->root, int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
            uint16_t(rect.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
        &rawError));
    X11ReplyPointer<xcb_generic_error_t> error(rawError);
    xcb_shm_detach(connection, segment);
    if (!reply || error) {
        shmdt(memory);
        return {};
    }
    return QImage(static_cast<uchar*>(memory), rect.width(), rect.height(), lineBytes, QImage::Format_RGB32,
        detachSharedMemory, memory);
}

} // namespace

QPixmap ScreenPicture::grab(QScreen* screen)
{
    if (!screen)
        return {};
    // At scale 1 the screen's place among the root window's pixels is its
    // geometry; other scales are left to Qt, which knows their placing.
    xcb_connection_t* connection = qtX11Connection();
    const QRect geometry = screen->geometry();
    const bool fitsRequest = geometry.x() >= -32768 && geometry.y() >= -32768 && geometry.right() < 32768
        && geometry.bottom() < 32768 && geometry.width() <= 65535 && geometry.height() <= 65535;
    if (connection && screen->devicePixelRatio() == 1.0 && fitsRequest) {
        QImage picture = grabThroughSharedMemory(connection, geometry);
        // The pixmap takes the segment's pixels over without a copy, which
        // for a large screen would cost as much as the grab; the segment
        // goes with the pixmap.
        if (!picture.isNull())
            return QPixmap::fromImage(std::move(picture));
    }
    return screen->grabWindow(0);
}

} // namespace tarvel
