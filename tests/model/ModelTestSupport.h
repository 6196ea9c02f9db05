#pragma once

#include <QColor>
#include <QVariantMap>

#include <memory>

namespace tarvel {
class Canvas;
class CanvasDelegate;
class Screenshot;
}

namespace tarvel::test {

// A screenshot of one colour made in memory.
std::shared_ptr<const Screenshot> makeScreenshot(int width, int height, QColor color = Qt::white);

// A canvas set up with a screenshot of that size and the dictionary. It
// waits until the distance planes are built, so no background build
// outlives the test that started it.
std::shared_ptr<Canvas> makeSetUpCanvas(CanvasDelegate* delegate, int width, int height, const QVariantMap& dictionary = {});

bool waitForDistancePlanes(const Canvas& canvas);

} // namespace tarvel::test
