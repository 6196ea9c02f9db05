#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QMouseEvent;

namespace tarvel {

class CanvasView;
class RulerView;

// The canvas window's zoom factor, kept in step with the canvas view and
// the two rulers. A magnification of m shows one screenshot pixel as m
// device pixels. Stepping uses a short list of levels; the slider a long one.
class MagnificationManager final : public QObject {
    Q_OBJECT
    Q_PROPERTY(double magnification READ magnification WRITE setMagnification NOTIFY magnificationChanged)
    Q_PROPERTY(int tickMarkPosition READ tickMarkPosition WRITE setTickMarkPosition NOTIFY tickMarkPositionChanged)
    Q_PROPERTY(QString stringValue READ stringValue NOTIFY stringValueChanged)

public:
    explicit MagnificationManager(QObject* parent = nullptr);
    ~MagnificationManager() override;

    // 0 until the owner sets the first value.
    double magnification() const { return m_magnification; }
    // Stores the value and passes it on to the canvas view, then to the
    // horizontal and the vertical ruler.
    void setMagnification(double magnification);

    // The views are not owned; each reads as null once it is gone.
    CanvasView* canvasView() const;
    // A different view is given the current magnification at once.
    void setCanvasView(CanvasView* canvasView);
    RulerView* horizontalRuler() const;
    void setHorizontalRuler(RulerView* ruler);
    RulerView* verticalRuler() const;
    void setVerticalRuler(RulerView* ruler);

    // 0.25, 0.5, 0.66, 1 to 8, 16, 32, 64: the steps of zooming in and out.
    static const std::vector<double>& levelsForZooming();
    // 0.25, 0.5, 0.66, then every whole number from 1 to 64: the slider's.
    static const std::vector<double>& levelsForSlider();
    // The index of the largest level not above the magnification, or 0 when
    // every level is above it. The levels are in ascending order.
    static int indexInArray(const std::vector<double>& levels, double magnification);

    // Zooms one level in (+1) or out (-1) from the level at or below the
    // current magnification and centres the view on the event's canvas
    // point, or on the visible centre without an event. Nothing happens past
    // either end of the levels.
    void zoomWithDirection(int direction, QMouseEvent* event = nullptr);
    void zoomIn();
    void zoomOut();

    // The slider position: the index of the magnification in levelsForSlider.
    int tickMarkPosition() const;
    // Sets the slider level without re-centring; a position outside
    // 0…66 does nothing.
    void setTickMarkPosition(int position);
    int numberOfMagnificationTickMarks() const;

    // The magnification as a whole percentage, truncated: "66%", "1600%".
    QString stringValue() const;

signals:
    void magnificationChanged(double magnification);
    void tickMarkPositionChanged(int position);
    void stringValueChanged(const QString& text);

private:
    double m_magnification = 0;
    QPointer<CanvasView> m_canvasView;
    QPointer<RulerView> m_horizontalRuler;
    QPointer<RulerView> m_verticalRuler;
};

} // namespace tarvel
