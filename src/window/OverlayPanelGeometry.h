#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace tarvel {

class UserDefaults;

// Where the overlay's rounded panel goes on a screen, how the resizer knob
// changes it, and the panel sizes the user chose per display, kept in the
// user defaults under "OverlaySizes" as display identifier text -> size text
// such as "{1200, 800}".
//
// Panel frames are in the coordinates of the overlay's root view: origin at
// the bottom-left corner of the screen, y up.
class OverlayPanelGeometry final {
public:
    OverlayPanelGeometry() = delete;

    static constexpr double screenMargin = 16;
    static constexpr double maximumWidth = 1920;
    static constexpr double knobScreenMargin = 32;
    static constexpr QSizeF minimumSize { 640, 480 };

    // The panel on a screen of that frame and visible frame (any one
    // coordinate system for both): inset from the screen's edges by the
    // larger of the margins the panels and docks take on either side, plus
    // 16; at most 1920 wide, centred; a remembered size that fits in both
    // directions replaces it, centred.
    static QRectF panelFrame(const QRectF& screenFrame, const QRectF& visibleFrame, const std::optional<QSizeF>& rememberedSize);

    // The limits of a knob drag in a root view of that size.
    static QRectF minimumFrame(const QSizeF& rootSize);
    static QRectF maximumFrame(const QSizeF& rootSize);
    // The frame at the start of the drag grown by the knob's movement since
    // the press (y up), symmetrically about its centre, then held between
    // the limits.
    static QRectF resizedFrame(const QRectF& startFrame, const QRectF& minimumFrame, const QRectF& maximumFrame, double deltaX, double deltaY);

    // The panel at half its size about its centre: where the scale-in
    // begins and the hide ends.
    static QRectF halfSizeFrame(const QRectF& frame);

    // "{1200, 800}"; components in their shortest form.
    static QString sizeText(const QSizeF& size);
    // The size in such a text; none when it is not one.
    static std::optional<QSizeF> sizeFromText(const QString& text);

    static QString overlaySizesKey();
    static std::optional<QSizeF> rememberedSize(const UserDefaults& defaults, quint32 displayID);
    static void rememberSize(UserDefaults& defaults, quint32 displayID, const QSizeF& size);
};

} // namespace tarvel
