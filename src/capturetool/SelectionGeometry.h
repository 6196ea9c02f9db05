#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

namespace tarvel {

// One screen as the capture tool sees it: where Qt places it (points of
// Qt's virtual desktop), its scale factor, and where its device pixels lie
// in the device space the pictures were grabbed from (on X11 the root
// window's pixels, in which Qt keeps each screen's top-left corner where it
// is and scales only its size).
struct ScreenArea {
    QRectF geometry;
    qreal scale = 1;
    QRect deviceRect;

    friend bool operator==(const ScreenArea&, const ScreenArea&) = default;
};

// The arithmetic of a selection, kept free of windows and events.
//
// Positions are device-pixel edges in device space: position (x, y) is the
// top-left corner of the pixel (x, y). A pointer over pixel p is at position
// p. A selection pressed at P and released at R covers the pixels
// [min(P, R), max(P, R)) of the press screen in each axis, R first clamped
// to that screen's edges. The points printed for P and R are the same edges
// in global coordinates (points, the primary screen's top-left corner at
// (0, 0)): the whole-point rectangle a reader rounds outward from them
// covers exactly those pixels or a little more, never less.
class SelectionGeometry final {
public:
    SelectionGeometry() = default;
    // The origin of global coordinates is the primary screen's top-left
    // corner in points of Qt's virtual desktop.
    SelectionGeometry(QList<ScreenArea> areas, QPointF globalOrigin);

    const QList<ScreenArea>& areas() const { return m_areas; }
    QPointF globalOrigin() const { return m_globalOrigin; }

    // Where a screen's device pixels lie when nothing better is known: from
    // its top-left corner, its size in points times its scale.
    static QRect deviceRectForScreen(const QRect& geometry, qreal scale);

    // The position of the pixel under a point local to the window that
    // covers the area (in that window's points; outside the window too,
    // while it holds the pointer grab).
    QPoint devicePositionFromLocal(int area, QPointF local) const;

    // The area whose pixels include the position's pixel, or -1.
    int areaAt(QPoint position) const;

    // A pointer can go no further than the last pixel of a screen edge that
    // borders no other screen, so that edge pixel counts as the edge itself:
    // otherwise the last column and row of the screens could never be
    // selected.
    QPoint reachingOuterEdges(QPoint position) const;

    // The position moved onto the area, edges included.
    QPoint clampedToArea(int area, QPoint position) const;

    // The pixels of the area's picture (its own device pixels, from its
    // top-left corner) that a press at one position and a release at another
    // select; empty when they share a row or column.
    QRect selectedRect(int area, QPoint press, QPoint release) const;

    // The position in global coordinates, through the area's scale.
    QPointF globalPoint(int area, QPoint position) const;

    // The position in points local to the area's window.
    QPointF localPoint(int area, QPoint position) const;

    // A number as the output prints it: the shortest text that reads back
    // as the same double ("150.5", "100", "-20.25"), never "-0".
    static QString numberText(qreal value);
    // A number to read on screen: at most two decimals, no trailing zeros
    // ("601.33", "150.5", "100").
    static QString shortNumberText(qreal value);
    // "press X Y" or "release X Y".
    static QString pointLine(const char* label, QPointF point);

private:
    QList<ScreenArea> m_areas;
    QPointF m_globalOrigin;
};

} // namespace tarvel
