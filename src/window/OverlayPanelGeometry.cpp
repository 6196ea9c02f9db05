/*
 * Computes where the panel lies on a screen and how a drag resizes it, and converts panel sizes to
 * and from the text stored per display. The size that rememberedSize() reads fits the optional
 * argument of panelFrame(), and minimumFrame() and maximumFrame() supply the limits for
 * resizedFrame(). No state is kept here: the frames depend on the arguments alone, and the sizes
 * live in the user defaults passed in.
 */
#include "window/OverlayPanelGeometry.h"

#include "platform/UserDefaults.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tarvel {

QRectF OverlayPanelGeometry::panelFrame(const QRectF& screenFrame, const QRectF& visibleFrame, const std::optional<QSizeF>& rememberedSize)
{
    // The larger inset is applied to both sides, which keeps the panel centred. On a 1440 x 900
    // screen with 25 taken at the top and 70 at the bottom, insetY is 70, so the panel starts at y
    // = 86 and is 728 high.
    const double insetX = std::max(visibleFrame.left() - screenFrame.left(), screenFrame.right() - visibleFrame.right());
    const double insetY = std::max(visibleFrame.top() - screenFrame.top(), screenFrame.bottom() - visibleFrame.bottom());
    const double width = screenFrame.width();
    const double height = screenFrame.height();

    QRectF frame(0, 0, width, height);
    frame.adjust(insetX + screenMargin, insetY + screenMargin, -(insetX + screenMargin), -(insetY + screenMargin));
    if (frame.width() > maximumWidth) {
        // setX() moves the left edge and leaves the right one, so the width has to be set after
        // it. A 2560 wide screen gives x = 320 and width 1920.
        frame.setX(std::round((width - maximumWidth) * 0.5));
        frame.setWidth(maximumWidth);
    }
    if (rememberedSize) {
        const double rememberedWidth = std::round(rememberedSize->width());
        const double rememberedHeight = std::round(rememberedSize->height());
        // Both rounded dimensions must be strictly smaller than the computed frame; otherwise that
        // frame stays as it is.
        if (rememberedWidth < frame.width() && rememberedHeight < frame.height())
            frame = QRectF(std::round((width - rememberedWidth) * 0.5), std::round((height - rememberedHeight) * 0.5),
                rememberedWidth, rememberedHeight);
    }
    return frame;
}

QRectF OverlayPanelGeometry::minimumFrame(const QSizeF& rootSize)
{
    return QRectF(std::round((rootSize.width() - minimumSize.width()) * 0.5),
        std::round((rootSize.height() - minimumSize.height()) * 0.5), minimumSize.width(), minimumSize.height());
}

QRectF OverlayPanelGeometry::maximumFrame(const QSizeF& rootSize)
{
    return QRectF(QPointF(), rootSize).adjusted(knobScreenMargin, knobScreenMargin, -knobScreenMargin, -knobScreenMargin);
}

QRectF OverlayPanelGeometry::resizedFrame(const QRectF& startFrame, const QRectF& minimumFrame, const QRectF& maximumFrame, double deltaX, double deltaY)
{
    // The centre stays put, so each edge moves by the full delta and the size changes by twice
    // that. From (100, 100, 800 x 600), a move of 10 right and 10 down (deltaY = -10) gives (90,
    // 90, 820 x 620).
    double x = startFrame.x() - deltaX;
    double width = startFrame.width() + 2 * deltaX;
    double y = startFrame.y() + deltaY;
    double height = startFrame.height() - 2 * deltaY;
    if (width > maximumFrame.width()) {
        x = maximumFrame.x();
        width = maximumFrame.width();
    }
    if (height > maximumFrame.height()) {
        y = maximumFrame.y();
        height = maximumFrame.height();
    }
    // The minimum is applied last and therefore wins when the root view is too small for both
    // limits. In a 640 wide root the maximum is 576, yet the result is 640 wide at x = 0.
    if (width < minimumFrame.width()) {
        x = minimumFrame.x();
        width = minimumFrame.width();
    }
    if (height < minimumFrame.height()) {
        y = minimumFrame.y();
        height = minimumFrame.height();
    }
    return QRectF(x, y, width, height);
}

QRectF OverlayPanelGeometry::halfSizeFrame(const QRectF& frame)
{
    return QRectF(frame.x() + frame.width() * 0.25, frame.y() + frame.height() * 0.25, frame.width() * 0.5,
        frame.height() * 0.5);
}

QString OverlayPanelGeometry::sizeText(const QSizeF& size)
{
    // The shortest form that still reads back as the same double, so a stored size survives the
    // round trip through sizeFromText().
    const auto shortest = [](double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); };
    return QStringLiteral("{%1, %2}").arg(shortest(size.width()), shortest(size.height()));
}

std::optional<QSizeF> OverlayPanelGeometry::sizeFromText(const QString& text)
{
    // Accepts signs, fractions, exponents and extra spaces, so "{.5, 1e3}" gives 0.5 x 1000. Words
    // such as "inf" or "nan" do not match.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*\{\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*,\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*\}\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool widthOk = false;
    bool heightOk = false;
    const double width = match.captured(1).toDouble(&widthOk);
    const double height = match.captured(2).toDouble(&heightOk);
    // A number can match the pattern and still be too large for a double, such as 1e999.
    if (!widthOk || !heightOk || !std::isfinite(width) || !std::isfinite(height))
        return std::nullopt;
    return QSizeF(width, height);
}

QString OverlayPanelGeometry::overlaySizesKey()
{
    return QStringLiteral("OverlaySizes");
}

std::optional<QSizeF> OverlayPanelGeometry::rememberedSize(const UserDefaults& defaults, quint32 displayID)
{
    const QVariant value = defaults.dictionaryForKey(overlaySizesKey()).value(QString::number(displayID));
    // A display without an entry yields an invalid variant, which is rejected here along with
    // values of other types.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return sizeFromText(value.toString());
}

void OverlayPanelGeometry::rememberSize(UserDefaults& defaults, quint32 displayID, const QSizeF& size)
{
    // The whole dictionary is read, changed and written back, so the sizes of other displays are
    // kept.
    QVariantMap sizes = defaults.dictionaryForKey(overlaySizesKey());
    sizes.insert(QString::number(displayID), sizeText(size));
    defaults.setObject(overlaySizesKey(), sizes);
}

} // namespace tarvel
