#pragma once

#include "controls/Gradient.h"
#include "controls/VectorImage.h"

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <optional>
#include <vector>

namespace tarvel {

// The dark segmented control of the canvas window's top bar (the tool
// picker and the scale picker): one selected segment at a time, each
// segment showing a template image, of which only the shape (alpha) counts.
//
// No bezel is drawn. The selected segment gets a faint rounded highlight
// (corner radius 6) and its image filled with a light gradient, its own
// selected gradient when it has one; other images are filled grey. Every
// image casts a soft black glow (blur 4 when selected, 2 when not).
//
// Behaviour: a press highlights the segment under it, which becomes the
// selected one when the button is released over it; while the control has
// the keyboard focus (Tab), the left and right arrow keys select the
// neighbouring segment. Both report segmentActivated().
class BlackSegmentedControl final : public QWidget {
    Q_OBJECT

public:
    explicit BlackSegmentedControl(QWidget* parent = nullptr);
    ~BlackSegmentedControl() override;

    int segmentCount() const { return int(m_segments.size()); }
    // Added segments are empty; removing the selected one leaves none.
    void setSegmentCount(int count);

    // 0, the default, fits the segment to its image.
    double widthForSegment(int segment) const;
    void setWidth(double width, int segment);

    // -1 when none is selected.
    int selectedSegment() const { return m_selectedSegment; }
    // An index out of range selects none.
    void setSelectedSegment(int segment);
    bool isSelectedForSegment(int segment) const { return segment >= 0 && segment == m_selectedSegment; }

    VectorImage templateImageForSegment(int segment) const;
    void setTemplateImage(const VectorImage& image, int segment);

    // The gradient that fills the segment's image while it is selected; none
    // means the control's own, from 0xFFFFF0 to 0xFFFFFF.
    std::optional<Gradient> selectedGradientForSegment(int segment) const;
    void setSelectedGradient(const std::optional<Gradient>& gradient, int segment);
    static Gradient defaultSelectedGradient();
    static Gradient unselectedGradient();

    QString toolTipForSegment(int segment) const;
    void setToolTip(const QString& toolTip, int segment);

    // The segment's rectangle in the control: segments sit side by side from
    // the left edge, each as high as the control.
    QRectF frameForSegment(int segment) const;
    // -1 when the point lies on no segment.
    int segmentAtPoint(const QPointF& point) const;
    // The rectangle the segment's image is drawn in.
    QRectF imageRectForSegment(int segment) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The selection changed, by the user or the program.
    void selectedSegmentChanged(int segment);
    // The user chose a segment (the control's action).
    void segmentActivated(int segment);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Segment {
        double width = 0;
        VectorImage image;
        std::optional<Gradient> selectedGradient;
        QString toolTip;
    };
    struct Glyph {
        QImage image;
        QImage shadow;
        QPointF shadowOrigin;
    };

    bool _isValidSegment(int segment) const { return segment >= 0 && segment < segmentCount(); }
    double _naturalWidth(int segment) const;
    std::vector<double> _segmentWidths() const;
    // The segment drawn as selected: the one under a press, else the selection.
    int _shownSelection() const;
    void _drawSegment(QPainter& painter, int segment, bool selected);
    const Glyph& _glyph(int segment, bool selected, double ratio);
    void _forgetGlyphs(int segment);
    void _activate(int segment);

    std::vector<Segment> m_segments;
    int m_selectedSegment = -1;
    int m_pressedSegment = -1;
    bool m_pressInside = false;
    QHash<QString, Glyph> m_glyphs;
    // The focus ring shows only when the keyboard brought the focus.
    bool m_showsFocusRing = false;
};

} // namespace tarvel
