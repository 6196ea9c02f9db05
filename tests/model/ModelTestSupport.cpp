/*
 * Builds one-colour screenshots and ready canvases for the model tests, and processes events until
 * a canvas has both distance planes.
 */
#include "ModelTestSupport.h"

#include "TestSupport.h"
#include "analysis/Screenshot.h"
#include "model/Canvas.h"

#include <QImage>

namespace tarvel::test {

std::shared_ptr<const Screenshot> makeScreenshot(int width, int height, QColor color)
{
    // RGB32 stores no transparency, so the alpha of the colour is lost.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return Screenshot::screenshotWithImage(image);
}

std::shared_ptr<Canvas> makeSetUpCanvas(CanvasDelegate* delegate, int width, int height, const QVariantMap& dictionary)
{
    auto canvas = Canvas::create(delegate);
    canvas->setupWithScreenshot(makeScreenshot(width, height), dictionary);
    waitForDistancePlanes(*canvas);
    return canvas;
}

bool waitForDistancePlanes(const Canvas& canvas)
{
    // One plane alone does not end the wait.
    return processEventsUntil([&] { return canvas.horizontalDistancePlane() && canvas.verticalDistancePlane(); });
}

} // namespace tarvel::test
