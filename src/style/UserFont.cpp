#include "style/UserFont.h"

#include <QFontDatabase>

#include <cmath>

namespace tarvel {

QFont UserFontOfSize(double points)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    // Pixel sizes, not Qt's points, so that sizes do not depend on the
    // screen's dots per inch.
    font.setPixelSize(std::max(1, int(std::lround(points))));
    return font;
}

} // namespace tarvel
