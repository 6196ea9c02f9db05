/*
 * Cuts the part of the canvas's screenshot under the marquee and puts it on the pasteboard as an
 * image. writeToPasteboard leaves the cutting to copiedImage, whose null image stands for every
 * reason there is nothing to copy.
 */
#include "Marquee.h"

#include "analysis/Screenshot.h"
#include "model/Canvas.h"
#include "platform/Pasteboard.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace tarvel {

namespace {

// The backing scale factor of the first screen of the primary-first list.
double firstScreenScaleFactor()
{
    // Without a GUI application there are no screens to ask, and a factor of 1 makes points equal
    // pixels.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 1;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1;
}

} // namespace

Marquee::Marquee()
    : CanvasObject(QStringLiteral("Marquee"))
{
}

QString Marquee::groupName()
{
    return QStringLiteral("marquee");
}

bool Marquee::isValid() const
{
    return rect().width() > 0 || rect().height() > 0;
}

bool Marquee::writeToPasteboard(Pasteboard& pasteboard) const
{
    const QImage image = copiedImage();
    // Tested before clearing, so the pasteboard keeps its contents when there is no image.
    if (image.isNull())
        return false;
    pasteboard.clearContents();
    return pasteboard.writeImage(image);
}

QImage Marquee::copiedImage() const
{
    if (!isValid())
        return {};
    const std::shared_ptr<Canvas> canvas = this->canvas();
    if (!canvas || !canvas->screenshot())
        return {};
    const QImage& source = canvas->screenshot()->image();
    const QRectF area = rect();
    if (!std::isfinite(area.x()) || !std::isfinite(area.y()) || !std::isfinite(area.width()) || !std::isfinite(area.height()))
        return {};

    // Widen to whole pixels, then keep what lies on the image; the bounds
    // are clamped as doubles so that far-off rectangles never overflow.
    const double left = std::max(std::floor(area.left()), 0.0);
    const double top = std::max(std::floor(area.top()), 0.0);
    // Rounding outward includes partly covered pixels: x 10.2 with width 5.1 ends at 15.3, giving
    // columns 10 up to 16, six in all.
    const double right = std::min(std::ceil(area.right()), double(source.width()));
    const double bottom = std::min(std::ceil(area.bottom()), double(source.height()));
    // A side of zero on a whole coordinate covers no pixel: x 10 with width 0 gives 10 and 10. At
    // x 10.5 it gives 10 and 11, one column.
    if (right <= left || bottom <= top)
        return {};

    // The bounds are whole and within the image here, so the casts lose nothing.
    QImage cut = source.copy(int(left), int(top), int(right - left), int(bottom - top));
    if (cut.isNull())
        return {};
    // Changes only the size in points: 200 pixels at a factor of 2 measure 100 points.
    cut.setDevicePixelRatio(firstScreenScaleFactor());
    return cut;
}

} // namespace tarvel
