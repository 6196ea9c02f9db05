/*
 * Copies pixels of the X root window into QImages, either directly or by way of pixmaps that stay
 * on the server until they are read. Reading goes through readRegions(), which works out a QImage
 * format matching the server's pixels, tries one shared-memory segment for all regions and falls
 * back to ordinary image replies. The images take over the memory they were read into, so the
 * pixels are not copied again. Monitor rectangles come from RandR, and nothing is kept between
 * calls but what the caller holds.
 */
#include "platform/X11ScreenGrabber.h"

#include "platform/X11Connection.h"

#include <QSysInfo>

#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <memory>

namespace tarvel {

namespace {

// The connection does not tell which screen is its default, so the number is taken from the
// display name in the environment: ":0.1" gives screen 1. If the name cannot be parsed or the
// number is out of range, the first screen is used.
xcb_screen_t* defaultScreen(xcb_connection_t* connection)
{
    char* host = nullptr;
    int display = 0;
    int screenNumber = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screenNumber))
        screenNumber = 0;
    // Allocated by xcb_parse_display(); it is still null if parsing failed, which free() accepts.
    std::free(host);
    xcb_screen_iterator_t iterator = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = 0; iterator.rem; ++index, xcb_screen_next(&iterator)) {
        if (index == screenNumber)
            return iterator.data;
    }
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
}

// How the server packs the root window's pixels. Format_Invalid means that no QImage format fits
// and nothing can be read.
struct PixelLayout {
    QImage::Format format = QImage::Format_Invalid;
    int bitsPerPixel = 0;
    int scanlinePad = 0;
};

// The screen names its visual by id only; the colour masks have to be looked up among the visuals
// of all its depths.
xcb_visualtype_t* rootVisual(xcb_screen_t* screen)
{
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual)
                return visuals.data;
        }
    }
    return nullptr;
}

// The QImage format that holds the server's pixels of the root window
// byte for byte, so that they need no conversion.
PixelLayout rootPixelLayout(xcb_connection_t* connection, xcb_screen_t* screen)
{
    PixelLayout layout;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    for (xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == screen->root_depth) {
            layout.bitsPerPixel = formats.data->bits_per_pixel;
            layout.scanlinePad = formats.data->scanline_pad;
        }
    }
    const xcb_visualtype_t* visual = rootVisual(screen);
    const bool hostOrder = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) == (QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    // Pixels in the other byte order would need swapping. bytesPerLine() divides by the pad and
    // then by 8, so the pad must be neither zero nor a part of a byte.
    if (!visual || !hostOrder || layout.scanlinePad % 8 != 0 || layout.scanlinePad == 0)
        return layout;
    // The masks say where the channels lie, and the depth tells whether the top byte is alpha (32)
    // or unused (24).
    const bool eightBitChannels = visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
    if (layout.bitsPerPixel == 32 && eightBitChannels && screen->root_depth == 24)
        layout.format = QImage::Format_RGB32;
    else if (layout.bitsPerPixel == 32 && eightBitChannels && screen->root_depth == 32)
        layout.format = QImage::Format_ARGB32_Premultiplied;
    else if (layout.bitsPerPixel == 16 && screen->root_depth == 16 && visual->red_mask == 0xf800 && visual->green_mask == 0x7e0
        && visual->blue_mask == 0x1f)
        layout.format = QImage::Format_RGB16;
    return layout;
}

// Rounds a line up to the server's scanline pad. Three pixels of 16 bits are 48 bits; with a pad
// of 32 they become 64 bits, or 8 bytes. A wrong figure here would shear the picture.
qsizetype bytesPerLine(const PixelLayout& layout, int width)
{
    const qsizetype bits = qsizetype(width) * layout.bitsPerPixel;
    const qsizetype padded = (bits + layout.scanlinePad - 1) / layout.scanlinePad * layout.scanlinePad;
    return padded / 8;
}

// A part of a drawable to read.
struct Region {
    xcb_drawable_t drawable;
    QRect rect;
};

using SharedMemory = std::shared_ptr<void>;

// Called by QImage when the last copy of an image lets go of its pixels; the segment is detached
// with the last of these handles.
void releaseSharedMemory(void* info)
{
    delete static_cast<SharedMemory*>(info);
}

// Every region into one shared-memory segment, the requests sent at once.
QList<QImage> readThroughSharedMemory(xcb_connection_t* connection, const QList<Region>& regions, const PixelLayout& layout)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!extension || !extension->present)
        return {};
    // The regions lie one after another. At 32 bits per pixel, a first region of 100 by 50 takes
    // 20000 bytes, so the second starts at offset 20000.
    QList<size_t> offsets;
    size_t size = 0;
    for (const Region& region : regions) {
        offsets.append(size);
        size += size_t(bytesPerLine(layout, region.rect.width())) * size_t(region.rect.height());
    }
    const int segmentId = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (segmentId < 0)
        return {};
    void* address = shmat(segmentId, nullptr, 0);
    // shmat() reports failure as -1, not as null. The segment is removed here because nothing else
    // would do it.
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(segmentId, IPC_RMID, nullptr);
        return {};
    }
    // From here on, every return detaches the segment from this process, unless images still share
    // the handle.
    const SharedMemory memory(address, [](void* attached) { shmdt(attached); });
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    // The check waits until the server has attached the segment, so both sides hold it before it
    // is marked for removal. The server may refuse, for instance when it runs on another machine.
    X11ReplyPointer<xcb_generic_error_t> attachError(xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, segmentId, false)));
    // Marked for removal now, the segment goes away with the last detach,
    // however this process ends.
    shmctl(segmentId, IPC_RMID, nullptr);
    if (attachError)
        return {};
    QList<xcb_shm_get_image_cookie_t> cookies;
    for (qsizetype index = 0; index < regions.size(); ++index) {
        const QRect& rect = regions.at(index).rect;
        cookies.append(xcb_shm_get_image(connection, regions.at(index).drawable, int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
            uint16_t(rect.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, uint32_t(offsets.at(index))));
    }
    // All replies are collected even after a failure, so that none is left waiting in the
    // connection.
    bool complete = true;
    for (const xcb_shm_get_image_cookie_t& cookie : cookies) {
        xcb_generic_error_t* rawError = nullptr;
        X11ReplyPointer<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(connection, cookie, &rawError));
        X11ReplyPointer<xcb_generic_error_t> error(rawError);
        complete = complete && reply && !error;
    }
    // The replies are in, so the server has finished writing. Its attachment can go while this
    // process keeps its own.
    xcb_shm_detach(connection, segment);
    if (!complete)
        return {};
    QList<QImage> images;
    for (qsizetype index = 0; index < regions.size(); ++index) {
        const QRect& rect = regions.at(index).rect;
        // Every image gets its own handle on the whole segment, so they may be destroyed in any
        // order.
        images.append(QImage(static_cast<uchar*>(address) + offsets.at(index), rect.width(), rect.height(), bytesPerLine(layout, rect.width()),
            layout.format, releaseSharedMemory, new SharedMemory(memory)));
    }
    return images;
}

void freeReply(void* reply)
{
    std::free(reply);
}

// The slower way, which also works without shared memory: the pixels travel over the connection,
// with one round trip per region. A failure in any region returns an empty list, and the images
// already made free their replies.
QList<QImage> readThroughReplies(xcb_connection_t* connection, const QList<Region>& regions, const PixelLayout& layout)
{
    QList<QImage> images;
    for (const Region& region : regions) {
        const QRect& rect = region.rect;
        xcb_generic_error_t* rawError = nullptr;
        xcb_get_image_reply_t* reply = xcb_get_image_reply(connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, region.drawable, int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                uint16_t(rect.height()), ~0u),
            &rawError);
        X11ReplyPointer<xcb_generic_error_t> error(rawError);
        if (!reply)
            return {};
        const qsizetype lineBytes = bytesPerLine(layout, rect.width());
        // QImage trusts the size it is given, so a reply with fewer bytes than lines times line
        // length would be read past its end. The reply has no owner yet and is freed by hand.
        if (error || reply->depth == 0 || qsizetype(xcb_get_image_data_length(reply)) < lineBytes * rect.height()) {
            std::free(reply);
            return {};
        }
        // The pixels lie inside the reply itself, so the image takes it over and freeReply()
        // releases it later.
        images.append(QImage(xcb_get_image_data(reply), rect.width(), rect.height(), lineBytes, layout.format, freeReply, reply));
    }
    return images;
}

// The result has one image per region in the same order, or is empty. An empty list from the
// shared-memory path means failure, since empty requests have been sorted out before.
QList<QImage> readRegions(xcb_connection_t* connection, xcb_screen_t* screen, const QList<Region>& regions)
{
    const PixelLayout layout = rootPixelLayout(connection, screen);
    if (layout.format == QImage::Format_Invalid || regions.isEmpty())
        return {};
    QList<QImage> images = readThroughSharedMemory(connection, regions, layout);
    if (images.isEmpty())
        images = readThroughReplies(connection, regions, layout);
    return images;
}

QList<QRect> activeMonitorRects(xcb_connection_t* connection, xcb_window_t root)
{
    QList<QRect> rects;
    // The last argument asks for active monitors only.
    X11ReplyPointer<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, root, 1), nullptr));
    if (!reply)
        return rects;
    for (xcb_randr_monitor_info_iterator_t monitors = xcb_randr_get_monitors_monitors_iterator(reply.get()); monitors.rem;
         xcb_randr_monitor_info_next(&monitors)) {
        const xcb_randr_monitor_info_t* monitor = monitors.data;
        rects.append(QRect(monitor->x, monitor->y, monitor->width, monitor->height));
    }
    return rects;
}

// For servers without the monitor list of RandR 1.5: the areas shown by the display controllers
// stand in for it.
QList<QRect> enabledCrtcRects(xcb_connection_t* connection, xcb_window_t root)
{
    QList<QRect> rects;
    X11ReplyPointer<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(connection, xcb_randr_get_screen_resources_current(connection, root), nullptr));
    if (!resources)
        return rects;
    const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
    for (int index = 0; index < count; ++index) {
        X11ReplyPointer<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(connection,
            xcb_randr_get_crtc_info(connection, crtcs[index], resources->config_timestamp), nullptr));
        // A controller without a mode is switched off and shows nothing.
        if (crtc && crtc->mode != XCB_NONE && crtc->width > 0 && crtc->height > 0)
            rects.append(QRect(crtc->x, crtc->y, crtc->width, crtc->height));
    }
    return rects;
}

} // namespace

QRect X11ScreenGrabber::rootRect(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = defaultScreen(connection);
    return screen ? QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels) : QRect();
}

QList<QRect> X11ScreenGrabber::monitorRects(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = defaultScreen(connection);
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!screen || !extension || !extension->present)
        return {};
    // The answer is the version both sides can use, and it decides whether the monitor request may
    // be sent.
    X11ReplyPointer<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr));
    if (!version)
        return {};
    if (version->major_version > 1 || version->minor_version >= 5)
        return activeMonitorRects(connection, screen->root);
    return enabledCrtcRects(connection, screen->root);
}

// A rectangle reaching beyond the root window is refused as a whole, because the server answers
// such a request with an error. A failed read leaves the list empty, and value(0) turns that into
// a null image.
QImage X11ScreenGrabber::grabRoot(xcb_connection_t* connection, const QRect& rect)
{
    xcb_screen_t* screen = defaultScreen(connection);
    if (!screen || rect.isEmpty() || !rootRect(connection).contains(rect))
        return {};
    return readRegions(connection, screen, { Region { screen->root, rect } }).value(0);
}

// The pixmaps are in the order of the rectangles and belong to the caller, who passes them to
// freePixmaps(). If one rectangle is unusable or one request fails, nothing is handed out.
QList<quint32> X11ScreenGrabber::copyRootToPixmaps(xcb_connection_t* connection, const QList<QRect>& rects)
{
    xcb_screen_t* screen = defaultScreen(connection);
    if (!screen || rects.isEmpty())
        return {};
    const QRect root = rootRect(connection);
    // The root window with everything on it, not only its background.
    const xcb_gcontext_t context = xcb_generate_id(connection);
    // The values must follow the order of the mask bits, subwindow mode before graphics exposures.
    // The 0 turns off the exposure events that each copy would otherwise send.
    const uint32_t values[] = { XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0 };
    xcb_create_gc(connection, context, screen->root, XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES, values);
    QList<quint32> pixmaps;
    QList<xcb_void_cookie_t> requests;
    for (const QRect& rect : rects) {
        // Stopping early leaves fewer pixmaps than rectangles, which the size comparison below
        // counts as failure.
        if (rect.isEmpty() || !root.contains(rect))
            break;
        const xcb_pixmap_t pixmap = xcb_generate_id(connection);
        requests.append(xcb_create_pixmap_checked(connection, screen->root_depth, pixmap, screen->root, uint16_t(rect.width()), uint16_t(rect.height())));
        requests.append(xcb_copy_area_checked(connection, screen->root, pixmap, context, int16_t(rect.x()), int16_t(rect.y()), 0, 0,
            uint16_t(rect.width()), uint16_t(rect.height())));
        pixmaps.append(pixmap);
    }
    bool complete = pixmaps.size() == rects.size();
    for (const xcb_void_cookie_t& request : requests) {
        X11ReplyPointer<xcb_generic_error_t> error(xcb_request_check(connection, request));
        complete = complete && !error;
    }
    xcb_free_gc(connection, context);
    if (!complete) {
        freePixmaps(connection, pixmaps);
        return {};
    }
    return pixmaps;
}

// Takes pixmaps as made by copyRootToPixmaps(): the pixel layout is derived from the root window,
// so pixmaps of another depth would be misread. The sizes must be given in the same order.
QList<QImage> X11ScreenGrabber::readPixmaps(xcb_connection_t* connection, const QList<quint32>& pixmaps, const QList<QSize>& sizes)
{
    xcb_screen_t* screen = defaultScreen(connection);
    if (!screen || pixmaps.size() != sizes.size())
        return {};
    QList<Region> regions;
    for (qsizetype index = 0; index < pixmaps.size(); ++index)
        regions.append(Region { pixmaps.at(index), QRect(QPoint(0, 0), sizes.at(index)) });
    return readRegions(connection, screen, regions);
}

// Sets the background without repainting: it shows when the window is next cleared or exposed. The
// server keeps the pixmap's contents for the window, so the pixmap may be freed afterwards.
bool X11ScreenGrabber::setWindowBackground(xcb_connection_t* connection, quint32 window, quint32 pixmap)
{
    X11ReplyPointer<xcb_generic_error_t> error(
        xcb_request_check(connection, xcb_change_window_attributes_checked(connection, window, XCB_CW_BACK_PIXMAP, &pixmap)));
    return !error;
}

void X11ScreenGrabber::freePixmaps(xcb_connection_t* connection, const QList<quint32>& pixmaps)
{
    // Sent without asking for a result, so the requests may still be waiting in the connection's
    // buffer on return.
    for (const quint32 pixmap : pixmaps)
        xcb_free_pixmap(connection, pixmap);
}

// The server handles one client's requests in order, so once this reply is in, everything sent
// earlier on the connection has been carried out. The focus itself is of no interest.
void X11ScreenGrabber::sync(xcb_connection_t* connection)
{
    X11ReplyPointer<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace tarvel
