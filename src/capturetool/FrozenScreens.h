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
    // One entry per screen, in the order of the geometry's areas; on X11
    // the screens' pixels may be kept in pixmaps of the server, to be read
    // later, instead of pictures.
    FrozenScreens(QList<QScreen*> screens, QList<QImage> pictures, SelectionGeometry geometry, QList<quint32> pixmaps = {});

    // Freezes the screens of the application, the primary one first. On
    // X11 the server copies each screen's part of the root window into a
    // pixmap, with no transfer to this process, so that the selection
    // windows can show the frozen screens at once and the pixels come over
    // while they are up (readPictures); failing that, the root window is
    // read in one request; elsewhere each screen through Qt.
    // Empty, with the reason in error, when there is nothing to show.
    static std::optional<FrozenScreens> grab(QString* error);

    // Brings the pixels of the pixmaps over; the pictures are complete after
    // it. Answers false, with the reason in error, on failure.
    bool readPictures(QString* error);

    // Where the screens' device pixels lie on an X root window of that size
    // with those monitors; screens of no pixels there are left out. The
    // first screen is the primary one.
    static SelectionGeometry geometryOnRoot(const QList<QScreen*>& screens, const QList<QRect>& monitors, const QRect& root,
        QList<QScreen*>* shown);

    qsizetype count() const { return m_screens.size(); }
    QScreen* screen(qsizetype index) const { return m_screens.at(index); }
    // The screen's device pixels, its top-left pixel first; null until
    // readPictures() while they are still in a pixmap. On X11 the pictures
    // share one piece of memory, without a copy.
    const QImage& picture(qsizetype index) const { return m_pictures.at(index); }
    // The server's pixmap holding the screen's pixels, or 0.
    quint32 pixmap(qsizetype index) const { return m_pixmaps.value(index); }
    const SelectionGeometry& geometry() const { return m_geometry; }

private:
    QList<QScreen*> m_screens;
    QList<QImage> m_pictures;
    SelectionGeometry m_geometry;
    QList<quint32> m_pixmaps;
};

} // namespace tarvel
