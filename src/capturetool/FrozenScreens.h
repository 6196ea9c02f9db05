#pragma once

#include "capturetool/SelectionGeometry.h"

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

class QScreen;

namespace tarvel {

// Every screen's device pixels, taken at one moment before anything of the
// capture tool is shown, so that menus, hover states and tooltips that go
// away when the focus changes can still be selected.
class FrozenScreens final {
public:
    // One entry per screen, in the order of the geometry's areas.
    FrozenScreens(QList<QScreen*> screens, QList<QImage> pictures, SelectionGeometry geometry);

    // Grabs the screens of the application, the primary one first: on X11
    // the root window in one request, elsewhere each screen through Qt.
    // Empty, with the reason in error, when there is nothing to show.
    static std::optional<FrozenScreens> grab(QString* error);

    // Where the screens' device pixels lie on an X root window of that size
    // with those monitors; screens of no pixels there are left out. The
    // first screen is the primary one.
    static SelectionGeometry geometryOnRoot(const QList<QScreen*>& screens, const QList<QRect>& monitors, const QRect& root,
        QList<QScreen*>* shown);

    qsizetype count() const { return screens_.size(); }
    QScreen* screen(qsizetype index) const { return screens_.at(index); }
    // The screen's device pixels, its top-left pixel first. On X11 it
    // shares the memory of the one root-window picture, without a copy.
    const QImage& picture(qsizetype index) const { return pictures_.at(index); }
    const SelectionGeometry& geometry() const { return geometry_; }

private:
    QList<QScreen*> screens_;
    QList<QImage> pictures_;
    SelectionGeometry geometry_;
};

} // namespace tarvel
