#include "platform/ScreenPicture.h"

#include "platform/X11Connection.h"
#include "platform/X11ScreenGrabber.h"

#include <QImage>
#include <QScreen>

#include <utility>

namespace tarvel {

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
        QImage picture = X11ScreenGrabber::grabRoot(connection, geometry);
        // The pixmap takes the grabbed pixels over without a copy, which for
        // a large screen would cost as much as the grab.
        if (!picture.isNull())
            return QPixmap::fromImage(std::move(picture));
    }
    return screen->grabWindow(0);
}

} // namespace tarvel
