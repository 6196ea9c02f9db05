#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace tarvel {

// The dark pill of the cursor readout: the text in white, 13-point lines,
// centred, on black at 75 % opacity with fully rounded ends, drawn from the
// view's top-left corner. The pill is rendered once per text (and per device
// pixel ratio) and painted at the view's opacity, which is what fades.
class CursorInfoView final : public QWidget {
    Q_OBJECT

public:
    struct Layout {
        QRectF pillRect;
        qreal cornerRadius = 0;
        // Where the text's lines are laid out: 8 points in and 2 down from
        // the pill's corner.
        QRectF textRect;
        qreal lineHeight = 0;
    };

    static constexpr qreal fontSize = 13;
    static constexpr qreal maximumLineHeight = 13;
    static constexpr qreal horizontalPadding = 8;
    static constexpr qreal verticalPadding = 2;
    static constexpr qreal backgroundOpacity = 0.75;
    static constexpr qreal shadowBlurRadius = 2;

    explicit CursorInfoView(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // A different text renders the pill again and repaints; an equal one
    // changes nothing.
    void setText(const QString& text);

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);

    // How many times the pill was rendered, for checking that equal texts
    // do not redraw.
    int renderCount() const { return m_renderCount; }

    static QFont textFont();
    static QStringList lines(const QString& text);
    static Layout layoutForText(const QString& text);
    // The pill with its text on a transparent image of that device pixel
    // ratio, the pill's corner at the image's top-left.
    static QImage renderPill(const QString& text, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _renderPill();

    QString m_text;
    QImage m_pill;
    qreal m_opacity = 1;
    int m_renderCount = 0;
};

} // namespace tarvel
